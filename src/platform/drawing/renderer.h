#pragma once

#include "platform/display/display.h"
#include "platform/runtime/geometry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Texture;
struct SDL_Surface;

namespace platform {

// Draws the display list through SDL_Renderer: into the window (accelerated when there is a GPU,
// software otherwise) or into an offscreen surface when headless. Textures are loaded once per file
// and shared; those no scene has drawn for a while are released.
class Renderer {
public:
    using Resolver = std::function<std::optional<std::filesystem::path>(const std::string& name)>;

    // Windowed: draws into `window`, through the GPU or (`software`) SDL's software renderer on the window's
    // surface, which needs no OpenGL context. Headless (window == nullptr): an offscreen surface of the
    // content size.
    Renderer(SDL_Window* window, double content_width, double content_height, Resolver resolve, bool software = false);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool ok() const { return renderer_ != nullptr; }

    // Clears and draws the whole tree, letterboxed into the output; presents when windowed.
    void draw_frame(const DisplayObject& root);
    // draw_frame in two steps, timed apart by the frame log: the drawing, then showing it in the window.
    void render_frame(const DisplayObject& root);
    void present();
    // The software renderer keeps what stays the same from frame to frame in a picture of the output and
    // draws again only where something changed (on by default; off, every frame is drawn whole).
    void reuse_frames(bool on);
    struct FrameReuse {
        bool whole = true;     // the last frame was drawn whole
        bool rebuilt = false;  // the kept picture was made again for it
        long long redrawn = 0; // pixels drawn again over the kept picture
    };
    FrameReuse last_frame() const;
    // A copy of what the last frame left in the output (ARGB8888), for the caller to free.
    SDL_Surface* read_frame();
    // Draws one object (with its on-screen transform) alone into a picture of content size times `scale`,
    // owned by the caller, in the output's pixel layout where it has a 32-bit one (ARGB8888 otherwise).
    SDL_Surface* render_to_surface(const DisplayObject& object, double scale, bool whole_frame);
    // Makes, ahead of a capture at content size times `scale`, what it draws and reads into (kept until
    // the scene goes), so that the capture's frame only draws.
    void prepare_capture(double scale);
    bool save_png(const DisplayObject& root, const std::filesystem::path& file);

    // Bytes of decoded pictures held now (width x height x 4 per texture).
    std::size_t texture_memory() const;
    std::size_t texture_count() const;
    // Frees textures not drawn during the last `frames` frames.
    void release_unused(int frames);
    // Starts decoding, on worker threads, the pictures the visible objects under `root` show (on the
    // output or not yet), and their copies fitted to the sizes they are drawn at; drawing one waits for it
    // if needed. Called when a scene has been built, so that its first frames do not stall on decoding.
    // Headless (only captures draw), just the pictures the tree shows now.
    void preload(const DisplayObject& root);
    // Frees every picture that no object of the tree under `root` shows (after a scene is released).
    void release_unreferenced(const DisplayObject& root);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    SDL_Renderer* renderer_ = nullptr;
};

} // namespace platform
