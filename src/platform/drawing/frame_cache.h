#pragma once

// The software renderer's frame kept from one frame to the next. Most of a level's frame does not move:
// the backdrop, the shelf in front of the balls, the HUD's frame. Each frame's drawing calls are recorded
// per object; what has stayed exactly the same for a while is drawn once into a picture of the whole
// output, and a frame is that picture, copied, with only the places where something changed drawn again
// (every object there, in the scene's order, clipped to the place) and what lies above everything that
// stays drawn as usual. Every pixel comes out as drawing the whole frame would make it.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::software {

// One drawing call of a frame, with the texture state it was made with.
struct Command {
    enum class Kind : unsigned char { Copy, Geometry, Clear };
    Kind kind = Kind::Copy;
    bool has_src = false, has_clip = false;
    // A textured upright rectangle: SDL draws it as a scaled copy, whose sampling moves when it is clipped,
    // so it is never drawn in part.
    bool whole_only = false;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Color mod{255, 255, 255, 255};
    SDL_Texture* texture = nullptr;
    SDL_Rect src{}, dst{}, clip{};
    std::uint32_t first_vertex = 0, vertex_count = 0, first_index = 0, index_count = 0;
    SDL_Rect bounds{}; // the output pixels it can change
};

// The drawing calls of one frame, grouped by the object that made them, in drawing order.
class FrameRecord {
public:
    struct Item {
        const void* object = nullptr; // nullptr: the frame's clear
        std::uint32_t first = 0, count = 0; // its commands
        SDL_Rect bounds{};
        int unchanged = 0;  // frames in a row it has been drawn exactly so, this one included
        bool base = false;  // it hides the whole output: the clear, or an opaque picture over all of it
    };

    void start(int width, int height);
    // The calls that follow are made by `object`.
    void begin(const void* object);
    void copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst, SDL_BlendMode blend, SDL_Color mod,
              const std::optional<SDL_Rect>& clip);
    void geometry(SDL_Texture* texture, SDL_BlendMode blend, SDL_Color mod, const SDL_Vertex* vertices, int vertex_count,
                  const int* indices, int index_count, const std::optional<SDL_Rect>& clip);
    // The whole output cleared to black, before the object that is being drawn.
    void clear();
    // The object being drawn hides the whole output.
    void mark_base();

    const std::vector<Item>& items() const { return items_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    friend class FrameCache;
    bool clipped(SDL_Rect& bounds, const std::optional<SDL_Rect>& clip) const;
    void add(Command c);
    // Whether item `mine` draws exactly what item `theirs` of `other` does.
    bool same(std::size_t mine, const FrameRecord& other, std::size_t theirs) const;
    // Appends item `i` of `from`, with its commands.
    void append(const FrameRecord& from, std::size_t i);

    std::vector<Command> commands_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Item> items_;
    int width_ = 0, height_ = 0;
};

class FrameCache {
public:
    FrameCache() = default;
    ~FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // The record to fill with the next frame's calls.
    FrameRecord& next() { return current_; }
    // Draws the recorded frame into the renderer's output (its target must be the output), whose pixels
    // are in `format`. `output` tells outputs apart: one that changed (a window's surface made again)
    // is not taken to hold the last frame.
    void draw(SDL_Renderer* renderer, Uint32 format, const void* output);
    // Whether the recorded frame makes exactly the calls the last one did, object for object.
    bool repeats_last() const;
    // Ends the recorded frame without drawing it: the caller has put into the output what the last frame
    // drew (see repeats_last).
    void skip();
    // The output no longer holds what the last frame drew into it (the caller changed its pixels).
    void output_changed() { shown_ = nullptr; }
    // `texture` is being destroyed: nothing kept may be drawn from it any more.
    void forget(SDL_Texture* texture);
    // Drops the kept picture (the renderer is going, or the output changed).
    void reset();

    // What the last frame did, for tests and the benchmarks.
    struct Stats {
        bool whole = true;      // drawn whole, the kept picture not used
        bool rebuilt = false;   // the kept picture was made again
        long long redrawn = 0;  // pixels of the places drawn again
    };
    const Stats& last() const { return stats_; }

private:
    // Items [begin, end) of `record`, only within `within` when given; what an opaque copy among them hides
    // is left out.
    void run(SDL_Renderer* renderer, const FrameRecord& record, std::size_t begin, std::size_t end, const SDL_Rect* within);
    void run_command(SDL_Renderer* renderer, const FrameRecord& record, const Command& c, const SDL_Rect* within);
    void set_clip(SDL_Renderer* renderer, const SDL_Rect* clip);
    bool rebuild(SDL_Renderer* renderer, Uint32 format);
    void count_unchanged();
    // The recorded frame becomes the last one.
    void finish();

    FrameRecord current_, previous_, kept_; // kept_: what the picture holds
    std::unordered_map<const void*, std::size_t> kept_index_, previous_index_;
    std::unordered_set<SDL_Texture*> kept_textures_;
    SDL_Texture* picture_ = nullptr;
    int picture_w_ = 0, picture_h_ = 0;
    Uint32 picture_format_ = 0;
    bool valid_ = false;
    long long frames_ = 0, built_ = 0, interval_ = 30;
    bool served_ = false; // the picture has served a frame since it was made
    // The output that holds the last frame drawn from the picture (nullptr: none), and where that frame
    // differs from the picture.
    const void* shown_ = nullptr;
    std::vector<SDL_Rect> differs_;
    SDL_Rect clip_set_{};
    bool clip_known_ = false, clip_on_ = false;
    Stats stats_;
};

} // namespace platform::software
