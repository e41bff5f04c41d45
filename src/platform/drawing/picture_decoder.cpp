/*
 * Pictures are decoded here on worker threads and handed over by name. start() turns requests into
 * a shared batch of jobs and keeps a future for each in pending_; workers claim jobs by a shared
 * counter, run decode() and fulfil the promises. take() waits on a future and moves the picture
 * out, while ready_to_draw() looks without waiting. pending_ and workers_ have no lock, so they
 * belong to the calling thread; workers touch just the batch, the counter and the stop flag.
 */
#include "platform/drawing/picture_decoder.h"

#include "platform/drawing/image_codec.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace platform {

SDL_Surface* software_surface(SDL_Surface* decoded, Uint32* format)
{
    const SDL_PixelFormat* f = decoded->format;
    // Transparency can come from an alpha channel, a colour key or a palette entry: an 8-bit
    // picture with one entry at alpha 0 becomes ARGB, a 24-bit one with no key RGB888.
    const bool alpha = SDL_ISPIXELFORMAT_ALPHA(f->format) || SDL_HasColorKey(decoded) ||
                       (f->palette && f->palette->ncolors > 0 &&
                        std::any_of(f->palette->colors, f->palette->colors + f->palette->ncolors,
                                    [](const SDL_Color& c) { return c.a != 255; }));
    *format = alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    // ARGB is blended onto the output (ARGB or XRGB) by SDL's fast blitter for matching channels; any
    // other order takes its slow generic one on every drawing.
    const bool as_decoded = alpha && !SDL_HasColorKey(decoded) && f->format == SDL_PIXELFORMAT_ARGB8888;
    // A colour key rules this shortcut out, since conversion is what turns keyed pixels into
    // alpha.
    if (as_decoded) {
        *format = f->format;
        return decoded;
    }
    return SDL_ConvertSurfaceFormat(decoded, *format, 0);
}

SDL_Surface* load_picture(const std::filesystem::path& path, std::optional<outline::Band> band)
{
    SDL_Surface* loaded = load_picture(path.c_str());
    if (!loaded || !band)
        return loaded;
    SDL_Surface* grown = outline::silhouette(loaded, outline::reach(loaded->w, loaded->h, *band), outline::color(*band));
    SDL_FreeSurface(loaded);
    return grown;
}

DecodedPicture::DecodedPicture(DecodedPicture&& other) noexcept { *this = std::move(other); }

// Swapping leaves this object's old surfaces in `other`, whose destructor frees them. A pointer
// left out here would stay behind and be freed with the source.
DecodedPicture& DecodedPicture::operator=(DecodedPicture&& other) noexcept
{
    std::swap(surface, other.surface);
    std::swap(format, other.format);
    std::swap(spans, other.spans);
    std::swap(fitted, other.fitted);
    std::swap(fitted_spans, other.fitted_spans);
    std::swap(at_stored_size, other.at_stored_size);
    return *this;
}

// Code that takes a surface over must null the field first, or it is freed twice.
DecodedPicture::~DecodedPicture()
{
    if (surface)
        SDL_FreeSurface(surface);
    if (fitted)
        SDL_FreeSurface(fitted);
}

namespace {

std::shared_ptr<DecodedPicture> decode(const DecodeRequest& request, bool software)
{
    SDL_Surface* loaded = load_picture(request.path, request.band);
    if (!loaded)
        return nullptr; // the renderer tries again when it draws the picture, and says why it failed
    auto picture = std::make_shared<DecodedPicture>();
    if (!software) {
        picture->surface = loaded;
        return picture;
    }
    picture->surface = software_surface(loaded, &picture->format);
    // Also true when conversion failed and gave nullptr, so the loaded surface is freed then too.
    if (picture->surface != loaded)
        SDL_FreeSurface(loaded);
    if (!picture->surface)
        return nullptr;
    picture->spans = software::inked_spans(picture->surface);
    SDL_Surface* s = picture->surface;
    // For a stored 800 x 600 picture, a request of 800 x 600 sets this flag, 400 x 300 makes a
    // fitted copy, and 0 x 0 does neither.
    picture->at_stored_size = request.fit_width == s->w && request.fit_height == s->h;
    if (request.fit_width > 0 && request.fit_height > 0 && (request.fit_width != s->w || request.fit_height != s->h)) {
        // The same bilinear filter the renderer applies when it scales a picture itself.
        picture->fitted = SDL_CreateRGBSurfaceWithFormat(0, request.fit_width, request.fit_height, 32, picture->format);
        if (picture->fitted && SDL_SoftStretchLinear(s, nullptr, picture->fitted, nullptr) == 0) {
            picture->fitted_spans = software::inked_spans(picture->fitted);
        } else if (picture->fitted) {
            // A failed scaling loses just the fitted copy; the picture itself is still returned.
            SDL_FreeSurface(picture->fitted);
            picture->fitted = nullptr;
        }
    }
    return picture;
}

struct Job {
    DecodeRequest request;
    std::promise<std::shared_ptr<DecodedPicture>> done;
};

} // namespace

