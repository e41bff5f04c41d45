/*
 * Finds font files, breaks text into lines, measures it and draws it onto SDL surfaces. get()
 * opens fonts through SDL_ttf and shares them in one process-wide cache, which shutdown() empties.
 * lay_out() decides lines and pixel size for both measuring and drawing. render() paints white
 * glyphs whose alpha is their coverage, and render_outlined() reads that alpha to build a coloured
 * rim and shadow. Returned surfaces belong to the caller, while fonts stay the cache's.
 */
#include "platform/text/fonts.h"

#include "platform/runtime/log.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <list>
#include <map>
#include <tuple>

namespace platform::fonts {

namespace {

bool has_cjk(const std::string& text)
{
    // Any UTF-8 sequence of three or more bytes starting at U+2E80 or above (lead byte E2 BA.. and up).
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Lead bytes E3 to EF cover U+3000 to U+FFFF, so U+4F60 (E4 BD A0) counts. E2 also starts
        // characters below U+2E80, hence the look at the second byte: the euro sign (E2 82 AC)
        // stays out, as 82 is below BA.
        if (c >= 0xE3 && c < 0xF0)
            return true;
        if (c == 0xE2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xBA)
            return true;
    }
    return false;
}

// Returns the first candidate that exists, or an empty string. The CJK faces come first and have
// no bold choice; the Liberation and DejaVu files follow as fallbacks for any family name, known
// or not.
std::string find_file(const std::string& family, bool cjk)
{
    namespace fs = std::filesystem;
    if (family.size() > 4 && (family.ends_with(".ttf") || family.ends_with(".ttc")) && fs::exists(family))
        return family;
    const bool bold = family.find("Bold") != std::string::npos || family.find("bold") != std::string::npos;
    std::vector<std::string> candidates;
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
    // Keyed by file and pixel size; a null entry records a file that would not open.
    std::map<std::tuple<std::string, int>, TTF_Font*> fonts;
    bool started = false;
    bool warned = false;

    ~Cache() { close(); }
    void close()
    {
        // Fonts must be closed before TTF_Quit. Clearing the map and started makes a second close
        // harmless, as when shutdown() runs before the destructor, and lets a later get() start
        // again.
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
    pixel_size = std::clamp(pixel_size, 1, 512);
    // Keyed by the file found, not the family asked for, so that two names leading to one file
    // share a font.
    auto key = std::make_tuple(file, pixel_size);
    auto it = c.fonts.find(key);
    if (it != c.fonts.end())
        return it->second;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixel_size);
    if (!font)
        log_line("Cannot open font " + file + ": " + TTF_GetError());
    // A failed open is stored too, so it is logged once and not retried until the cache is closed.
    c.fonts[key] = font;
    return font;
}

Size measure(const std::string& family, double size, const std::string& text, double wrap_width)
{
    // Layout asks for the same sizes every frame: remember the most recently asked, a bounded number of
    // them, so that a long list measured row by row does not empty the memory of the rest of the screen.
    using Key = std::tuple<std::string, double, std::string, double>;
    static std::list<std::pair<Key, Size>> recent; // most recently used first
    // Points into recent; list iterators stay valid when splice moves a node, so a hit needs no
    // update here.
    static std::map<Key, std::list<std::pair<Key, Size>>::iterator> memo;
    constexpr std::size_t kept = 4096;
    Key key = std::make_tuple(family, size, text, wrap_width);
    if (auto it = memo.find(key); it != memo.end()) {
        recent.splice(recent.begin(), recent, it->second);
        return it->second->second;
    }
    const Size measured = measure_uncached(family, size, text, wrap_width);
    recent.emplace_front(key, measured);
    memo.emplace(std::move(key), recent.begin());
    if (recent.size() > kept) {
        // The index entry goes first, since its key is read from the list node about to be
        // removed. With 4096 kept, the 4097th entry pushes out the one unused longest.
        memo.erase(recent.back().first);
        recent.pop_back();
    }
    return measured;
}

Size measure_uncached(const std::string& family, double size, const std::string& text, double wrap_width)
{
    // Rounds to whole pixels, at least one: 12.5 gives 13, 0.3 gives 1.
    const int px = std::max(1, static_cast<int>(size + 0.5));
    TTF_Font* font = get(family, px, text);
    if (!font || text.empty())
        return {0, font ? static_cast<double>(TTF_FontLineSkip(font)) : 0};
    const Layout l = lay_out(font, text, wrap_width > 0 ? static_cast<int>(std::lround(wrap_width)) : 0);
    return {static_cast<double>(l.width), static_cast<double>(l.height)};
}

namespace {

int width_of(TTF_Font* font, const std::string& s)
{
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

// Bytes of the longest start of `word` (whole UTF-8 characters, at least one) no wider than `wrap`.
std::size_t fitting_prefix(TTF_Font* font, const std::string& word, int wrap)
{
    // Steps to the next character's first byte by passing over UTF-8 continuation bytes
    // (10xxxxxx).
    auto next_char = [&](std::size_t i) {
        ++i;
        while (i < word.size() && (static_cast<unsigned char>(word[i]) & 0xC0) == 0x80)
            ++i;
        return i;
    };
    // The first character is taken unmeasured, so a caller cutting here moves forward even when
    // nothing fits. At 10 pixels a character and a wrap of 35, "abcdef" tries 20 and 30, stops at
    // 40 and returns 3.
    std::size_t fits = next_char(0);
    for (std::size_t i = next_char(fits); i <= word.size(); i = next_char(i)) {
        if (width_of(font, word.substr(0, i)) > wrap)
            break;
        fits = i;
    }
    return fits;
}

// Fills line greedily, word by word, and drops the space at which it breaks. Appends at least one
// line, so an empty paragraph still takes up a row.
void wrap_paragraph(TTF_Font* font, const std::string& paragraph, int wrap, std::vector<std::string>& lines)
{
    std::string line;
    for (std::size_t start = 0;;) {
        const std::size_t space = paragraph.find(' ', start);
        const std::string word = paragraph.substr(start, space == std::string::npos ? std::string::npos : space - start);
        const std::string joined = line.empty() ? word : line + " " + word;
        if (line.empty() || width_of(font, joined) <= wrap) {
            line = joined;
        } else {
            lines.push_back(line);
            line = word;
        }
        // A word wider than the wrap is cut into full lines; its tail stays in line, so the next
        // word can join it.
        while (line.size() > 1 && width_of(font, line) > wrap) {
            const std::size_t cut = fitting_prefix(font, line, wrap);
            // A single multi-byte character wider than the wrap cannot be cut. Without the break
            // it would be pushed whole and could leave a stray empty line behind.
            if (cut >= line.size())
                break;
            lines.push_back(line.substr(0, cut));
            line.erase(0, cut);
        }
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    lines.push_back(line);
}

} // namespace

Layout lay_out(TTF_Font* font, const std::string& text, int wrap)
{
    Layout out;
    if (!font)
        return out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        if (wrap > 0)
            wrap_paragraph(font, paragraph, wrap, out.lines);
        else
            out.lines.push_back(paragraph);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (const auto& line : out.lines)
        out.width = std::max(out.width, width_of(font, line));
    if (wrap > 0 || text.find('\n') != std::string::npos) {
        out.height = static_cast<int>(out.lines.size()) * TTF_FontLineSkip(font);
    } else {
        int w = 0;
        if (TTF_SizeUTF8(font, text.c_str(), &w, &out.height) != 0)
            out.height = TTF_FontHeight(font);
    }
    return out;
}

SDL_Surface* render(TTF_Font* font, const std::string& text, int wrap, Align align)
{
    if (!font || text.empty())
        return nullptr;
    const Layout l = lay_out(font, text, wrap);
    if (l.width <= 0 || l.height <= 0)
        return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, l.width, l.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out)
        return nullptr;
    // Transparent white, so that filtering at the glyphs' edges blends towards the text's own colour.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    const int skip = TTF_FontLineSkip(font);
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        if (l.lines[i].empty())
            continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, l.lines[i].c_str(), white);
        if (!s)
            continue;
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        const int x = align == Align::Left ? 0 : align == Align::Center ? (l.width - s->w) / 2 : l.width - s->w;
        // Rows are placed by line number, so an empty or failed line leaves its row blank.
        SDL_Rect at{x, static_cast<int>(i) * skip, s->w, s->h};
        SDL_BlitSurface(s, nullptr, out, &at);
        SDL_FreeSurface(s);
    }
    return out;
}

