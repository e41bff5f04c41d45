/*
 * Records a frame as a list of drawing commands grouped by object, and replays it cheaply by
 * keeping objects that stay the same in one target texture, the picture. A record is started,
 * filled through begin() and the drawing calls, then handed to draw() or skip(); both end in
 * finish(), which swaps it into place as the previous frame. draw() compares the record with that
 * frame and with the picture, remakes the picture when worthwhile, copies it to the output and
 * runs commands again only where the two differ. When that would cost too much, it replays the
 * whole frame.
 */
#include "platform/drawing/frame_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::software {

namespace {
// An object drawn the same way for this many frames is kept in the picture the next time it is made.
constexpr int stable_frames = 20;
// The picture is made again at most this often (frames), unless much of it no longer holds; twice as
// seldom each time a picture made served no frame (everything moves too much), up to the longest.
constexpr long long rebuild_every = 30;
// With rebuild_every at 30 the wait between rebuilds can grow 30, 60, 120, 240, 480 and stays
// there until a picture serves a frame or stops being valid.
constexpr long long rebuild_longest = 480;
// More than this share of the output to draw again, and the frame is drawn whole instead.
constexpr double most_redrawn = 0.85;
// More than this share of the output where the picture is out of date, and it is made again at once.
constexpr double most_stale = 0.25;
// Above this count merge() is not even tried, since it compares the places pair by pair and starts
// over after each change.
constexpr std::size_t most_places = 192;
// Opaque copies at least this share of the output hide what is drawn under them, which is then not drawn.
constexpr long long hiding_share = 32; // 1/32
// Each cover can split a piece into four, so the count is kept small to bound the number of draws
// made from one command.
constexpr std::size_t most_hiding = 4;

// One side is widened before the multiplication, so the product is computed in 64 bits.
long long area(const SDL_Rect& r)
{
    return static_cast<long long>(r.w) * r.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b)
{
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

bool same_rect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Places that overlap much become one, so that few pixels are drawn again twice; the others stay apart
// (a pixel in two places is drawn again twice, to the same result).
void merge(std::vector<SDL_Rect>& places)
{
    // A place that has grown may now reach one already compared with it, so the passes go on until
    // one changes nothing. Each union removes a place, so this ends.
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < places.size(); ++i)
            for (std::size_t j = i + 1; j < places.size();) {
                const SDL_Rect u = unite(places[i], places[j]);
                // Joined when the union costs no more pixels than the two apart. Two 10x10 squares
                // side by side give 200 against 200 and join; with a gap of one pixel the union is
                // 21x10 = 210, and they stay apart.
                if (area(u) <= area(places[i]) + area(places[j])) {
                    places[i] = u;
                    places.erase(places.begin() + static_cast<long>(j));
                    again = true;
                } else {
                    ++j;
                }
            }
    }
}
// `from` without `hole`: up to four pieces, added to `out`.
void subtract(const SDL_Rect& from, const SDL_Rect& hole, std::vector<SDL_Rect>& out)
{
    SDL_Rect in;
    if (!SDL_IntersectRect(&from, &hole, &in)) {
        out.push_back(from);
        return;
    }
    // The upper and lower pieces take the full width and the side pieces only the hole's rows, so
    // no two pieces overlap. From 10x10 at the origin, a 4x5 hole at (2,3) leaves 10x3, 10x2, 2x5
    // and 4x5: 80 pixels, which is 100 less the hole's 20.
    const int bottom = from.y + from.h, right = from.x + from.w;
    if (in.y > from.y)
        out.push_back({from.x, from.y, from.w, in.y - from.y});
    if (in.y + in.h < bottom)
        out.push_back({from.x, in.y + in.h, from.w, bottom - in.y - in.h});
    if (in.x > from.x)
        out.push_back({from.x, in.y, in.x - from.x, in.h});
    if (in.x + in.w < right)
        out.push_back({in.x + in.w, in.y, right - in.x - in.w, in.h});
}
// The parts of a width x height output outside every place, as bands of rectangles.
std::vector<SDL_Rect> outside(const std::vector<SDL_Rect>& places, int width, int height)
{
    // The edges of all places cut the output into bands in which a place covers either the full
    // height or nothing, so each band needs only a sweep along x. For a 100x100 output and a 10x40
    // place at (20,30), the bands start at 0, 30 and 70 and give four rectangles.
    std::vector<int> edges{0, height};
    for (const auto& r : places) {
        edges.push_back(std::clamp(r.y, 0, height));
        edges.push_back(std::clamp(r.y + r.h, 0, height));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<SDL_Rect> gaps, open, next; // open: gaps of the band above, which may grow down
    std::vector<std::pair<int, int>> covered;
    for (std::size_t b = 0; b + 1 < edges.size(); ++b) {
        const int y0 = edges[b], y1 = edges[b + 1];
        covered.clear();
        for (const auto& r : places)
            if (r.y < y1 && r.y + r.h > y0)
                covered.push_back({std::max(r.x, 0), std::min(r.x + r.w, width)});
        std::sort(covered.begin(), covered.end());
        next.clear();
        auto gap = [&](int x0, int x1) {
            if (x1 <= x0)
                return;
            // A gap with the same left edge and width as one in the band above extends it, which
            // means fewer copies. The old entry gets width 0 so that it is not also written to the
            // finished gaps below.
            auto above = std::find_if(open.begin(), open.end(), [&](const SDL_Rect& g) { return g.x == x0 && g.w == x1 - x0; });
            if (above != open.end()) {
                next.push_back({x0, above->y, x1 - x0, above->h + y1 - y0});
                above->w = 0;
            } else {
                next.push_back({x0, y0, x1 - x0, y1 - y0});
            }
        };
        int x = 0;
        for (const auto& [a, e] : covered) {
            gap(x, a);
            // The larger end wins because a place may lie wholly inside one that began further
            // left; taking the later end alone would reopen covered pixels.
            x = std::max(x, e);
        }
        gap(x, width);
        for (const auto& g : open)
            if (g.w > 0)
                gaps.push_back(g);
        open.swap(next);
    }
    // Gaps that reach the last band have no band below to close them, so they are added here.
    gaps.insert(gaps.end(), open.begin(), open.end());
    return gaps;
}
} // namespace