PictureDecoder::~PictureDecoder()
{
    *stopping_ = true;
    workers_.clear(); // waits for each worker to finish the picture it is decoding
    pending_.clear();
}

void PictureDecoder::start(std::vector<DecodeRequest> requests)
{
#ifdef __EMSCRIPTEN__
    // No worker threads in the browser: each picture is decoded when it is first drawn.
    (void)requests;
    return;
#endif
    std::erase_if(requests, [&](const DecodeRequest& r) { return pending_.count(r.name) != 0; });
    if (requests.empty())
        return;
    // Destroying a future from std::async blocks until its thread ends, so finished ones alone are
    // removed.
    std::erase_if(workers_, [](const std::future<void>& w) { return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    auto jobs = std::make_shared<std::vector<Job>>();
    jobs->reserve(requests.size());
    for (auto& r : requests) {
        jobs->push_back(Job{std::move(r), {}});
        // The name is read from the job because `r` has been moved from.
        pending_.emplace(jobs->back().request.name, jobs->back().done.get_future().share());
    }
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    // At least one worker, even where the core count is reported as 0 (taken as 2, less 1). With
    // 20 jobs on 16 cores: min(20, 15, 8) = 8.
    const std::size_t count = std::min<std::size_t>({jobs->size(), cores - 1, 8});
    for (std::size_t i = 0; i < count; ++i)
        workers_.push_back(std::async(std::launch::async, [jobs, next, software = software_, stopping = stopping_] {
            // The atomic increment gives each index to one worker, so no promise is set twice.
            // After a stop the remaining jobs still get nullptr.
            for (std::size_t j = (*next)++; j < jobs->size(); j = (*next)++)
                (*jobs)[j].done.set_value(*stopping ? nullptr : decode((*jobs)[j].request, software));
            // SDL keeps an error message per thread; a thread SDL did not start has to free its own.
            SDL_TLSCleanup();
        }));
}

std::unique_ptr<DecodedPicture> PictureDecoder::take(const std::string& name)
{
    auto it = pending_.find(name);
    if (it == pending_.end())
        return nullptr;
    std::shared_ptr<DecodedPicture> decoded = it->second.get();
    pending_.erase(it);
    if (!decoded)
        return nullptr;
    // The batch may still hold the shared object while its workers run; moving leaves it empty
    // there.
    return std::make_unique<DecodedPicture>(std::move(*decoded));
}

std::vector<std::string> PictureDecoder::ready_to_draw(std::size_t bytes) const
{
    std::vector<std::string> names;
    for (const auto& [name, future] : pending_) {
        if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            continue;
        const auto& decoded = future.get();
        if (!decoded)
            continue;
        // Without a fitted copy or the stored-size flag there is nothing to measure, so the
        // picture is not listed. A 400 x 300 copy counts 1600 * 300 = 480,000 bytes.
        const SDL_Surface* drawn = decoded->fitted ? decoded->fitted : decoded->at_stored_size ? decoded->surface : nullptr;
        if (drawn && static_cast<std::size_t>(drawn->pitch) * drawn->h >= bytes)
            names.push_back(name);
    }
    return names;
}

void PictureDecoder::drop_except(const std::set<std::string>& keep)
{
    // This cancels nothing: a dropped job not yet started is still decoded, and its result lives
    // until the batch is released.
    std::erase_if(pending_, [&](const auto& entry) { return keep.count(entry.first) == 0; });
}

} // namespace platform