SDL_Surface* render_outlined(TTF_Font* font, const std::string& text, int wrap, Align align, Rgba fill, Rgba edge,
                             int edge_px, int shadow_px)
{
    SDL_Surface* glyphs = render(font, text, wrap, align);
    if (!glyphs || edge_px <= 0)
        return glyphs;
    // A 40 by 20 picture with a rim of 2 and a shadow of 3 becomes 44 by 27.
    const int e = edge_px, w = glyphs->w + 2 * e, h = glyphs->h + 2 * e + shadow_px;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) {
        SDL_FreeSurface(glyphs);
        return nullptr;
    }
    // Coverage of the glyphs (0..1) in the output's coordinates, and of the rim: the glyphs grown by a disc.
    auto glyph = [&](int x, int y) -> float {
        x -= e;
        y -= e;
        if (x < 0 || y < 0 || x >= glyphs->w || y >= glyphs->h)
            return 0;
        // pitch counts bytes, hence the division by 4 for 32-bit pixels; the top byte of ARGB8888
        // is alpha.
        const Uint32 v = static_cast<const Uint32*>(glyphs->pixels)[static_cast<std::size_t>(y) * glyphs->pitch / 4 + x];
        return static_cast<float>(v >> 24) / 255.f;
    };
    // Offsets within about e + 0.5 pixels, as e * e + e rounds the disc outwards. For e = 2 the
    // limit is 6, so (2, 1) at 5 is in and (2, 2) at 8 is out.
    std::vector<std::pair<int, int>> disc;
    for (int dy = -e; dy <= e; ++dy)
        for (int dx = -e; dx <= e; ++dx)
            if (dx * dx + dy * dy <= e * e + e)
                disc.push_back({dx, dy});
    // Worked out beforehand because its values are read twice: for the rim itself and, shadow_px
    // lower, for the shadow.
    std::vector<float> rim(static_cast<std::size_t>(w) * h, 0.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float most = 0;
            for (const auto& [dx, dy] : disc) {
                most = std::max(most, glyph(x + dx, y + dy));
                if (most >= 1)
                    break;
            }
            rim[static_cast<std::size_t>(y) * w + x] = most;
        }
    auto rim_at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0.f : rim[static_cast<std::size_t>(y) * w + x]; };
    const float ea = edge.a / 255.f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Back to front, premultiplied: the shadow, the rim, the glyphs.
            const float s = 0.5f * ea * rim_at(x, y - shadow_px), r = ea * rim_at(x, y), g = glyph(x, y) * fill.a / 255.f;
            // Each layer covers the ones below by new + old * (1 - new alpha). A white glyph at
            // half coverage over an opaque black rim gives red 127.5 and alpha 1, stored as 128.
            float a = s;
            float cr = edge.r * s, cg = edge.g * s, cb = edge.b * s;
            cr = edge.r * r + cr * (1 - r), cg = edge.g * r + cg * (1 - r), cb = edge.b * r + cb * (1 - r);
            a = r + a * (1 - r);
            cr = fill.r * g + cr * (1 - g), cg = fill.g * g + cg * (1 - g), cb = fill.b * g + cb * (1 - g);
            a = g + a * (1 - g);
            auto byte = [](float v) { return static_cast<Uint32>(std::clamp(v, 0.f, 255.f) + 0.5f); };
            // Divides by alpha to return to straight colour. Fully transparent pixels, where that
            // is impossible, take the fill colour so that filtering does not pull in another one.
            const Uint32 v = a > 0 ? (byte(a * 255) << 24) | (byte(cr / a) << 16) | (byte(cg / a) << 8) | byte(cb / a)
                                   : (static_cast<Uint32>(fill.r) << 16) | (static_cast<Uint32>(fill.g) << 8) | fill.b;
            static_cast<Uint32*>(out->pixels)[static_cast<std::size_t>(y) * out->pitch / 4 + x] = v;
        }
    SDL_FreeSurface(glyphs);
    return out;
}

void shutdown()
{
    // Font pointers handed out by get() are dead after this.
    cache().close();
}

} // namespace platform::fonts