// Must come before anything is recorded: the size given here is what clipped() cuts the bounds of
// later commands to.
void FrameRecord::start(int width, int height)
{
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    items_.clear();
    width_ = width;
    height_ = height;
}

void FrameRecord::begin(const void* object)
{
    // An object that drew nothing is replaced by the next one, so only the last item of a record
    // can be empty.
    if (!items_.empty() && items_.back().count == 0) {
        items_.back() = Item{object, static_cast<std::uint32_t>(commands_.size()), 0, {}, 0, false};
        return;
    }
    items_.push_back(Item{object, static_cast<std::uint32_t>(commands_.size()), 0, {}, 0, false});
}

// Narrows `bounds` to the visible part and returns true, or returns false and leaves it alone when
// nothing is visible. Such commands are not recorded, so moving about outside the output does not
// count as a change.
bool FrameRecord::clipped(SDL_Rect& bounds, const std::optional<SDL_Rect>& clip) const
{
    const SDL_Rect output{0, 0, width_, height_};
    SDL_Rect within;
    if (!SDL_IntersectRect(&bounds, &output, &within))
        return false;
    if (clip && !SDL_IntersectRect(&within, &*clip, &within))
        return false;
    bounds = within;
    return true;
}

void FrameRecord::add(Command c)
{
    // Commands issued before any begin() still need an item, so they are gathered under a null
    // object. An item's commands always lie next to each other in commands_, which is why a first
    // index and a count are enough.
    if (items_.empty())
        begin(nullptr);
    Item& item = items_.back();
    item.bounds = item.count == 0 ? c.bounds : unite(item.bounds, c.bounds);
    ++item.count;
    commands_.push_back(c);
}

void FrameRecord::copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst, SDL_BlendMode blend, SDL_Color mod,
                       const std::optional<SDL_Rect>& clip)
{
    Command c;
    c.kind = Command::Kind::Copy;
    c.texture = texture;
    c.blend = blend;
    c.mod = mod;
    c.has_src = src != nullptr;
    if (src)
        c.src = *src;
    c.dst = dst;
    c.has_clip = clip.has_value();
    if (clip)
        c.clip = *clip;
    // Only the bounds are cut to the visible part. The destination stays whole, because cutting it
    // would change how the source is scaled on replay.
    c.bounds = dst;
    if (clipped(c.bounds, clip))
        add(c);
}

