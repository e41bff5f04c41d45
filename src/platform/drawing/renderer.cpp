#include "platform/drawing/renderer.h"

#include "platform/drawing/frame_cache.h"
#include "platform/drawing/outline.h"
#include "platform/drawing/image_codec.h"
#include "platform/drawing/mapped_blocks.h"
#include "platform/drawing/picture_decoder.h"
#include "platform/drawing/software_pictures.h"
#include "platform/runtime/log.h"
#include "platform/text/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Rows [y, y + h) of a fitted copy, as a texture of their own.
struct Band {
    SDL_Texture* texture = nullptr;
    int y = 0, h = 0;
};

// A copy of a picture scaled once to a size it is drawn at. A big one scaled by a worker is made into
// textures a band of rows at a time, over the frames before it is first drawn: a texture of a whole 4K
// picture costs the frame that makes it 15 ms (SDL clears it, the kernel maps it in, then it is filled).
struct Fitted {
    std::vector<Band> bands; // one band: the whole copy in one texture
    int width = 0, height = 0;
    long long last_used = 0;
    std::vector<software::Span> spans; // the parts with ink, blitted alone; empty: the whole picture
    SDL_Surface* rows = nullptr; // owned: the scaled pixels, while bands are still to be made from them
    int made = 0; // rows made into bands so far
    bool drawn = false; // made ahead and not drawn yet: kept until it is

    // The copy as one texture; nullptr when it is in bands or not made yet.
    SDL_Texture* texture() const { return bands.size() == 1 && made == height ? bands[0].texture : nullptr; }
};

// Bands of about this many bytes; copies up to twice it are one texture.
constexpr int band_bytes = 4 << 20;
// Time a window's frame spends on making the bands of pictures ahead of their first drawing, and the
// size from which fitted copies are made ahead (a 1 MB texture already costs a frame about a millisecond).
constexpr double made_ahead_ms = 3;
constexpr std::size_t made_ahead_least = 1u << 20;

// A fitted copy (or the picture itself) turned to one step of a full turn.
struct TurnedCopy {
    SDL_Texture* texture = nullptr;
    int from_width = 0, from_height = 0; // the upright copy it was turned from
    int step = 0;
    int width = 0, height = 0;
    long long last_used = 0;
};

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    // Software renderer: the decoded picture, made a texture only once it is drawn at its stored size
    // (most are drawn from fitted copies only, and a texture would be a second copy of it).
    SDL_Surface* source = nullptr;
    int width = 0, height = 0;
    long long last_used = 0;
    Uint32 format = 0;
    std::vector<software::Span> spans;
    std::vector<Fitted> fitted; // software renderer only, most recently made last
    std::vector<TurnedCopy> turned; // software renderer only
    bool drawn = true; // false while made ahead of its first drawing: kept until then
};

// The software renderer scales a blended picture through its slow generic blitter on every draw, and
// pictures are stored at twice the size they are drawn at: there each picture keeps copies pre-scaled to
// the sizes it is drawn at, blitted 1:1 by SDL's fast blitters. A few sizes per picture (a scale
// animation rebuilds the oldest), and those not drawn for a second go.
constexpr std::size_t fitted_per_picture = 4;
constexpr long long fitted_unused_frames = 60;
// Turning a small picture (a ball, a bird, a can) through the triangle filler costs as much as blitting a
// big one: those are turned once per step of angle and kept, a bounded number per picture. Bigger ones
// (the guns) would take megabytes per angle and are still filled as they are drawn.
constexpr std::size_t turned_per_picture = 64;
constexpr int turned_largest_area = 256 * 256; // pixels of a turned copy's box

std::size_t bytes(const CachedTexture& entry)
{
    std::size_t total = static_cast<std::size_t>(entry.width) * entry.height * 4;
    for (const auto& f : entry.fitted)
        total += static_cast<std::size_t>(f.width) * f.height * 4 * (f.rows ? 2 : 1);
    for (const auto& t : entry.turned)
        total += static_cast<std::size_t>(t.width) * t.height * 4;
    return total;
}

