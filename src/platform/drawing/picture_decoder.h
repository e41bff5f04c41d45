#pragma once

// Decodes pictures on worker threads ahead of their first drawing, so that entering a scene does not stall
// a frame on decoding every picture it shows: the renderer asks for a scene's pictures as soon as the scene
// is built and takes each one, waiting only if it is still being decoded, when it first draws it.

#include "platform/drawing/outline.h"
#include "platform/drawing/software_pictures.h"

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The picture in a 32-bit layout SDL's software renderer blits quickly: opaque pictures without an alpha
// channel (so that SDL can copy rather than blend them), decoded RGBA kept as it is. Returns `decoded`
// itself or a new surface (then `decoded` is left to the caller); nullptr on failure.
SDL_Surface* software_surface(SDL_Surface* decoded, Uint32* format);

// The picture of a file, or with `band` that band's outline silhouette of it; nullptr when it cannot be
// decoded (IMG_GetError says why).
SDL_Surface* load_picture(const std::filesystem::path& path, std::optional<outline::Band> band);

struct DecodedPicture {
    SDL_Surface* surface = nullptr; // owned; for the software renderer already in `format`
    Uint32 format = 0;
    std::vector<software::Span> spans;
    SDL_Surface* fitted = nullptr; // owned: scaled to the size it is drawn at, when asked and different
    std::vector<software::Span> fitted_spans;
    bool at_stored_size = false; // asked for at the size it is stored at: drawn from the picture itself

    DecodedPicture() = default;
    DecodedPicture(DecodedPicture&& other) noexcept;
    DecodedPicture& operator=(DecodedPicture&& other) noexcept;
    ~DecodedPicture();
};

struct DecodeRequest {
    std::string name;
    std::filesystem::path path;
    int fit_width = 0, fit_height = 0; // 0: no fitted copy
    std::optional<outline::Band> band;  // an outline silhouette of the file's picture
};

class PictureDecoder {
public:
    explicit PictureDecoder(bool software) : software_(software) {}
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Starts decoding the pictures not already asked for.
    void start(std::vector<DecodeRequest> requests);
    bool pending(const std::string& name) const { return pending_.count(name) != 0; }
    // The decoded picture, waiting for it if needed; nullptr when it was not asked for or did not decode.
    std::unique_ptr<DecodedPicture> take(const std::string& name);
    // The pictures decoded by now (not taken yet) that are drawn from a copy of at least `bytes` bytes:
    // their fitted copy, or the picture itself when it is drawn at the size it is stored at.
    std::vector<std::string> ready_to_draw(std::size_t bytes) const;
    // Forgets (and frees) the pictures asked for that are not in `keep`.
    void drop_except(const std::set<std::string>& keep);

private:
    bool software_;
    // Set when the decoder goes: the workers skip what they have not started.
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    std::map<std::string, std::shared_future<std::shared_ptr<DecodedPicture>>> pending_;
    std::vector<std::future<void>> workers_;
};

} // namespace platform