void FrameRecord::geometry(SDL_Texture* texture, SDL_BlendMode blend, SDL_Color mod, const SDL_Vertex* vertices,
                           int vertex_count, const int* indices, int index_count, const std::optional<SDL_Rect>& clip)
{
    if (vertex_count <= 0)
        return;
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (int i = 1; i < vertex_count; ++i) {
        x0 = std::min(x0, vertices[i].position.x);
        x1 = std::max(x1, vertices[i].position.x);
        y0 = std::min(y0, vertices[i].position.y);
        y1 = std::max(y1, vertices[i].position.y);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return;
    // A pixel beyond the vertices' box on every side: the filler's own rounding stays inside it.
    const double far = 1 << 20;
    // Clamped before the cast, since converting a double outside the range of int is undefined.
    // Vertices from x = 10.4 to 20.2 give left 9 and right 22, so a box 13 wide.
    const int left = static_cast<int>(std::clamp(std::floor(x0) - 1.0, -far, far));
    const int top = static_cast<int>(std::clamp(std::floor(y0) - 1.0, -far, far));
    const int right = static_cast<int>(std::clamp(std::ceil(x1) + 1.0, -far, far));
    const int bottom = static_cast<int>(std::clamp(std::ceil(y1) + 1.0, -far, far));
    Command c;
    c.kind = Command::Kind::Geometry;
    c.texture = texture;
    c.blend = blend;
    c.mod = mod;
    c.has_clip = clip.has_value();
    if (clip)
        c.clip = *clip;
    c.bounds = SDL_Rect{left, top, right - left, bottom - top};
    if (!clipped(c.bounds, clip))
        return;
    // A textured quad whose four corners all sit on its box's edges is marked to be drawn only in
    // one go. run() does not split it around covers, and rebuild() and draw() fall back to drawing
    // everything when a place would cut it. The exact float comparison works because the box was
    // taken from these same values.
    if (texture && vertex_count == 4) {
        int xs = 0, ys = 0; // corners off the box's edges
        for (int i = 0; i < 4; ++i) {
            xs += vertices[i].position.x != x0 && vertices[i].position.x != x1;
            ys += vertices[i].position.y != y0 && vertices[i].position.y != y1;
        }
        c.whole_only = xs == 0 && ys == 0;
    }
    // Positions in the shared arrays are stored, not pointers, because the arrays may move as they
    // grow.
    c.first_vertex = static_cast<std::uint32_t>(vertices_.size());
    c.vertex_count = static_cast<std::uint32_t>(vertex_count);
    c.first_index = static_cast<std::uint32_t>(indices_.size());
    c.index_count = static_cast<std::uint32_t>(std::max(index_count, 0));
    vertices_.insert(vertices_.end(), vertices, vertices + vertex_count);
    if (index_count > 0)
        indices_.insert(indices_.end(), indices, indices + index_count);
    add(c);
}

void FrameRecord::clear()
{
    const void* drawing = nullptr;
    // An object that has begun but drawn nothing is set aside and begun again after the clear. The
    // clear thus gets an item of its own, and what the object draws next does not become part of
    // the base.
    const bool open = !items_.empty() && items_.back().count == 0;
    if (open) {
        drawing = items_.back().object;
        items_.pop_back();
    }
    begin(nullptr);
    Command c;
    c.kind = Command::Kind::Clear;
    c.bounds = SDL_Rect{0, 0, width_, height_};
    add(c);
    items_.back().base = true;
    if (open)
        begin(drawing);
}

// Marks the item now being recorded as the ground under everything. rebuild() makes no picture
// unless the first item of the frame carries this mark.
void FrameRecord::mark_base()
{
    if (!items_.empty())
        items_.back().base = true;
}

bool FrameRecord::same(std::size_t mine, const FrameRecord& other, std::size_t theirs) const
{
    const Item& a = items_[mine];
    const Item& b = other.items_[theirs];
    // The cheap tests come first and reject most changes before any command is read. Item
    // positions are left out, since the same drawing can start elsewhere in another record.
    if (a.object != b.object || a.count != b.count || a.base != b.base || !same_rect(a.bounds, b.bounds))
        return false;
    for (std::uint32_t k = 0; k < a.count; ++k) {
        const Command& x = commands_[a.first + k];
        const Command& y = other.commands_[b.first + k];
        // Textures are compared by address, so new pixels in the same texture look unchanged here;
        // forget() is what makes the picture invalid for such a texture. The counts must match
        // before the vertex and index loops below, which read both records up to the count of the
        // first.
        if (x.kind != y.kind || x.texture != y.texture || x.blend != y.blend || x.has_src != y.has_src ||
            x.has_clip != y.has_clip || std::memcmp(&x.mod, &y.mod, sizeof x.mod) != 0 || !same_rect(x.dst, y.dst) ||
            (x.has_src && !same_rect(x.src, y.src)) || (x.has_clip && !same_rect(x.clip, y.clip)) ||
            x.vertex_count != y.vertex_count || x.index_count != y.index_count)
            return false;
        for (std::uint32_t v = 0; v < x.vertex_count; ++v) {
            const SDL_Vertex& p = vertices_[x.first_vertex + v];
            const SDL_Vertex& q = other.vertices_[y.first_vertex + v];
            if (p.position.x != q.position.x || p.position.y != q.position.y || p.tex_coord.x != q.tex_coord.x ||
                p.tex_coord.y != q.tex_coord.y || std::memcmp(&p.color, &q.color, sizeof p.color) != 0)
                return false;
        }
        if (!std::equal(indices_.begin() + x.first_index, indices_.begin() + x.first_index + x.index_count,
                        other.indices_.begin() + y.first_index))
            return false;
    }
    return true;
}

// Copies one item with its mark and its count of unchanged frames, and moves its positions to this
// record's arrays: a command at vertex 40 there starts at 12 here if 12 vertices are already held.
// `from` must be another record, as inserting a vector's own range into itself is not allowed.
void FrameRecord::append(const FrameRecord& from, std::size_t i)
{
    Item item = from.items_[i];
    const std::uint32_t first = item.first;
    item.first = static_cast<std::uint32_t>(commands_.size());
    for (std::uint32_t k = 0; k < item.count; ++k) {
        Command c = from.commands_[first + k];
        if (c.kind == Command::Kind::Geometry) {
            const auto v = from.vertices_.begin() + c.first_vertex;
            const auto x = from.indices_.begin() + c.first_index;
            c.first_vertex = static_cast<std::uint32_t>(vertices_.size());
            c.first_index = static_cast<std::uint32_t>(indices_.size());
            vertices_.insert(vertices_.end(), v, v + c.vertex_count);
            indices_.insert(indices_.end(), x, x + c.index_count);
        }
        commands_.push_back(c);
    }
    items_.push_back(item);
}

// SDL_DestroyRenderer also frees the renderer's textures, so the cache has to be reset or
// destroyed before its renderer.
FrameCache::~FrameCache()
{
    reset();
}

void FrameCache::reset()
{
    // With no known output, the next partial frame copies the picture everywhere outside the
    // places instead of trusting what the output holds.
    shown_ = nullptr;
    if (picture_)
        SDL_DestroyTexture(picture_);
    picture_ = nullptr;
    valid_ = false;
    kept_textures_.clear();
}

// Only textures used in the picture matter. Once invalid, the picture is not used by draw() until
// rebuild() has drawn it anew in full, since an invalid picture cannot be updated in part.
void FrameCache::forget(SDL_Texture* texture)
{
    if (kept_textures_.count(texture))
        valid_ = false;
}

// Skips the SDL call when the clip is already the one wanted. This holds only while nobody else
// changes it, so draw() and each change of render target clear clip_known_ first.
void FrameCache::set_clip(SDL_Renderer* renderer, const SDL_Rect* clip)
{
    if (clip_known_ && (clip == nullptr) == !clip_on_ && (!clip || same_rect(*clip, clip_set_)))
        return;
    SDL_RenderSetClipRect(renderer, clip);
    clip_known_ = true;
    clip_on_ = clip != nullptr;
    if (clip)
        clip_set_ = *clip;
}

void FrameCache::run_command(SDL_Renderer* renderer, const FrameRecord& record, const Command& c, const SDL_Rect* within)
{
    // A place limits a command through the clip alone; its rectangles and vertices are passed on
    // unchanged, so the pixels inside come out as in a full draw.
    SDL_Rect clip = c.clip;
    bool has_clip = c.has_clip;
    if (within) {
        if (!SDL_HasIntersection(&c.bounds, within))
            return;
        if (!has_clip)
            clip = *within;
        else if (!SDL_IntersectRect(&c.clip, within, &clip))
            return;
        has_clip = true;
    }
    set_clip(renderer, has_clip ? &clip : nullptr);
    switch (c.kind) {
    case Command::Kind::Clear:
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        if (within) {
            // A clear ignores the clip: a place is filled instead, with what a clear would leave there.
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(renderer, &clip);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        } else {
            SDL_RenderClear(renderer);
        }
        break;
    case Command::Kind::Copy:
        SDL_SetTextureBlendMode(c.texture, c.blend);
        SDL_SetTextureColorMod(c.texture, c.mod.r, c.mod.g, c.mod.b);
        SDL_SetTextureAlphaMod(c.texture, c.mod.a);
        SDL_RenderCopy(renderer, c.texture, c.has_src ? &c.src : nullptr, &c.dst);
        if (c.blend != SDL_BLENDMODE_BLEND)
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND); // as the drawing code expects to find it
        break;
    case Command::Kind::Geometry:
        if (c.texture) {
            SDL_SetTextureBlendMode(c.texture, c.blend);
            SDL_SetTextureColorMod(c.texture, c.mod.r, c.mod.g, c.mod.b);
            SDL_SetTextureAlphaMod(c.texture, c.mod.a);
        }
        SDL_RenderGeometry(renderer, c.texture, record.vertices_.data() + c.first_vertex, static_cast<int>(c.vertex_count),
                           c.index_count ? record.indices_.data() + c.first_index : nullptr, static_cast<int>(c.index_count));
        break;
    }
}