SDL_Color to_sdl(const Color& c, double alpha)
{
    auto byte = [](double v) { return static_cast<Uint8>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

} // namespace

struct Renderer::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* offscreen = nullptr;
    double content_w = 0, content_h = 0;
    Resolver resolve;
    std::map<std::string, CachedTexture> images;
    // By font, pixel size, text, wrap, alignment and, for an outlined text, its colours and edge in pixels.
    std::map<std::tuple<std::string, int, std::string, int, int, std::string>, CachedTexture> texts;
    std::map<std::string, bool> missing_logged;
    long long frame = 0;
    Affine view;      // content units -> output pixels
    double pixel_scale = 1; // output pixels per content unit
    int out_w = 0, out_h = 0; // pixels of what is drawn into now
    bool software = false;    // SDL's software renderer: pictures are drawn from fitted copies
    SDL_Texture* target = nullptr;          // what is drawn into now: nullptr for the output itself
    std::optional<SDL_Rect> current_clip;   // as last set on the renderer
    bool clear_pending = false;             // the frame is not cleared yet
    std::unique_ptr<PictureDecoder> decoder; // pictures decoded ahead of their first drawing
    // What a capture draws into, kept while captures keep their size (made ahead by prepare_capture), and
    // the picture its pixels are read into next, already allocated so that the capture's frame does not
    // wait for the memory.
    struct Capture {
        SDL_Texture* target = nullptr;
        SDL_Surface* pixels = nullptr;
        int w = 0, h = 0;
    } capture;

    // The output's own layout where it has one we draw quickly into: the pictures blit onto the capture as
    // they do onto a frame (opaque ones copied, not converted).
    Uint32 capture_format() const
    {
        Uint32 f = SDL_PIXELFORMAT_ARGB8888;
        if (software && window)
            f = SDL_GetWindowPixelFormat(window);
        else if (offscreen)
            f = offscreen->format->format;
        return f == SDL_PIXELFORMAT_RGB888 ? f : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    }

    bool make_capture(int w, int h)
    {
        if (capture.w != w || capture.h != h)
            drop_capture();
        const Uint32 format = capture_format();
        if (!capture.target)
            capture.target = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!capture.pixels)
            capture.pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        capture.w = w;
        capture.h = h;
        return capture.target && capture.pixels;
    }

    void drop_capture()
    {
        if (capture.target)
            SDL_DestroyTexture(capture.target);
        if (capture.pixels)
            SDL_FreeSurface(capture.pixels);
        capture = {};
    }

    // Software frames in a window or headless: the drawing calls are recorded, and what stays the same is
    // drawn from a kept picture of it (see frame_cache.h).
    software::FrameCache frames;
    bool reuse_frames = true;
    bool recording = false;              // the calls go to `frames`, drawn once the whole tree is walked
    std::vector<SDL_Texture*> doomed;    // textures dropped while recording, destroyed once it is drawn
    Uint32 output_format = SDL_PIXELFORMAT_ARGB8888;
    long long dropped = 0;               // textures dropped so far

    // A frame that shows one partly transparent group over black (a scene fading in or out) draws the
    // group fully opaque and darkens the output after: per-pixel blending of every picture at 4K costs
    // several times more than one pass over the pixels. The opaque frame is kept while the fade lasts, so
    // that a fade frame whose drawing repeats the last one's is that frame darkened again.
    const DisplayObject* fade_group = nullptr;
    // Which part of such a frame a walk of the tree draws: up to the end of the group, or what follows it.
    enum class FadePart { All, Upto, After } fade_part = FadePart::All;
    bool fade_passed = false; // the walk has gone past the group
    Uint32* fade_frame = nullptr; // SDL_malloc'd: served from the blocks mapped in ahead when they fit
    int fade_w = 0, fade_h = 0;
    bool fade_frame_valid = false;
    long long fade_dropped = 0; // `dropped` when the kept frame was drawn: a texture gone since voids it
    std::vector<std::thread> mapping; // map the window's new surface in, see map_in
    bool blocks_reserved = false;     // memory for pictures of the output's size asked for

    // Destroys a texture, later if the frame being recorded may draw from it.
    void drop(SDL_Texture* texture)
    {
        if (!texture)
            return;
        frames.forget(texture);
        ++dropped;
        if (recording)
            doomed.push_back(texture);
        else
            SDL_DestroyTexture(texture);
    }

    void drop_fitted(Fitted& f)
    {
        for (auto& b : f.bands)
            drop(b.texture);
        f.bands.clear();
        if (f.rows)
            SDL_FreeSurface(f.rows);
        f.rows = nullptr;
    }

    // Makes bands of `f` from its scaled pixels until it is whole or, with a deadline (performance
    // counter), until the deadline has passed. True when it is whole.
    bool make_bands(Fitted& f, Uint64 deadline)
    {
        if (!f.rows)
            return f.made == f.height;
        const int per_band = f.width * f.height * 4 <= 2 * band_bytes ? f.height : std::max(1, band_bytes / (f.width * 4));
        while (f.made < f.height) {
            if (deadline && SDL_GetPerformanceCounter() >= deadline)
                return false;
            const int h = std::min(per_band, f.height - f.made);
            SDL_Texture* t = SDL_CreateTexture(renderer, f.rows->format->format, SDL_TEXTUREACCESS_STATIC, f.width, h);
            if (!t || SDL_UpdateTexture(t, nullptr, static_cast<const char*>(f.rows->pixels) + static_cast<std::ptrdiff_t>(f.made) * f.rows->pitch,
                                        f.rows->pitch) != 0) {
                if (t)
                    SDL_DestroyTexture(t);
                drop_fitted(f); // not drawn from; the picture is scaled as it is drawn
                f.made = 0;
                return false;
            }
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            f.bands.push_back({t, f.made, h});
            f.made += h;
        }
        SDL_FreeSurface(f.rows);
        f.rows = nullptr;
        return true;
    }

    void destroy(CachedTexture& entry)
    {
        for (auto& f : entry.fitted)
            drop_fitted(f);
        entry.fitted.clear();
        for (auto& t : entry.turned)
            drop(t.texture);
        entry.turned.clear();
        drop(entry.texture);
        entry.texture = nullptr;
        if (entry.source)
            SDL_FreeSurface(entry.source);
        entry.source = nullptr;
    }

    // A texture copied to `to`, with the blending and tint given.
    void copy(SDL_Texture* texture, const SDL_Rect* from, const SDL_Rect& to, SDL_BlendMode blend, SDL_Color mod)
    {
        if (recording) {
            frames.next().copy(texture, from, to, blend, mod, current_clip);
            return;
        }
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
        SDL_SetTextureAlphaMod(texture, mod.a);
        SDL_RenderCopy(renderer, texture, from, &to);
        if (blend != SDL_BLENDMODE_BLEND)
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }

    void geometry(SDL_Texture* texture, const SDL_Vertex* v, int vertex_count, const int* indices, int index_count)
    {
        if (recording) {
            SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
            SDL_Color mod{255, 255, 255, 255};
            if (texture) {
                SDL_GetTextureBlendMode(texture, &blend);
                SDL_GetTextureColorMod(texture, &mod.r, &mod.g, &mod.b);
                SDL_GetTextureAlphaMod(texture, &mod.a);
            }
            frames.next().geometry(texture, blend, mod, v, vertex_count, indices, index_count, current_clip);
            return;
        }
        SDL_RenderGeometry(renderer, texture, v, vertex_count, indices, index_count);
    }
    // Has the decoder start on the pictures (with the sizes they are drawn at) not decoded or asked for yet.
    void request(const std::vector<std::pair<std::string, std::pair<int, int>>>& wanted);

    // Whether the box (local units, under `m`) lies wholly outside the output or the clip: a row of a long
    // list scrolled away costs no drawing and no text picture.
    bool hidden(const Affine& m, const Bounds& box) const
    {
        const Affine to_out = view * m;
        const Point o = to_out.apply({box.x_min, box.y_min});
        const Point right = to_out.apply({box.x_max, box.y_min}), down = to_out.apply({box.x_min, box.y_max});
        const Point far = {right.x + down.x - o.x, right.y + down.y - o.y};
        const double x_min = std::min({o.x, right.x, down.x, far.x}), x_max = std::max({o.x, right.x, down.x, far.x});
        const double y_min = std::min({o.y, right.y, down.y, far.y}), y_max = std::max({o.y, right.y, down.y, far.y});
        double left = 0, top = 0, width = out_w, height = out_h;
        if (current_clip) {
            left = current_clip->x;
            top = current_clip->y;
            width = current_clip->w;
            height = current_clip->h;
        }
        return x_max <= left || y_max <= top || x_min >= left + width || y_min >= top + height;
    }

    // Whether `to` hides the whole output (inside the clip, if any, there is nothing else to see).
    bool covers_output(const SDL_Rect& to) const
    {
        if (current_clip)
            return false;
        return to.x <= 0 && to.y <= 0 && to.x + to.w >= out_w && to.y + to.h >= out_h;
    }

    // An upright text whose picture is as big as its box on screen is blitted 1:1, not filled as triangles.
    bool text_upright(const Affine& m, const Bounds& box, SDL_Texture* texture, int w, int h, SDL_Color color)
    {
        const Affine to_out = view * m;
        const Point o = to_out.apply({box.x_min, box.y_min});
        const Point right = to_out.apply({box.x_max, box.y_min}), down = to_out.apply({box.x_min, box.y_max});
        if (std::fabs(right.y - o.y) > 1e-3 || std::fabs(down.x - o.x) > 1e-3 || std::lround(right.x - o.x) != w ||
            std::lround(down.y - o.y) != h)
            return false;
        const SDL_Rect to{static_cast<int>(std::lround(o.x)), static_cast<int>(std::lround(o.y)), w, h};
        copy(texture, nullptr, to, SDL_BLENDMODE_BLEND, color);
        return true;
    }

    CachedTexture* image_entry(const std::string& name)
    {
        auto it = images.find(name);
        if (it == images.end()) {
            CachedTexture entry;
            if (auto decoded = decoder->take(name)) {
                entry_from(entry, *decoded);
            } else {
                const auto named = outline::parse(name);
                auto path = resolve(named ? named->file : name);
                DecodedPicture picture;
                picture.surface = path ? load_picture(*path, named ? std::optional{named->band} : std::nullopt) : nullptr;
                if (!picture.surface) {
                    if (!missing_logged[name])
                        log_line("Imagen no encontrada: " + name + (path ? std::string(" (") + IMG_GetError() + ")" : ""));
                    missing_logged[name] = true;
                } else if (software) {
                    SDL_Surface* converted = software_surface(picture.surface, &picture.format);
                    if (converted != picture.surface) {
                        SDL_FreeSurface(picture.surface);
                        picture.surface = converted;
                    }
                    picture.spans = software::inked_spans(picture.surface);
                }
                if (picture.surface)
                    entry_from(entry, picture);
            }
            it = images.emplace(name, std::move(entry)).first;
        }
        it->second.last_used = frame;
        it->second.drawn = true;
        return it->second.texture || it->second.source ? &it->second : nullptr;
    }

    // The picture as a texture at its stored size, made from the decoded picture the first time.
    SDL_Texture* full_texture(CachedTexture& entry)
    {
        if (!entry.texture && entry.source) {
            // Streaming: readable again to make fitted copies.
            entry.texture = texture_of(entry.source, entry.format, SDL_TEXTUREACCESS_STREAMING);
            if (entry.texture) {
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
            }
            SDL_FreeSurface(entry.source);
            entry.source = nullptr;
        }
        return entry.texture;
    }

    // The cache entry of a decoded picture (and of its fitted copy, when the decoder made one).
    void entry_from(CachedTexture& entry, DecodedPicture& picture)
    {
        SDL_Surface* s = picture.surface;
        entry.width = s->w;
        entry.height = s->h;
        if (!software) {
            entry.texture = SDL_CreateTextureFromSurface(renderer, s);
        } else {
            entry.format = picture.format;
            entry.spans = std::move(picture.spans);
            entry.source = s;
            picture.surface = nullptr;
            if (picture.fitted) {
                Fitted f;
                f.width = picture.fitted->w;
                f.height = picture.fitted->h;
                f.last_used = frame;
                f.spans = std::move(picture.fitted_spans);
                f.rows = std::exchange(picture.fitted, nullptr);
                entry.fitted.push_back(std::move(f));
            }
        }
        if (entry.texture) {
            SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
        }
    }

    SDL_Texture* texture_of(SDL_Surface* s, Uint32 format, int access)
    {
        SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, s->w, s->h);
        if (texture && SDL_UpdateTexture(texture, nullptr, s->pixels, s->pitch) != 0) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
        return texture;
    }

    // The picture pre-scaled to width x height output pixels, made from the decoded one on first use.
    Fitted* fitted_texture(CachedTexture& entry, int width, int height)
    {
        for (auto it = entry.fitted.begin(); it != entry.fitted.end(); ++it)
            if (it->width == width && it->height == height) {
                if (!make_bands(*it, 0)) {
                    entry.fitted.erase(it);
                    break;
                }
                it->last_used = frame;
                it->drawn = true;
                return &*it;
            }
        void* pixels = nullptr;
        int pitch = 0;
        if (entry.source) {
            pixels = entry.source->pixels;
            pitch = entry.source->pitch;
        } else if (!entry.texture || SDL_LockTexture(entry.texture, nullptr, &pixels, &pitch) != 0) {
            return nullptr;
        }
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pixels, entry.width, entry.height, 32, pitch, entry.format);
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, entry.format);
        SDL_Texture* texture = nullptr;
        std::vector<software::Span> spans;
        // The same bilinear filter the renderer applies when it scales a picture itself.
        if (source && scaled && SDL_SoftStretchLinear(source, nullptr, scaled, nullptr) == 0) {
            spans = software::inked_spans(scaled);
            texture = SDL_CreateTexture(renderer, entry.format, SDL_TEXTUREACCESS_STATIC, width, height);
            if (texture && SDL_UpdateTexture(texture, nullptr, scaled->pixels, scaled->pitch) != 0) {
                SDL_DestroyTexture(texture);
                texture = nullptr;
            }
        }
        if (!entry.source)
            SDL_UnlockTexture(entry.texture);
        SDL_FreeSurface(scaled);
        SDL_FreeSurface(source);
        if (!texture)
            return nullptr;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        if (entry.fitted.size() >= fitted_per_picture) {
            auto oldest = std::min_element(entry.fitted.begin(), entry.fitted.end(),
                                           [](const Fitted& l, const Fitted& r) { return l.last_used < r.last_used; });
            drop_fitted(*oldest);
            entry.fitted.erase(oldest);
        }
        Fitted made;
        made.bands.push_back({texture, 0, height});
        made.width = width;
        made.height = height;
        made.made = height;
        made.last_used = frame;
        made.drawn = true;
        made.spans = std::move(spans);
        entry.fitted.push_back(std::move(made));
        return &entry.fitted.back();
    }

    // The upright copy `from` (from_w x from_h pixels) turned by `radians`, to the nearest step.
    const TurnedCopy* turned_texture(CachedTexture& entry, SDL_Texture* from, int from_w, int from_h, double radians)
    {
        const int steps = software::turn_steps(from_w, from_h);
        int step = static_cast<int>(std::lround(radians / (2 * M_PI) * steps)) % steps;
        if (step < 0)
            step += steps;
        for (auto& t : entry.turned)
            if (t.step == step && t.from_width == from_w && t.from_height == from_h) {
                t.last_used = frame;
                return &t;
            }
        const software::Turned made = software::turn(renderer, from, from_w, from_h, 2 * M_PI * step / steps);
        SDL_SetRenderTarget(renderer, target);
        set_clip(current_clip);
        if (!made.texture)
            return nullptr;
        if (entry.turned.size() >= turned_per_picture) {
            auto oldest = std::min_element(entry.turned.begin(), entry.turned.end(),
                                           [](const TurnedCopy& l, const TurnedCopy& r) { return l.last_used < r.last_used; });
            drop(oldest->texture);
            entry.turned.erase(oldest);
        }
        entry.turned.push_back({made.texture, from_w, from_h, step, made.width, made.height, frame});
        return &entry.turned.back();
    }

    // Blits `texture` 1:1 with its top-left corner at `to`, only where it has ink when spans are known;
    // the opaque parts of a picture drawn fully opaque are copied.
    void blit(SDL_Texture* texture, const std::vector<software::Span>& spans, const SDL_Rect& to, SDL_Color color,
              SDL_BlendMode blend)
    {
        if (spans.empty()) {
            copy(texture, nullptr, to, blend, color);
            return;
        }
        for (const auto& span : spans) {
            const SDL_Rect& r = span.rect;
            if (r.w <= 0)
                continue;
            const SDL_Rect part{to.x + r.x, to.y + r.y, r.w, r.h};
            copy(texture, &r, part, span.opaque && color.a == 255 ? SDL_BLENDMODE_NONE : blend, color);
        }
    }

    // Takes from the decoder the big fitted copies it has finished and makes their textures (band by band),
    // while the frame's budget lasts: by the time a scene shows them they are ready, and no frame made
    // more than a few of them.
    void make_ahead(double budget_ms)
    {
        const Uint64 deadline =
            SDL_GetPerformanceCounter() + static_cast<Uint64>(budget_ms * static_cast<double>(SDL_GetPerformanceFrequency()) / 1000);
        for (auto& [name, entry] : images)
            for (auto& f : entry.fitted)
                if (f.rows && !make_bands(f, deadline))
                    return;
        for (const auto& name : decoder->ready_to_draw(made_ahead_least)) {
            if (images.count(name))
                continue;
            if (SDL_GetPerformanceCounter() >= deadline)
                return;
            auto decoded = decoder->take(name);
            if (!decoded)
                continue;
            const bool whole = decoded->at_stored_size;
            CachedTexture entry;
            entry_from(entry, *decoded);
            entry.last_used = frame;
            entry.drawn = false;
            auto& made = images.emplace(name, std::move(entry)).first->second;
            if (whole) // drawn at its stored size (a gun): one texture, turned as it is drawn
                full_texture(made);
            for (auto& f : made.fitted)
                if (!make_bands(f, deadline))
                    return;
        }
    }

    // blit() for a copy made of bands of rows: each span is cut where the bands meet.
    void blit_bands(const std::vector<Band>& bands, const std::vector<software::Span>& spans, const SDL_Rect& to, SDL_Color color,
                    SDL_BlendMode blend)
    {
        if (spans.empty()) {
            for (const auto& b : bands)
                copy(b.texture, nullptr, SDL_Rect{to.x, to.y + b.y, to.w, b.h}, blend, color);
            return;
        }
        for (const auto& span : spans) {
            const SDL_Rect& r = span.rect;
            if (r.w <= 0)
                continue;
            for (const auto& b : bands) {
                const int y0 = std::max(r.y, b.y), y1 = std::min(r.y + r.h, b.y + b.h);
                if (y0 >= y1)
                    continue;
                const SDL_Rect from{r.x, y0 - b.y, r.w, y1 - y0};
                copy(b.texture, &from, SDL_Rect{to.x + r.x, to.y + y0, r.w, y1 - y0},
                     span.opaque && color.a == 255 ? SDL_BLENDMODE_NONE : blend, color);
            }
        }
    }

    // The frame is cleared on its first drawing, unless that drawing is an opaque picture that covers it.
    void clear_before(bool covers_output)
    {
        if (!clear_pending)
            return;
        clear_pending = false;
        if (covers_output) {
            if (recording)
                frames.next().mark_base();
            return;
        }
        if (recording) {
            frames.next().clear();
            return;
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }

    // Draws picture `file` filling `box` (local units) under transform `m`.
    void picture(const Affine& m, const Bounds& box, const std::string& file, SDL_Color color)
    {
        const Affine to_out = view * m;
        const Point o = to_out.apply({box.x_min, box.y_min});
        const Point right = to_out.apply({box.x_max, box.y_min}), down = to_out.apply({box.x_min, box.y_max});
        const Point far = {right.x + down.x - o.x, right.y + down.y - o.y};
        // A picture wholly outside the output (or its clip) is not drawn, nor decoded for it; one already
        // decoded stays.
        if (hidden(m, box)) {
            if (auto it = images.find(file); it != images.end())
                it->second.last_used = frame;
            return;
        }
        CachedTexture* entry = image_entry(file);
        if (!entry)
            return;
        if (software) {
            const int width = static_cast<int>(std::lround(std::hypot(right.x - o.x, right.y - o.y)));
            const int height = static_cast<int>(std::lround(std::hypot(down.x - o.x, down.y - o.y)));
            const bool upright = std::fabs(right.y - o.y) < 1e-3 && std::fabs(down.x - o.x) < 1e-3 && right.x > o.x && down.y > o.y;
            SDL_Texture* texture = nullptr;
            const std::vector<software::Span>* spans = &entry->spans;
            // A copy larger than twice the output would mostly be cut away: such zooms scale as drawn.
            if (width >= 1 && height >= 1 && (width != entry->width || height != entry->height) &&
                static_cast<double>(width) * height <= 2.0 * out_w * out_h) {
                Fitted* fitted = fitted_texture(*entry, width, height);
                if (fitted && !fitted->texture()) {
                    if (upright) { // blitted band by band
                        const SDL_Rect to{static_cast<int>(std::floor(o.x + 1e-6)), static_cast<int>(std::floor(o.y + 1e-6)), width, height};
                        const bool opaque = entry->format == SDL_PIXELFORMAT_RGB888 && color.a == 255;
                        clear_before(opaque && covers_output(to));
                        blit_bands(fitted->bands, fitted->spans, to, color, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                        return;
                    }
                    // Turned or flipped: drawn from one texture of the whole copy, made again.
                    drop_fitted(*fitted);
                    entry->fitted.erase(entry->fitted.begin() + (fitted - entry->fitted.data()));
                    fitted = fitted_texture(*entry, width, height);
                }
                if (fitted) {
                    texture = fitted->texture();
                    spans = &fitted->spans;
                }
            }
            if (!texture && !(texture = full_texture(*entry)))
                return;
            int tw = 0, th = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
            // An opaque picture drawn fully opaque is copied: blending one without an alpha channel takes
            // SDL's slowest blitter.
            const bool opaque = entry->format == SDL_PIXELFORMAT_RGB888 && color.a == 255;
            const SDL_BlendMode blend = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            if (entry->format == SDL_PIXELFORMAT_RGB888)
                SDL_SetTextureBlendMode(texture, blend);
            if (upright && tw == width && th == height) {
                const SDL_Rect to{static_cast<int>(std::floor(o.x + 1e-6)), static_cast<int>(std::floor(o.y + 1e-6)), width, height};
                clear_before(opaque && covers_output(to));
                blit(texture, *spans, to, color, blend);
                return;
            }
            clear_before(false);
            // Turned without a mirror or a stretch: a small picture is drawn from its copy turned that far.
            const double turn = std::atan2(right.y - o.y, right.x - o.x);
            const double c = std::cos(turn), s = std::sin(turn);
            const bool turned_only = tw == width && th == height && entry->format != SDL_PIXELFORMAT_RGB888 &&
                                     std::fabs(down.x - o.x + s * height) < 0.01 * height + 1e-3 &&
                                     std::fabs(down.y - o.y - c * height) < 0.01 * height + 1e-3;
            const double box_w = std::fabs(c) * width + std::fabs(s) * height, box_h = std::fabs(s) * width + std::fabs(c) * height;
            if (turned_only && (box_w + 2) * (box_h + 2) <= turned_largest_area)
                if (const TurnedCopy* t = turned_texture(*entry, texture, width, height, turn)) {
                    const double cx = (o.x + far.x) / 2, cy = (o.y + far.y) / 2;
                    const SDL_Rect to{static_cast<int>(std::lround(cx - t->width / 2.0)),
                                      static_cast<int>(std::lround(cy - t->height / 2.0)), t->width, t->height};
                    copy(t->texture, nullptr, to, SDL_BLENDMODE_BLEND, color);
                    return;
                }
            quad(m, box, texture, color); // flipped, stretched or big: the triangle filler samples the fitted copy
            return;
        }
        clear_before(false);
        quad(m, box, entry->texture, color);
    }

    // The outline's two rings under picture `file` filling `box` (local units) under `m`: each band's
    // silhouette drawn over the box grown by its margin, at least `width` content units (the light band
    // two thirds of it).
    void outlined(const Affine& m, const Bounds& box, const std::string& file, double width, double alpha)
    {
        if (box.width() <= 0 || box.height() <= 0)
            return;
        // Content units per local unit along each side of the box.
        const double ux = std::hypot(m.a, m.b), uy = std::hypot(m.c, m.d);
        if (ux <= 0 || uy <= 0)
            return;
        // Off the output at their least: neither drawn nor decoded for it.
        const double lx = width / ux, ly = width / uy;
        if (hidden(m, Bounds{box.x_min - lx, box.y_min - ly, box.x_max + lx, box.y_max + ly}))
            return;
        const CachedTexture* base = image_entry(file);
        if (!base)
            return;
        for (outline::Band band : {outline::Band::Dark, outline::Band::Light}) {
            const int reach = outline::reach(base->width, base->height, band);
            const double least = outline::least(band, width);
            const double mx = outline::margin(reach, box.width(), base->width, least / ux);
            const double my = outline::margin(reach, box.height(), base->height, least / uy);
            // The silhouette's own margin of `reach` pixels is what the grown box adds on each side.
            picture(m, Bounds{box.x_min - mx, box.y_min - my, box.x_max + mx, box.y_max + my},
                    outline::name(file, band), to_sdl(Color{}, alpha));
        }
    }

    // Pixels of an outlined text's rim and of its shadow below the rim, at output resolution.
    std::pair<int, int> outline_pixels(const Text& text) const
    {
        if (text.outline.width <= 0)
            return {0, 0};
        return {std::max(1, static_cast<int>(text.outline.width * pixel_scale + 0.5)),
                std::max(0, static_cast<int>(text.outline.shadow * pixel_scale + 0.5))};
    }

    SDL_Texture* text_texture(const Text& text, int* w, int* h)
    {
        const int px = std::max(1, static_cast<int>(text.size * pixel_scale + 0.5));
        const int wrap = text.wrap_width > 0 ? static_cast<int>(text.wrap_width * pixel_scale + 0.5) : 0;
        const auto [edge, shadow] = outline_pixels(text);
        // An outlined text has its colours painted in; a plain one is white, tinted as it is drawn.
        const SDL_Color fill = to_sdl(Color{text.color.r, text.color.g, text.color.b, 1}, 1);
        const SDL_Color rim = to_sdl(text.outline.color, 1);
        std::string style;
        if (edge > 0)
            for (int v : {int{fill.r}, int{fill.g}, int{fill.b}, int{rim.r}, int{rim.g}, int{rim.b}, int{rim.a}, edge, shadow})
                style += std::to_string(v) + ",";
        auto key = std::make_tuple(text.font, px, text.text(), wrap, static_cast<int>(text.align), style);
        auto it = texts.find(key);
        if (it == texts.end()) {
            CachedTexture entry;
            TTF_Font* font = fonts::get(text.font, px, text.text());
            const fonts::Align align = text.align == TextAlign::Left     ? fonts::Align::Left
                                       : text.align == TextAlign::Center ? fonts::Align::Center
                                                                         : fonts::Align::Right;
            // Laid out by us, not by SDL_ttf's wrapping: its picture is as wide as the wrap whenever the
            // alignment is not left, and the box measured for the text would squeeze it.
            SDL_Surface* s = edge > 0 ? fonts::render_outlined(font, text.text(), wrap, align, {fill.r, fill.g, fill.b, 255},
                                                               {rim.r, rim.g, rim.b, rim.a}, edge, shadow)
                                      : fonts::render(font, text.text(), wrap, align);
            if (s) {
                entry.texture = SDL_CreateTextureFromSurface(renderer, s);
                entry.width = s->w;
                entry.height = s->h;
                SDL_FreeSurface(s);
                if (entry.texture)
                    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            }
            it = texts.emplace(key, entry).first;
        }
        it->second.last_used = frame;
        *w = it->second.width;
        *h = it->second.height;
        return it->second.texture;
    }

    SDL_FPoint out(const Affine& m, Point p) const
    {
        const Point q = view.apply(m.apply(p));
        return SDL_FPoint{static_cast<float>(q.x), static_cast<float>(q.y)};
    }

    void quad(const Affine& m, const Bounds& box, SDL_Texture* texture, SDL_Color color)
    {
        SDL_Vertex v[4];
        const Point corners[4] = {{box.x_min, box.y_min}, {box.x_max, box.y_min}, {box.x_max, box.y_max}, {box.x_min, box.y_max}};
        const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
            v[i] = SDL_Vertex{out(m, corners[i]), color, uv[i]};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        geometry(texture, v, 4, indices, 6);
    }

    void polygon_fan(const Affine& m, const std::vector<Point>& points, SDL_Color color)
    {
        if (points.size() < 3)
            return;
        std::vector<SDL_Vertex> v;
        v.reserve(points.size());
        for (const auto& p : points)
            v.push_back(SDL_Vertex{out(m, p), color, {0, 0}});
        std::vector<int> idx;
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            idx.push_back(0);
            idx.push_back(static_cast<int>(i));
            idx.push_back(static_cast<int>(i + 1));
        }
        geometry(nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
    }

    void thick_polyline(const Affine& m, const std::vector<Point>& points, double width, SDL_Color color, bool closed)
    {
        const std::size_t n = points.size();
        if (n < 2 || width <= 0)
            return;
        const std::size_t segments = closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const Point a = points[i], b = points[(i + 1) % n];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len = std::hypot(dx, dy);
            if (len <= 0)
                continue;
            const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
            polygon_fan(m, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, color);
        }
    }

    static std::vector<Point> rounded_outline(const Bounds& b, double r)
    {
        r = std::min({r, b.width() / 2, b.height() / 2});
        std::vector<Point> pts;
        const int steps = 8;
        const Point centres[4] = {{b.x_max - r, b.y_min + r}, {b.x_max - r, b.y_max - r}, {b.x_min + r, b.y_max - r}, {b.x_min + r, b.y_min + r}};
        for (int corner = 0; corner < 4; ++corner) {
            const double start = -90 + corner * 90;
            for (int s = 0; s <= steps; ++s) {
                const double a = (start + 90.0 * s / steps) * M_PI / 180;
                pts.push_back({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
            }
        }
        return pts;
    }

    void set_clip(const std::optional<SDL_Rect>& clip)
    {
        current_clip = clip;
        if (recording)
            return;
        if (clip)
            SDL_RenderSetClipRect(renderer, &*clip);
        else
            SDL_RenderSetClipRect(renderer, nullptr);
    }

    void draw(const DisplayObject& o, const Affine& parent, double parent_alpha, std::optional<SDL_Rect> clip)
    {
        if (!o.visible || o.alpha <= 0)
            return;
        if (fade_part == FadePart::Upto && fade_passed)
            return;
        if (fade_part == FadePart::After && !fade_passed) {
            if (&o == fade_group) {
                fade_passed = true;
                return;
            }
            if (!display_cast<Group>(&o))
                return;
        }
        const Affine m = parent * o.local_transform();
        const double alpha = &o == fade_group ? 1.0 : parent_alpha * std::clamp(o.alpha, 0.0, 1.0);
        if (auto* group = display_cast<Group>(&o)) {
            if (group->clip()) {
                const auto& c = *group->clip();
                Bounds b = Bounds::none();
                bool first = true;
                for (Point p : {Point{c.x, c.y}, Point{c.x + c.width, c.y}, Point{c.x, c.y + c.height}, Point{c.x + c.width, c.y + c.height}}) {
                    const Point q = view.apply(m.apply(p));
                    if (first) {
                        b = {q.x, q.y, q.x, q.y};
                        first = false;
                    } else {
                        b.include(q);
                    }
                }
                SDL_Rect r{static_cast<int>(std::floor(b.x_min)), static_cast<int>(std::floor(b.y_min)),
                           static_cast<int>(std::ceil(b.width())), static_cast<int>(std::ceil(b.height()))};
                if (clip) {
                    SDL_Rect both;
                    if (!SDL_IntersectRect(&r, &*clip, &both))
                        return;
                    r = both;
                }
                clip = r;
            }
            for (const auto& child : group->children()) {
                set_clip(clip);
                draw(*child, m, alpha, clip);
            }
            if (&o == fade_group)
                fade_passed = true;
            return;
        }
        set_clip(clip);
        if (recording)
            frames.next().begin(&o);
        if (auto* image = display_cast<Image>(&o)) {
            if (image->outline > 0)
                outlined(m, image->local_bounds(), image->file(), image->outline, alpha);
            picture(m, image->local_bounds(), image->file(), to_sdl(image->tint, alpha));
        } else if (auto* button = display_cast<Button>(&o)) {
            picture(m, button->local_bounds(), button->current_file(), to_sdl(Color{}, alpha));
        } else if (auto* sprite = display_cast<Sprite>(&o)) {
            if (sprite->outline > 0)
                outlined(m, sprite->local_bounds(), sprite->current_file(), sprite->outline, alpha);
            picture(m, sprite->local_bounds(), sprite->current_file(), to_sdl(Color{}, alpha));
        } else if (auto* rect = display_cast<Rect>(&o)) {
            const Bounds box = rect->local_bounds();
            const double pad = rect->stroke_width > 0 ? rect->stroke_width : 0;
            if (hidden(m, Bounds{box.x_min - pad, box.y_min - pad, box.x_max + pad, box.y_max + pad}))
                return;
            clear_before(false);
            if (rect->corner_radius > 0) {
                const auto outline = rounded_outline(box, rect->corner_radius);
                if (rect->fill.a > 0)
                    polygon_fan(m, outline, to_sdl(rect->fill, alpha));
                if (rect->stroke_width > 0 && rect->stroke.a > 0)
                    thick_polyline(m, outline, rect->stroke_width, to_sdl(rect->stroke, alpha), true);
            } else {
                if (rect->fill.a > 0)
                    quad(m, box, nullptr, to_sdl(rect->fill, alpha));
                if (rect->stroke_width > 0 && rect->stroke.a > 0)
                    thick_polyline(m, {{box.x_min, box.y_min}, {box.x_max, box.y_min}, {box.x_max, box.y_max}, {box.x_min, box.y_max}},
                                   rect->stroke_width, to_sdl(rect->stroke, alpha), true);
            }
        } else if (auto* line = display_cast<Line>(&o)) {
            clear_before(false);
            thick_polyline(m, line->points, line->width, to_sdl(line->color, alpha), false);
        } else if (auto* text = display_cast<Text>(&o)) {
            int w, h;
            const Bounds text_box = text->local_bounds();
            const double rim = text->size / 2; // room for an outline and shadow round the box
            if (hidden(m, Bounds{text_box.x_min - rim, text_box.y_min - rim, text_box.x_max + rim, text_box.y_max + rim}))
                return;
            if (SDL_Texture* t = text_texture(*text, &w, &h)) {
                // The texture is rendered at output resolution; its box is the measured content size. An outline
                // lies round the box, drawn at the same scale as the glyphs.
                Bounds box = text_box;
                SDL_Color color = to_sdl(text->color, alpha);
                const auto [edge, shadow] = outline_pixels(*text);
                if (edge > 0 && w > 2 * edge && h > 2 * edge + shadow) {
                    const double kx = box.width() / (w - 2 * edge), ky = box.height() / (h - 2 * edge - shadow);
                    box = {box.x_min - edge * kx, box.y_min - edge * ky, box.x_max + edge * kx, box.y_max + (edge + shadow) * ky};
                    color = to_sdl(Color{1, 1, 1, text->color.a}, alpha);
                }
                clear_before(false);
                if (!text_upright(m, box, t, w, h, color))
                    quad(m, box, t, color);
            }
        }
    }

    void set_view(int width, int height)
    {
        out_w = width;
        out_h = height;
        const double sx = width / content_w, sy = height / content_h;
        pixel_scale = std::min(sx, sy);
        const double ox = (width - content_w * pixel_scale) / 2, oy = (height - content_h * pixel_scale) / 2;
        view = Affine{pixel_scale, 0, 0, pixel_scale, ox, oy};
    }

    // Where the output is letterboxed, the game's picture alone: nothing is drawn in the bars (a level's gun
    // reaches below its screen). None when the picture fills the output.
    std::optional<SDL_Rect> picture_clip() const
    {
        const double w = content_w * pixel_scale, h = content_h * pixel_scale;
        const int x0 = static_cast<int>(std::floor((out_w - w) / 2)), y0 = static_cast<int>(std::floor((out_h - h) / 2));
        if (x0 <= 0 && y0 <= 0)
            return std::nullopt;
        const int x1 = static_cast<int>(std::ceil((out_w + w) / 2)), y1 = static_cast<int>(std::ceil((out_h + h) / 2));
        return SDL_Rect{std::max(0, x0), std::max(0, y0), std::min(out_w, x1) - std::max(0, x0),
                        std::min(out_h, y1) - std::max(0, y0)};
    }

    void evict(int frames_unused)
    {
        auto old = [&](const CachedTexture& t) { return t.drawn && frame - t.last_used > frames_unused; };
        for (auto it = images.begin(); it != images.end();) {
            if (old(it->second)) {
                destroy(it->second);
                it = images.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = texts.begin(); it != texts.end();) {
            if (old(it->second)) {
                destroy(it->second);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Drops the fitted and turned copies no longer drawn.
    void evict_fitted()
    {
        auto old_fitted = [&](Fitted& copy) {
            const bool unused = copy.drawn && frame - copy.last_used > fitted_unused_frames;
            if (unused)
                drop_fitted(copy);
            return unused;
        };
        auto old_turned = [&](TurnedCopy& copy) {
            const bool unused = frame - copy.last_used > fitted_unused_frames;
            if (unused)
                drop(copy.texture);
            return unused;
        };
        for (auto& [name, entry] : images) {
            std::erase_if(entry.fitted, old_fitted);
            std::erase_if(entry.turned, old_turned);
        }
    }

    void clear_all()
    {
        for (auto& [k, t] : images)
            destroy(t);
        for (auto& [k, t] : texts)
            destroy(t);
        images.clear();
        texts.clear();
    }
};

namespace {
// Whether anything under `o` can be drawn: a visible, not wholly transparent object that is not an empty
// group.
bool shows_something(const DisplayObject& o)
{
    if (!o.visible || o.alpha <= 0)
        return false;
    auto* group = display_cast<Group>(&o);
    if (!group)
        return true;
    for (const auto& child : group->children())
        if (shows_something(*child))
            return true;
    return false;
}

// The partly transparent group a frame of `root` draws first, when nothing is drawn before it (so that it
// lies over black), with its opacity: the first group along the first branch that shows something whose
// own opacity is below 1 (its parents' is 1). What follows it is drawn over it as usual.
std::pair<const DisplayObject*, double> faded_first_group(const DisplayObject& root)
{
    const DisplayObject* node = &root;
    while (node->visible && node->alpha > 0) {
        auto* group = display_cast<Group>(node);
        if (!group)
            break;
        if (node->alpha < 1)
            return {node, node->alpha};
        const DisplayObject* first = nullptr;
        for (const auto& child : group->children())
            if (shows_something(*child)) {
                first = child.get();
                break;
            }
        if (!first)
            break; // nothing is drawn
        node = first;
    }
    return {nullptr, 1.0};
}

// The pictures a visible object shows (every frame of a sprite, both pictures of a button), with the
// size in output pixels an upright one is drawn at. Those outside the output count too: a gun rising from
// below, a banner dropping in, a panel sliding in are all drawn within moments.
// With `drawn_only`, just what drawing the tree now shows: the current picture of each object that is
// visible, not transparent and on the output.
void wanted_pictures(const DisplayObject& o, const Affine& parent, const Affine& view, int out_w, int out_h,
                     bool drawn_only, std::vector<std::pair<std::string, std::pair<int, int>>>& wanted)
{
    if (!o.visible || (drawn_only && o.alpha <= 0))
        return;
    const Affine m = parent * o.local_transform();
    if (auto* group = display_cast<Group>(&o)) {
        for (const auto& child : group->children())
            wanted_pictures(*child, m, view, out_w, out_h, drawn_only, wanted);
        return;
    }
    std::vector<const std::string*> files;
    double outline = 0;
    if (auto* image = display_cast<Image>(&o)) {
        files.push_back(&image->file());
        outline = image->outline;
    } else if (auto* button = display_cast<Button>(&o)) {
        files.push_back(drawn_only ? &button->current_file() : &button->normal_file);
        if (!drawn_only)
            files.push_back(&button->pressed_file);
    } else if (auto* sprite = display_cast<Sprite>(&o)) {
        if (drawn_only)
            files.push_back(&sprite->current_file());
        else
            for (const auto& f : sprite->frames())
                files.push_back(&f);
        outline = sprite->outline;
    } else {
        return;
    }

    const Bounds box = o.local_bounds();
    const Affine to_out = view * m;
    const Point a = to_out.apply({box.x_min, box.y_min});
    const Point right = to_out.apply({box.x_max, box.y_min}), down = to_out.apply({box.x_min, box.y_max});
    if (drawn_only) {
        const Point far = {right.x + down.x - a.x, right.y + down.y - a.y};
        if (std::max({a.x, right.x, down.x, far.x}) <= 0 || std::max({a.y, right.y, down.y, far.y}) <= 0 ||
            std::min({a.x, right.x, down.x, far.x}) >= out_w || std::min({a.y, right.y, down.y, far.y}) >= out_h)
            return;
    }
    // The size picture() fits it to: its sides' lengths on the output, turned or not (a gun turns as it
    // aims, and its copy is fitted once for every angle).
    const int width = static_cast<int>(std::lround(std::hypot(right.x - a.x, right.y - a.y)));
    const int height = static_cast<int>(std::lround(std::hypot(down.x - a.x, down.y - a.y)));
    const bool fit = width >= 1 && height >= 1 && static_cast<double>(width) * height <= 2.0 * out_w * out_h;
    for (const std::string* f : files) {
        if (f->empty())
            continue;
        wanted.push_back({*f, fit ? std::pair{width, height} : std::pair{0, 0}});
        // An outline's silhouettes, scaled where they are first drawn (their size follows the picture's).
        if (outline > 0)
            for (outline::Band band : {outline::Band::Dark, outline::Band::Light})
                wanted.push_back({outline::name(*f, band), {0, 0}});
    }
}
} // namespace

namespace {
// A new window surface is memory the process has not touched yet: the first frame that clears it would
// take every page fault of it (20 ms at 3840 x 2160 on a virtual machine). Threads of our own have the
// kernel map it in, writable, while the game builds its first scene; its pixels are not touched.
std::vector<std::thread> map_in(SDL_Surface* surface)
{
    std::vector<std::thread> threads;
#if defined(__linux__) && defined(MADV_POPULATE_WRITE) && !defined(__EMSCRIPTEN__)
    if (!surface || !surface->pixels)
        return threads;
    const long page = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(surface->pixels) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(surface->pixels) + static_cast<std::uintptr_t>(surface->pitch) * surface->h;
    const std::uintptr_t bytes = end - start;
    if (bytes < (8u << 20))
        return threads; // a small window is mapped in by its first frame quickly enough
    const int parts = 4;
    const std::uintptr_t part = (bytes / parts + page - 1) / page * page;
    for (int i = 0; i < parts; ++i) {
        const std::uintptr_t from = start + part * i;
        if (from >= end)
            break;
        const std::uintptr_t length = std::min(part, end - from);
        threads.emplace_back([from, length] { madvise(reinterpret_cast<void*>(from), length, MADV_POPULATE_WRITE); });
    }
#else
    (void)surface;
#endif
    return threads;
}
} // namespace

Renderer::Renderer(SDL_Window* window, double content_width, double content_height, Resolver resolve, bool software)
    : impl_(std::make_unique<Impl>())
{
    impl_->window = window;
    impl_->content_w = content_width;
    impl_->content_h = content_height;
    impl_->resolve = std::move(resolve);
    // SDL_image is opened and its decoders set up here, once, before any worker thread decodes with them.
    image_codec();
    if (window && software) {
        // The window's own surface, not one SDL would emulate through an OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    } else if (window) {
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    } else {
        impl_->offscreen = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(content_width), static_cast<int>(content_height),
                                                          32, SDL_PIXELFORMAT_ARGB8888);
        if (impl_->offscreen)
            renderer_ = SDL_CreateSoftwareRenderer(impl_->offscreen);
    }
    if (!renderer_) {
        log_line(std::string("Renderer unavailable: ") + SDL_GetError());
        return;
    }
    impl_->renderer = renderer_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        log_line(std::string("Renderer: ") + info.name);
        impl_->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    impl_->decoder = std::make_unique<PictureDecoder>(impl_->software);
    if (impl_->offscreen)
        impl_->output_format = impl_->offscreen->format->format;
    else if (window)
        impl_->output_format = SDL_GetWindowPixelFormat(window);
    if (impl_->output_format == SDL_PIXELFORMAT_UNKNOWN)
        impl_->reuse_frames = false;
    if (window && impl_->software) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        impl_->mapping = map_in(surface);
    }
}

Renderer::~Renderer()
{
    SDL_free(impl_->fade_frame);
    for (auto& t : impl_->mapping)
        t.join();
    impl_->drop_capture();
    impl_->clear_all();
    impl_->frames.reset();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (impl_->offscreen)
        SDL_FreeSurface(impl_->offscreen);
}

void Renderer::draw_frame(const DisplayObject& root)
{
    render_frame(root);
    present();
}

void Renderer::render_frame(const DisplayObject& root)
{
    if (!renderer_)
        return;
    ++impl_->frame;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    impl_->set_view(w, h);
    SDL_SetRenderTarget(renderer_, nullptr);
    impl_->target = nullptr;
    impl_->set_clip(std::nullopt);
    impl_->clear_pending = true;
    if (impl_->software && impl_->window) {
        // The kept frame, a fade's opaque frame and a gun drawn at its stored size are pictures of up to the
        // output's size, made on the frames that first need them: from 16 MB of output (about 2560 x 1600)
        // they are made from memory mapped in ahead, from the second frame on (not to slow the first).
        if (impl_->frame == 2 && !impl_->blocks_reserved) {
            impl_->blocks_reserved = true;
            if (SDL_Surface* surface = SDL_GetWindowSurface(impl_->window);
                surface && static_cast<std::size_t>(surface->pitch) * surface->h >= (16u << 20))
                mapped_blocks::reserve(static_cast<std::size_t>(surface->pitch) * surface->h, 3);
        }
        impl_->make_ahead(made_ahead_ms);
    }
    SDL_Surface* output = impl_->offscreen;
    if (impl_->software && impl_->window)
        output = SDL_GetWindowSurface(impl_->window);
    // A fade darkens the pixels of the output itself: the software renderer's own 32-bit surface only.
    double fade_alpha = 1;
    impl_->fade_group = nullptr;
    if (impl_->software && output && output->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(output) && output->w == w &&
        output->h == h)
        std::tie(impl_->fade_group, fade_alpha) = faded_first_group(root);
    const bool fading = impl_->fade_group != nullptr;
    impl_->fade_part = fading ? Impl::FadePart::Upto : Impl::FadePart::All;
    impl_->fade_passed = false;
    bool repeated = false, steady = false;
    if (impl_->software && impl_->reuse_frames) {
        impl_->frames.next().start(w, h);
        impl_->recording = true;
        impl_->draw(root, Affine{}, 1.0, impl_->picture_clip());
        impl_->clear_before(false); // nothing was drawn
        impl_->recording = false;
        impl_->current_clip.reset();
        steady = fading && impl_->frames.repeats_last();
        repeated = steady && impl_->fade_frame_valid && impl_->fade_w == w && impl_->fade_h == h &&
                   impl_->fade_dropped == impl_->dropped;
        if (repeated)
            impl_->frames.skip();
        else
            impl_->frames.draw(renderer_, impl_->output_format, output);
        for (SDL_Texture* t : impl_->doomed)
            SDL_DestroyTexture(t);
        impl_->doomed.clear();
    } else {
        impl_->draw(root, Affine{}, 1.0, impl_->picture_clip());
        impl_->clear_before(false); // nothing was drawn
    }
    impl_->set_clip(std::nullopt);
    SDL_RenderFlush(renderer_); // SDL batches the drawing until asked: done here, it is not timed as presenting
    if (fading) {
        const Uint8 a = to_sdl(Color{}, fade_alpha).a;
        if (repeated) {
            software::darken(impl_->fade_frame, w * 4, output->pixels, output->pitch, w, h, a);
        } else if (steady) {
            // Drawn as the last frame was: the opaque frame is kept, as the next fade frame may be the same.
            const std::size_t row = static_cast<std::size_t>(w);
            if (!impl_->fade_frame || impl_->fade_w != w || impl_->fade_h != h) {
                SDL_free(impl_->fade_frame);
                impl_->fade_frame = static_cast<Uint32*>(SDL_malloc(row * static_cast<std::size_t>(h) * 4));
                impl_->fade_w = w;
                impl_->fade_h = h;
            }
            impl_->fade_frame_valid = impl_->fade_frame != nullptr;
            if (impl_->fade_frame) {
                for (int y = 0; y < h; ++y)
                    std::memcpy(impl_->fade_frame + row * y, static_cast<const char*>(output->pixels) + y * output->pitch, row * 4);
                impl_->fade_dropped = impl_->dropped;
                software::darken(impl_->fade_frame, w * 4, output->pixels, output->pitch, w, h, a);
            } else {
                software::darken(output->pixels, output->pitch, output->pixels, output->pitch, w, h, a);
            }
        } else {
            impl_->fade_frame_valid = false;
            software::darken(output->pixels, output->pitch, output->pixels, output->pitch, w, h, a);
        }
        impl_->frames.output_changed();
        // Then what the frame draws above the group, as it is.
        impl_->fade_part = Impl::FadePart::After;
        impl_->fade_passed = false;
        impl_->draw(root, Affine{}, 1.0, impl_->picture_clip());
        impl_->set_clip(std::nullopt);
        SDL_RenderFlush(renderer_);
    } else if (impl_->fade_frame) {
        impl_->fade_frame_valid = false;
        SDL_free(impl_->fade_frame);
        impl_->fade_frame = nullptr;
    }
    impl_->fade_part = Impl::FadePart::All;
    impl_->fade_group = nullptr;
    impl_->evict_fitted();
    if (impl_->frame % 120 == 0)
        release_unused(240);
}

void Renderer::reuse_frames(bool on)
{
    impl_->reuse_frames = on && impl_->output_format != SDL_PIXELFORMAT_UNKNOWN;
    if (!impl_->reuse_frames)
        impl_->frames.reset();
}

Renderer::FrameReuse Renderer::last_frame() const
{
    const auto& stats = impl_->frames.last();
    return FrameReuse{stats.whole, stats.rebuilt, stats.redrawn};
}

SDL_Surface* Renderer::read_frame()
{
    if (!renderer_)
        return nullptr;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) != 0) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    return surface;
}

void Renderer::present()
{
    if (renderer_ && impl_->window)
        SDL_RenderPresent(renderer_);
}

void Renderer::prepare_capture(double scale)
{
    if (renderer_)
        impl_->make_capture(std::max(1, static_cast<int>(std::lround(impl_->content_w * scale))),
                            std::max(1, static_cast<int>(std::lround(impl_->content_h * scale))));
}

SDL_Surface* Renderer::render_to_surface(const DisplayObject& object, double scale, bool whole_frame)
{
    if (!renderer_)
        return nullptr;
    ++impl_->frame;
    const int w = std::max(1, static_cast<int>(std::lround(impl_->content_w * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(impl_->content_h * scale)));
    if (!impl_->make_capture(w, h)) {
        log_line(std::string("Cannot capture: ") + SDL_GetError());
        impl_->drop_capture();
        return nullptr;
    }
    SDL_Texture* target = impl_->capture.target;
    const Affine saved_view = impl_->view;
    const double saved_scale = impl_->pixel_scale;
    const int saved_w = impl_->out_w, saved_h = impl_->out_h;
    SDL_SetRenderTarget(renderer_, target);
    SDL_Texture* const saved_target = impl_->target;
    impl_->target = target;
    impl_->view = Affine::scale(scale, scale);
    impl_->pixel_scale = scale;
    impl_->out_w = w;
    impl_->out_h = h;
    impl_->set_clip(std::nullopt);
    impl_->clear_pending = true; // black, unless an opaque picture covers the whole of it
    const Affine parent = whole_frame || !object.parent() ? Affine{} : object.parent()->screen_transform();
    // The pictures this picture shows and nobody has decoded yet (headless, every one) are decoded side by
    // side rather than one after the other as they are drawn.
    if (impl_->decoder) {
        std::vector<std::pair<std::string, std::pair<int, int>>> wanted;
        wanted_pictures(object, parent, impl_->view, w, h, true, wanted);
        impl_->request(wanted);
    }
    impl_->draw(object, parent, 1.0, std::nullopt);
    impl_->clear_before(false); // nothing was drawn
    impl_->set_clip(std::nullopt);
    // The pixels go to the caller; the target stays for the next capture.
    SDL_Surface* surface = std::exchange(impl_->capture.pixels, nullptr);
    if (SDL_RenderReadPixels(renderer_, nullptr, surface->format->format, surface->pixels, surface->pitch) != 0) {
        log_line(std::string("Cannot read the picture: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    impl_->target = saved_target;
    impl_->view = saved_view;
    impl_->pixel_scale = saved_scale;
    impl_->out_w = saved_w;
    impl_->out_h = saved_h;
    return surface;
}

bool Renderer::save_png(const DisplayObject& root, const std::filesystem::path& file)
{
    SDL_Surface* s = render_to_surface(root, 1.0, true);
    if (!s)
        return false;
    const ImageCodec* codec = image_codec();
    const bool ok = codec && codec->SavePNG(s, file.c_str()) == 0;
    if (!ok)
        log_line("Cannot write " + file.string() + ": " + (codec ? IMG_GetError() : "SDL_image cannot be opened"));
    SDL_FreeSurface(s);
    return ok;
}

std::size_t Renderer::texture_memory() const
{
    std::size_t total = 0;
    for (const auto& [k, t] : impl_->images)
        total += bytes(t);
    for (const auto& [k, t] : impl_->texts)
        total += bytes(t);
    return total;
}

std::size_t Renderer::texture_count() const
{
    return impl_->images.size() + impl_->texts.size();
}

void Renderer::release_unused(int frames)
{
    impl_->evict(frames);
}

namespace {
void collect_files(const DisplayObject& o, std::set<std::string>& files)
{
    auto outlines = [&](double outline, const std::string& file) {
        if (outline > 0)
            for (outline::Band band : {outline::Band::Dark, outline::Band::Light})
                files.insert(outline::name(file, band));
    };
    if (auto* image = display_cast<Image>(&o)) {
        files.insert(image->file());
        outlines(image->outline, image->file());
    } else if (auto* button = display_cast<Button>(&o)) {
        files.insert(button->normal_file);
        files.insert(button->pressed_file);
    } else if (auto* sprite = display_cast<Sprite>(&o)) {
        files.insert(sprite->frames().begin(), sprite->frames().end());
        for (const auto& f : sprite->frames())
            outlines(sprite->outline, f);
    } else if (auto* group = display_cast<Group>(&o)) {
        for (const auto& child : group->children())
            collect_files(*child, files);
    }
}
} // namespace


void Renderer::preload(const DisplayObject& root)
{
    if (!renderer_ || !impl_->decoder)
        return;
    if (impl_->out_w == 0) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        impl_->set_view(w, h);
    }
    // Headless, nothing is drawn but captures: only what the tree shows now, not every sprite frame and
    // pressed button it may show later.
    const bool shown_now = !impl_->window;
    std::vector<std::pair<std::string, std::pair<int, int>>> wanted;
    wanted_pictures(root, root.parent() ? root.parent()->screen_transform() : Affine{}, impl_->view, impl_->out_w,
                    impl_->out_h, shown_now, wanted);
    impl_->request(wanted);
}

void Renderer::Impl::request(const std::vector<std::pair<std::string, std::pair<int, int>>>& wanted)
{
    std::vector<DecodeRequest> requests;
    std::set<std::string> asked;
    for (auto& [name, size] : wanted) {
        if (images.count(name) || decoder->pending(name) || !asked.insert(name).second)
            continue;
        const auto named = outline::parse(name);
        if (auto path = resolve(named ? named->file : name))
            requests.push_back({name, *path, software ? size.first : 0, software ? size.second : 0,
                                named ? std::optional{named->band} : std::nullopt});
    }
    decoder->start(std::move(requests));
}

void Renderer::release_unreferenced(const DisplayObject& root)
{
    std::set<std::string> used;
    collect_files(root, used);
    impl_->decoder->drop_except(used);
    for (auto it = impl_->images.begin(); it != impl_->images.end();) {
        if (!used.count(it->first)) {
            impl_->destroy(it->second);
            it = impl_->images.erase(it);
        } else {
            ++it;
        }
    }
    impl_->evict(1); // texts drawn in the last frame stay
    impl_->drop_capture(); // a scene that captures makes its own again
}

} // namespace platform
