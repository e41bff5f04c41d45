/*
 * Finds a font file for a family name and the text to draw, opens it through SDL_ttf and measures
 * text with it. A call to measure() looks in its own memo first, then goes through
 * measure_uncached() to get(), which picks the file and looks in the shared Cache of open fonts.
 * SDL_ttf is started on demand in get() and stopped when the Cache closes, in shutdown() or in its
 * destructor.
 */
#include "platform/fonts.h"

#include "platform/log.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace platform::fonts {

namespace {

bool has_cjk(const std::string& text)
{
    // Any UTF-8 sequence of three or more bytes starting at U+2E80 or above (lead byte E2 BA.. and up).
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xE3 && c < 0xF0)
            return true;
        // U+2E80 is E2 BA 80, so under lead byte E2 the second byte has to decide; the bound test
        // stops a cut-off sequence from reading past the end.
        if (c == 0xE2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xBA)
            return true;
    }
    return false;
}

std::string find_file(const std::string& family, bool cjk)
{
    namespace fs = std::filesystem;
    if (family.size() > 4 && (family.ends_with(".ttf") || family.ends_with(".ttc")) && fs::exists(family))
        return family;
    const bool bold = family.find("Bold") != std::string::npos || family.find("bold") != std::string::npos;
    std::vector<std::string> candidates;
    // The CJK files go first, so the bold face matters for such text only when neither of them
    // exists.
    if (cjk) {
        candidates = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"};
    }
    const char* face = bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf";
    for (const char* dir : {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"})
        candidates.push_back(std::string(dir) + face);
    candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const auto& c : candidates)
        if (fs::exists(c))
            return c;
    return {};
}

struct Cache {
    // Keyed by file and not by family, so families that resolve to one file share a font. A null
    // entry marks a file that failed to open, which is then neither retried nor logged again until
    // close().
    std::map<std::tuple<std::string, int>, TTF_Font*> fonts;
    bool started = false;
    bool warned = false;

    ~Cache() { close(); }
    void close()
    {
        // Fonts have to be closed while SDL_ttf is still running, hence before TTF_Quit.
        for (auto& [key, font] : fonts)
            if (font)
                TTF_CloseFont(font);
        fonts.clear();
        if (started)
            TTF_Quit();
        started = false;
    }
};

Cache& cache()
{
    static Cache c;
    return c;
}

} // namespace

Size measure_uncached(const std::string& family, double size, const std::string& text, double wrap_width);

TTF_Font* get(const std::string& family, int pixel_size, const std::string& text)
{
    auto& c = cache();
    if (!c.started) {
        // A failed start is tried again on the next call, but warned keeps it to one log line,
        // shared with the missing-file message below.
        if (TTF_Init() != 0) {
            if (!c.warned)
                log_line(std::string("Fonts unavailable: ") + TTF_GetError());
            c.warned = true;
            return nullptr;
        }
        c.started = true;
    }
    const std::string file = find_file(family, has_cjk(text));
    if (file.empty()) {
        if (!c.warned)
            log_line("No font file found for " + family);
        c.warned = true;
        return nullptr;
    }
    // Clamped before the key is built, so sizes 600 and 512 share one entry.
    pixel_size = std::clamp(pixel_size, 1, 512);
    auto key = std::make_tuple(file, pixel_size);
    auto it = c.fonts.find(key);
    if (it != c.fonts.end())
        return it->second;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixel_size);
    if (!font)
        log_line("Cannot open font " + file + ": " + TTF_GetError());
    c.fonts[key] = font;
    return font;
}

Size measure(const std::string& family, double size, const std::string& text, double wrap_width)
{
    // Layout asks for the same sizes every frame: remember them.
    static std::map<std::tuple<std::string, double, std::string, double>, Size> memo;
    auto key = std::make_tuple(family, size, text, wrap_width);
    if (auto it = memo.find(key); it != memo.end())
        return it->second;
    // The memo is emptied whole rather than entry by entry, which bounds it at 4097 entries.
    if (memo.size() > 4096)
        memo.clear();
    const Size measured = measure_uncached(family, size, text, wrap_width);
    memo.emplace(std::move(key), measured);
    return measured;
}

Size measure_uncached(const std::string& family, double size, const std::string& text, double wrap_width)
{
    // Rounds to the nearest pixel: 15.5 gives 16, 15.4 gives 15, and 0.3 is raised from 0 to 1.
    const int px = std::max(1, static_cast<int>(size + 0.5));
    TTF_Font* font = get(family, px, text);
    if (!font || text.empty())
        return {0, font ? static_cast<double>(TTF_FontLineSkip(font)) : 0};
    int w = 0, h = 0;
    // TTF_SizeUTF8 measures a single line, so text that may break is rendered just to read the
    // size of the surface.
    if (wrap_width > 0 || text.find('\n') != std::string::npos) {
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(std::max(0.0, wrap_width)));
        if (!s)
            return {};
        w = s->w;
        h = s->h;
        SDL_FreeSurface(s);
    } else if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
        return {};
    }
    return {static_cast<double>(w), static_cast<double>(h)};
}

void shutdown()
{
    // Pointers obtained from get() dangle after this; a later get() starts SDL_ttf again.
    cache().close();
}

} // namespace platform::fonts