// Replays items `begin` to `end` - 1 in order, limited to `within` if given, leaving out the parts
// that a later opaque copy will cover.
void FrameCache::run(SDL_Renderer* renderer, const FrameRecord& record, std::size_t begin, std::size_t end, const SDL_Rect* within)
{
    // The biggest opaque copies: what lies under them, drawn before them, cannot be seen.
    struct Hiding {
        SDL_Rect rect;
        std::size_t item;
    };
    std::vector<Hiding> hiding;
    // For 1920x1080 this is 64800 pixels, such as a copy of 360x180. The size is tested before the
    // copy is cut to `within`, so a large cover counts even where only a corner of it lies in the
    // place.
    const long long least = static_cast<long long>(record.width_) * record.height_ / hiding_share;
    for (std::size_t i = begin; i < end; ++i) {
        const auto& it = record.items_[i];
        for (std::uint32_t k = 0; k < it.count; ++k) {
            const Command& c = record.commands_[it.first + k];
            if (c.kind != Command::Kind::Copy || c.blend != SDL_BLENDMODE_NONE || area(c.bounds) < least)
                continue;
            SDL_Rect r = c.bounds;
            if (within && !SDL_IntersectRect(&c.bounds, within, &r))
                continue;
            hiding.push_back({r, i});
        }
    }
    if (hiding.size() > most_hiding) {
        // When there are too many covers, the largest are kept, as they hide the most.
        std::sort(hiding.begin(), hiding.end(), [](const Hiding& a, const Hiding& b) { return area(a.rect) > area(b.rect); });
        hiding.resize(most_hiding);
    }
    std::vector<SDL_Rect> pieces, next;
    for (std::size_t i = begin; i < end; ++i) {
        const auto& it = record.items_[i];
        if (within && !SDL_HasIntersection(&it.bounds, within))
            continue;
        for (std::uint32_t k = 0; k < it.count; ++k) {
            const Command& c = record.commands_[it.first + k];
            SDL_Rect seen = c.bounds;
            if (within && !SDL_IntersectRect(&c.bounds, within, &seen))
                continue;
            bool hidden = false;
            pieces.assign(1, seen);
            for (const auto& h : hiding) {
                // A cover hides only items before its own. Commands of the same item are not cut,
                // because the list does not note which of them came first.
                if (h.item <= i || !SDL_HasIntersection(&seen, &h.rect))
                    continue;
                hidden = true;
                next.clear();
                for (const auto& p : pieces)
                    subtract(p, h.rect, next);
                pieces.swap(next);
            }
            if (!hidden || c.whole_only) {
                run_command(renderer, record, c, within);
                continue;
            }
            // The pieces start from the part inside `within`, so each can serve as the limit by
            // itself. If the covers left none, the command is not run at all.
            for (const auto& p : pieces)
                run_command(renderer, record, c, &p);
        }
    }
}

