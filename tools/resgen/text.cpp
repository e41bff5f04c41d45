/*
 * Fits UTF-8 text into boxes and paints it on a Canvas through SDL_ttf. Sizing runs through one
 * search, which lays the text out at falling sizes, measures the lines and stops at the first size
 * that fits; measuring and drawing share it, so their results agree. Drawing then turns each line
 * into a coverage mask and paints it in layers. The font cache is the shared state: it has no
 * lock, and it also remembers failed opens, so SDL_ttf must be initialised before the first call
 * here.
 */
#include "text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace resgen {

namespace {

const char* font_file(FontFace face) {
    switch (face) {
    case FontFace::Sans: return "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    case FontFace::SansBold: return "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
    case FontFace::SansBoldItalic: return "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf";
    case FontFace::Cjk:
    // Both faces load the same file; the bold look is added as a style in font().
    case FontFace::CjkBold: return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    }
    return "";
}

// Fonts opened once per face and size for the life of the worker process.
TTF_Font* font(FontFace face, int size) {
    // The cache owns the fonts, so callers must not close them. Regular and bold CJK have separate
    // keys and thus separate handles, which keeps the bold style off the regular face.
    static std::map<std::pair<int, int>, TTF_Font*> cache;
    auto key = std::make_pair(static_cast<int>(face), size);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(font_file(face), size);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (f && face == FontFace::CjkBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    // A null result is stored too, so a face that failed to open is not tried again at that size.
    cache[key] = f;
    return f;
}

// Glyph coverage from 0 to 1, row by row, w * h values. It stays 0 x 0 when nothing could be
// rendered.
struct Mask {
    int w = 0, h = 0;
    std::vector<float> cov;
};

Mask render(const std::string& text, FontFace face, int size, int outline) {
    Mask m;
    TTF_Font* f = font(face, size);
    if (!f || text.empty()) return m;
    TTF_SetFontOutline(f, outline);
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    // The font is shared through the cache, so an outline left set would leak into later uses of
    // the same face and size.
    TTF_SetFontOutline(f, 0);
    if (!s) return m;
    // RGBA32 fixes the byte order on every platform, so byte 3 of each pixel is alpha. Only alpha
    // is kept, and rows are stepped by pitch because they may be padded.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv) return m;
    m.w = conv->w, m.h = conv->h;
    m.cov.resize(static_cast<std::size_t>(m.w) * m.h);
    auto* bytes = static_cast<unsigned char*>(conv->pixels);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) m.cov[static_cast<std::size_t>(y) * m.w + x] = bytes[y * conv->pitch + 4 * x + 3] / 255.f;
    SDL_FreeSurface(conv);
    return m;
}

// Lead bytes E3 to EF open the three-byte UTF-8 sequences for U+3000 to U+FFFF, which takes in
// common Chinese characters and full-width punctuation.
bool is_cjk_start(unsigned char c) { return c >= 0xE3 && c <= 0xEF; }

// Splits into tokens that may be broken between: words with their following space, or single CJK characters.
std::vector<std::string> tokens(const std::string& line) {
    // Joining the tokens gives the line back unchanged. For example, "ab 你好。" becomes "ab ", "你"
    // and "好。".
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < line.size();) {
        unsigned char c = line[i];
        // The sequence length comes from the lead byte alone, so the input has to be valid UTF-8.
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::string ch = line.substr(i, len);
        i += len;
        static const std::string no_line_start = "，。！？：；、）」』…";
        if (is_cjk_start(c) && no_line_start.find(ch) != std::string::npos && !out.empty() && cur.empty()) {
            out.back() += ch;  // closing punctuation never starts a line
        } else if (is_cjk_start(c)) {
            if (!cur.empty()) out.push_back(cur), cur.clear();
            out.push_back(ch);
        } else if (ch == " ") {
            cur += ch;
            out.push_back(cur), cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Fills lines greedily, paragraph by paragraph. An empty paragraph still gives an empty line, so
// the result has at least one entry, which the callers' `lines.size() - 1` relies on.
std::vector<std::string> layout(const std::string& text, FontFace face, int size, float width, bool wrap) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        auto nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!wrap) {
            lines.push_back(para);
        } else {
            std::string cur;
            for (const std::string& t : tokens(para)) {
                std::string next = cur + t;
                // The trailing space is left out of the measurement, so it cannot force a break. A
                // token wider than the box gets its own line instead of being split, and fit()
                // then tries a smaller size.
                if (!cur.empty() && text_width(rtrim(next), face, static_cast<float>(size)) > width) {
                    lines.push_back(rtrim(cur));
                    cur = t;
                } else {
                    cur = next;
                }
            }
            lines.push_back(rtrim(cur));
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

} // namespace

FontFace face_for(const std::string& language, FontFace latin) {
    if (language != "chino") return latin;
    return latin == FontFace::Sans ? FontFace::Cjk : FontFace::CjkBold;
}

// The size is cut to a whole number, so 20.9 measures as 20. Empty text and a missing font both
// give 0.
float text_width(const std::string& text, FontFace face, float size) {
    TTF_Font* f = font(face, static_cast<int>(size));
    int w = 0, h = 0;
    if (!f || text.empty() || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

bool fonts_available(std::string& error) {
    for (FontFace face : {FontFace::Sans, FontFace::SansBold, FontFace::SansBoldItalic, FontFace::Cjk, FontFace::CjkBold}) {
        if (!font(face, 20)) {
            error = std::string("cannot open font ") + font_file(face) + ": " + TTF_GetError();
            return false;
        }
    }
    return true;
}

namespace {

// One margin used on all four sides, counted even if the outline or shadow is transparent. An
// outline of 3 with a shadow offset of 0, 2 gives 5, leaving 90 of a box 100 wide. Blur is not
// included.
float padding(const TextStyle& st) { return st.outline_width + std::abs(st.shadow_dx) + std::abs(st.shadow_dy); }

// The largest whole size from max_size down to min_size at which the laid-out text fits the box (min_size
// when none does), with its lines; 0 when the face cannot be opened.
int fit(const std::string& text, float w, float h, const TextStyle& st, std::vector<std::string>& lines) {
    float pad = padding(st);
    float avail_w = w - 2 * pad, avail_h = h - 2 * pad;
    int size = static_cast<int>(st.max_size);
    for (; size >= static_cast<int>(st.min_size); --size) {
        lines = layout(text, st.face, size, avail_w, st.wrap);
        TTF_Font* f = font(st.face, size);
        if (!f) return 0;
        // The last line counts at full height and each earlier one at the line pitch: three lines
        // of height 20 at spacing 1.1 take 20 * (1 + 2 * 1.1) = 64.
        float total_h = TTF_FontHeight(f) * (1 + (lines.size() - 1) * st.line_spacing);
        float widest = 0;
        for (auto& l : lines) widest = std::max(widest, text_width(l, st.face, static_cast<float>(size)));
        if (widest <= avail_w && total_h <= avail_h) return size;
    }
    // Nothing fitted, or max_size is below min_size. The text is laid out at the minimum and may
    // overflow the box.
    size = static_cast<int>(st.min_size);
    lines = layout(text, st.face, size, avail_w, st.wrap);
    return font(st.face, size) ? size : 0;
}

} // namespace

float fit_size(const std::string& text, float w, float h, const TextStyle& st) {
    std::vector<std::string> lines;
    return static_cast<float>(fit(text, w, h, st, lines));
}

// Can exceed h when even min_size does not fit.
float text_height(const std::string& text, float w, float h, const TextStyle& st) {
    std::vector<std::string> lines;
    int size = fit(text, w, h, st, lines);
    TTF_Font* f = size > 0 ? font(st.face, size) : nullptr;
    if (!f) return 0;
    return TTF_FontHeight(f) * (1 + (lines.size() - 1) * st.line_spacing) + 2 * padding(st);
}

float draw_text(Canvas& c, const std::string& text, float x, float y, float w, float h, const TextStyle& st) {
    float pad = padding(st);
    std::vector<std::string> lines;
    int size = fit(text, w, h, st, lines);
    if (size <= 0) return 0;
    TTF_Font* f = font(st.face, size);
    float line_h = TTF_FontHeight(f) * st.line_spacing;
    float total_h = TTF_FontHeight(f) + (lines.size() - 1) * line_h;
    // Middle alignment needs no pad because the margins are equal: with y 10, h 100 and total_h
    // 64, the top is 28.
    float top = st.valign < 0 ? y + pad : st.valign > 0 ? y + h - pad - total_h : y + (h - total_h) / 2;
    // Masks need a whole outline width; one that rounds to 0 drops the outline layer.
    int ow = static_cast<int>(std::lround(st.outline_width));

    // Shadow first, then outline, then the fill, each for every line.
    for (int layer = 0; layer < 3; ++layer) {
        if (layer == 0 && st.shadow.a <= 0) continue;
        if (layer == 1 && (st.outline.a <= 0 || ow <= 0)) continue;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A blank line paints nothing but keeps its height, since ly depends on the index.
            if (lines[i].empty()) continue;
            float lw = text_width(lines[i], st.face, static_cast<float>(size));
            float lx = st.align < 0 ? x + pad : st.align > 0 ? x + w - pad - lw : x + (w - lw) / 2;
            float ly = top + i * line_h;
            if (layer == 2) {
                Mask m = render(lines[i], st.face, size, 0);
                c.fill_mask(m.cov, m.w, m.h, static_cast<int>(std::lround(lx)), static_cast<int>(std::lround(ly)), st.fill);
            } else if (layer == 1) {
                Mask m = render(lines[i], st.face, size, ow);
                // The outlined image is larger by ow on each side, so it moves back by ow to line
                // up with the fill painted over it.
                c.fill_mask(m.cov, m.w, m.h, static_cast<int>(std::lround(lx)) - ow, static_cast<int>(std::lround(ly)) - ow,
                            solid(st.outline));
            } else {
                Mask m = render(lines[i], st.face, size, std::max(ow, 0));
                // The 8-pixel border gives the blur room to spread beyond the glyphs.
                Canvas tmp(m.w + 2 * 8, m.h + 2 * 8);
                tmp.fill_mask(m.cov, m.w, m.h, 8, 8, solid(st.shadow));
                if (st.shadow_blur > 0) tmp.blur(st.shadow_blur);
                // Undoes both the border and the outline growth. With lx 30, shadow_dx 2 and ow 3
                // the canvas lands at 21, which puts the unoutlined shape at 21 + 8 + 3 = 32.
                c.draw(tmp, std::lround(lx + st.shadow_dx) - ow - 8.f, std::lround(ly + st.shadow_dy) - ow - 8.f);
            }
        }
    }
    return static_cast<float>(size);
}

} // namespace resgen
