#include "platform/drawing/picture.h"

#include "platform/drawing/image_codec.h"
#include "platform/runtime/log.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// Writes the picture beside `file` and renames it over it. The reason of a failure, or empty.
std::string write_jpeg(SDL_Surface* pixels, const std::filesystem::path& file, int quality)
{
    std::filesystem::path part = file;
    part += ".part";
    std::string error;
    const ImageCodec* codec = image_codec();
    if (!codec)
        error = "Cannot write " + file.string() + ": SDL_image cannot be opened";
    else if (codec->SaveJPG(pixels, part.c_str(), quality) != 0)
        error = "Cannot write " + file.string() + ": " + IMG_GetError();
    else if (std::rename(part.c_str(), file.c_str()) != 0)
        error = "Cannot write " + file.string() + ": renaming " + part.filename().string() + ": " + std::strerror(errno);
    if (!error.empty())
        std::remove(part.c_str());
    return error;
}

std::vector<std::string> write_capture(SDL_Surface* pixels, const JpegCapture& capture)
{
    std::vector<std::string> errors;
    if (std::string e = write_jpeg(pixels, capture.file, capture.quality); !e.empty())
        errors.push_back(std::move(e));
    if (!capture.copy_file.empty()) {
        // Nearest pixels of the drawn picture, as a scaled blit picks them.
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, capture.copy_width),
                                                             std::max(1, capture.copy_height), 32, pixels->format->format);
        std::string e;
        if (!scaled || SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE) != 0 ||
            SDL_BlitScaled(pixels, nullptr, scaled, nullptr) != 0)
            e = "Cannot write " + capture.copy_file.string() + ": " + SDL_GetError();
        else
            e = write_jpeg(scaled, capture.copy_file, capture.quality);
        if (!e.empty())
            errors.push_back(std::move(e));
        if (scaled)
            SDL_FreeSurface(scaled);
    }
    SDL_FreeSurface(pixels);
    return errors;
}

} // namespace

JpegWriter::~JpegWriter()
{
    for (auto& job : jobs_)
        job.errors.wait();
}

void JpegWriter::write(SDL_Surface* pixels, JpegCapture capture, std::function<void(bool)> written)
{
    std::promise<std::vector<std::string>> failed;
    if (!pixels) {
        failed.set_value({"Cannot capture " + capture.file.string()});
        jobs_.push_back({failed.get_future().share(), std::move(written)});
        return;
    }
#ifdef __EMSCRIPTEN__
    // No worker threads in the browser: the files are written now, and reported at the end of the frame.
    failed.set_value(write_capture(pixels, capture));
    jobs_.push_back({failed.get_future().share(), std::move(written)});
#else
    // After the capture before it, which may be writing the same files.
    std::shared_future<std::vector<std::string>> previous;
    if (!jobs_.empty())
        previous = jobs_.back().errors;
    auto errors = std::async(std::launch::async, [pixels, capture = std::move(capture), previous] {
                      if (previous.valid())
                          previous.wait();
                      auto result = write_capture(pixels, capture);
                      // SDL keeps an error message per thread; a thread SDL did not start has to free its own.
                      SDL_TLSCleanup();
                      return result;
                  }).share();
    jobs_.push_back({std::move(errors), std::move(written)});
#endif
}

void JpegWriter::deliver(bool wait)
{
    while (!jobs_.empty()) {
        Job& job = jobs_.front();
        if (!wait && job.errors.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        const std::vector<std::string> errors = job.errors.get();
        auto written = std::move(job.written);
        jobs_.pop_front();
        for (const auto& e : errors)
            log_line(e);
        if (written)
            written(errors.empty());
    }
}

} // namespace platform