// Counts for how many frames in a row each object has been drawn the same, starting at 1, so it
// reaches stable_frames on the twentieth equal frame. The position in the frame plays no part. The
// cap keeps the sum from overflowing on a screen that stands still for long.
void FrameCache::count_unchanged()
{
    for (std::size_t i = 0; i < current_.items_.size(); ++i) {
        auto& item = current_.items_[i];
        auto p = previous_index_.find(item.object);
        item.unchanged = p != previous_index_.end() && current_.same(i, previous_, p->second)
                             ? std::min(previous_.items_[p->second].unchanged + 1, 1 << 20)
                             : 1;
    }
}

bool FrameCache::rebuild(SDL_Renderer* renderer, Uint32 format)
{
    const auto& items = current_.items_;
    // Checked before anything is touched, so a picture that still holds stays usable when no new
    // one can be made yet.
    if (items.empty() || !items[0].base || items[0].unchanged < stable_frames)
        return false;
    const int w = current_.width_, h = current_.height_;
    if (!picture_ || picture_w_ != w || picture_h_ != h || picture_format_ != format) {
        reset();
        picture_ = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!picture_)
            return false;
        picture_w_ = w;
        picture_h_ = h;
        picture_format_ = format;
    }
    // The picture as it was, when it is still whole: only where the kept objects differ is it drawn again.
    const bool had = valid_;
    FrameRecord old;
    std::unordered_map<const void*, std::size_t> old_index;
    if (had) {
        old = std::move(kept_);
        old_index = std::move(kept_index_);
    }
    // Stays false until the drawing has succeeded, so that leaving early cannot pass off a
    // half-made picture as whole.
    valid_ = false;
    kept_.start(w, h);
    kept_index_.clear();
    kept_textures_.clear();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].unchanged >= stable_frames) {
            // The index is taken before append(), which puts the item at exactly that position.
            kept_index_[items[i].object] = kept_.items_.size();
            kept_.append(current_, i);
        }
    for (const auto& c : kept_.commands_)
        if (c.texture)
            kept_textures_.insert(c.texture);
    // Where the new picture differs from the old one: the objects kept in only one of them, or drawn
    // otherwise. The objects in both must keep their order, or every overlap between them would have to be
    // drawn again: then, and when most of it differs, the picture is drawn whole.
    std::vector<SDL_Rect> places;
    bool partly = had;
    if (had) {
        std::vector<char> still(old.items_.size(), 0);
        long long after = -1;
        for (std::size_t i = 0; i < kept_.items_.size() && partly; ++i) {
            const auto o = old_index.find(kept_.items_[i].object);
            if (o != old_index.end() && kept_.same(i, old, o->second)) {
                // Objects found in both pictures must have rising old positions. Old order A, B, C
                // and new order A, C, B gives 0, 2, 1: the 1 after the 2 ends the partial update.
                if (static_cast<long long>(o->second) <= after)
                    partly = false;
                after = static_cast<long long>(o->second);
                still[o->second] = 1;
            } else if (kept_.items_[i].count > 0) {
                places.push_back(kept_.items_[i].bounds);
            }
        }
        for (std::size_t j = 0; j < old.items_.size(); ++j)
            if (!still[j] && old.items_[j].count > 0)
                places.push_back(old.items_[j].bounds);
        if (places.size() > most_places) {
            partly = false;
        } else {
            merge(places);
            long long redrawn = 0;
            for (const auto& r : places)
                redrawn += area(r);
            // Half of most_redrawn, so 42.5% of the picture: 204000 pixels at 800x600.
            partly = partly && redrawn <= most_redrawn / 2 * static_cast<double>(w) * h;
        }
        // Something drawn only whole that a place would cut through: the picture is drawn whole.
        for (std::size_t k = 0; k < kept_.commands_.size() && partly; ++k)
            if (kept_.commands_[k].whole_only)
                for (const auto& r : places)
                    if (SDL_HasIntersection(&kept_.commands_[k].bounds, &r)) {
                        partly = false;
                        break;
                    }
    }
    if (SDL_SetRenderTarget(renderer, picture_) != 0)
        return false;
    // The remembered clip belonged to the other target, so the first command has to set it again.
    clip_known_ = false;
    if (partly) {
        for (const auto& r : places)
            run(renderer, kept_, 0, kept_.items_.size(), &r);
    } else {
        run(renderer, kept_, 0, kept_.items_.size(), nullptr);
    }
    SDL_SetRenderTarget(renderer, nullptr);
    clip_known_ = false;
    valid_ = true;
    built_ = frames_;
    return true;
}

void FrameCache::draw(SDL_Renderer* renderer, Uint32 format, const void* output_id)
{
    ++frames_;
    clip_known_ = false;
    stats_ = Stats{};
    count_unchanged();
    const auto& items = current_.items_;
    const long long output = static_cast<long long>(current_.width_) * current_.height_;
    if (valid_ && (picture_w_ != current_.width_ || picture_h_ != current_.height_))
        valid_ = false;

    // Which objects are drawn exactly as the picture holds them, in the same order.
    std::vector<char> kept(items.size(), 0), found(kept_.items_.size(), 0);
    // Walks the frame and accepts an object only if it lies above the last one accepted in the
    // picture too. One that is unchanged but has changed places with another is treated as not
    // kept and drawn again.
    auto match = [&] {
        std::fill(kept.begin(), kept.end(), 0);
        std::fill(found.begin(), found.end(), 0);
        long long after = -1;
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto k = kept_index_.find(items[i].object);
            if (k == kept_index_.end() || static_cast<long long>(k->second) <= after || !current_.same(i, kept_, k->second))
                continue;
            kept[i] = 1;
            found[k->second] = 1;
            after = static_cast<long long>(k->second);
        }
    };
    long long stale = 0;
    bool newly_stable = false;
    // Adds up the area of what the picture holds but this frame does not draw so, and notes
    // whether a stable object is still waiting to get in. Overlaps count twice, so the area is an
    // upper estimate.
    auto weigh = [&] {
        stale = 0;
        newly_stable = false;
        for (std::size_t j = 0; j < found.size(); ++j)
            if (!found[j])
                stale += area(kept_.items_[j].bounds);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (!kept[i] && items[i].unchanged >= stable_frames)
                newly_stable = true;
    };
    if (valid_) {
        match();
        weigh();
    }
    const bool due = frames_ - built_ >= interval_;
    // At 800x600 more than 120000 stale pixels cause a rebuild at once. Otherwise it waits for the
    // interval, and even then needs something to gain: stale parts or an object newly stable.
    if (!valid_ || (items.empty() || !kept[0]) || stale > most_stale * output || (due && (stale > 0 || newly_stable))) {
        const bool was_valid = valid_;
        if (rebuild(renderer, format)) {
            // The wait doubles only when a valid picture was replaced without having served a
            // partial frame; in other cases it returns to 30.
            interval_ = !was_valid || served_ ? rebuild_every : std::min(interval_ * 2, rebuild_longest);
            served_ = false;
            // kept_ now has other items, so both lists get their new sizes before matching again.
            kept.assign(items.size(), 0);
            found.assign(kept_.items_.size(), 0);
            match();
            weigh();
            stats_.rebuilt = true;
        }
    }

    // The places to draw again: where an object changed under something kept, and where the picture
    // holds an object that is no longer drawn so.
    long long last_kept = -1;
    // Objects above the highest kept one can simply be drawn over the picture. Changes below it
    // need a place, where the whole stack is drawn again in order.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (kept[i])
            last_kept = static_cast<long long>(i);
    bool whole = !valid_ || items.empty() || !kept[0];
    std::vector<SDL_Rect> places;
    if (!whole) {
        for (long long i = 0; i < last_kept; ++i)
            if (!kept[i] && items[i].count > 0)
                places.push_back(items[i].bounds);
        for (std::size_t j = 0; j < found.size(); ++j)
            if (!found[j] && kept_.items_[j].count > 0)
                places.push_back(kept_.items_[j].bounds);
        // A place that would cut through something drawn only whole: the frame is drawn whole.
        auto cuts = [&] {
            for (long long i = 0; i <= last_kept; ++i) {
                const auto& it = items[static_cast<std::size_t>(i)];
                for (std::uint32_t k = 0; k < it.count; ++k) {
                    const Command& c = current_.commands_[it.first + k];
                    if (c.whole_only)
                        for (const auto& r : places)
                            if (SDL_HasIntersection(&c.bounds, &r))
                                return true;
                }
            }
            return false;
        };
        if (places.size() > most_places) {
            whole = true;
        } else {
            merge(places);
            long long redrawn = 0;
            for (const auto& r : places)
                redrawn += area(r);
            whole = redrawn > most_redrawn * output || cuts();
            stats_.redrawn = redrawn;
        }
    }
    stats_.whole = whole;
    // Remembered until the next rebuild, where it decides whether the interval doubles.
    served_ = served_ || !whole;
    if (whole) {
        run(renderer, current_, 0, items.size(), nullptr);
        // A whole frame leaves no record of where the output differs from the picture, so the next
        // partial frame must not rely on it.
        shown_ = nullptr;
    } else {
        // The kept picture where the output does not hold it: where the last frame drew over it when the
        // output still holds that frame and the picture is the same, everywhere outside the places
        // otherwise. Then each place from the bottom up (the opaque object under everything fills it
        // first), then what lies above everything kept.
        set_clip(renderer, nullptr);
        // The picture replaces what is on the output; blending it would let the last frame show
        // through wherever it is not opaque.
        SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
        if (shown_ && shown_ == output_id && !stats_.rebuilt) {
            for (const auto& d : differs_)
                SDL_RenderCopy(renderer, picture_, &d, &d);
        } else {
            for (const auto& g : outside(places, current_.width_, current_.height_))
                SDL_RenderCopy(renderer, picture_, &g, &g);
        }
        const auto above = static_cast<std::size_t>(last_kept) + 1;
        for (const auto& r : places)
            run(renderer, current_, 0, above, &r);
        run(renderer, current_, above, items.size(), nullptr);
        // Saved for the next frame: outside these rectangles the output now equals the picture, so
        // copying just them brings the picture back.
        differs_ = places;
        for (std::size_t i = above; i < items.size(); ++i)
            if (items[i].count > 0)
                differs_.push_back(items[i].bounds);
        merge(differs_);
        shown_ = output_id;
    }
    set_clip(renderer, nullptr);
    finish();
}

// After the swap current_ holds the older frame, so it must be started again before recording. If
// an object has several items, the index keeps the last.
void FrameCache::finish()
{
    std::swap(previous_, current_);
    previous_index_.clear();
    for (std::size_t i = 0; i < previous_.items_.size(); ++i)
        previous_index_[previous_.items_[i].object] = i;
}

// Must be asked before draw() or skip(), which swap the records. Items are compared position by
// position, so a change of order alone also counts as a difference.
bool FrameCache::repeats_last() const
{
    if (current_.items_.size() != previous_.items_.size() || current_.width_ != previous_.width_ ||
        current_.height_ != previous_.height_)
        return false;
    for (std::size_t i = 0; i < current_.items_.size(); ++i)
        if (!current_.same(i, previous_, i))
            return false;
    return true;
}

// Ends a frame without drawing. The output and differs_ stay as they were, but the unchanged
// counts and the frame number go on, so objects still become stable and the rebuild interval still
// runs.
void FrameCache::skip()
{
    ++frames_;
    stats_ = Stats{};
    stats_.whole = false;
    count_unchanged();
    finish();
}

} // namespace platform::software
