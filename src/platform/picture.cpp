#include "platform/picture.h"

#include "platform/log.h"

#include <SDL.h>
#include <SDL_image.h>

namespace platform {

// Loads an image, stretches the whole of it to the given size without keeping its proportions, and
// writes it as a JPEG. A failure at any step is logged and returns false, and both surfaces are
// freed on the way out.
bool save_scaled_jpeg(const std::filesystem::path& source, const std::filesystem::path& target, int width, int height,
                      int quality)
{
    SDL_Surface* loaded = IMG_Load(source.c_str());
    if (!loaded) {
        log_line("Cannot read " + source.string() + ": " + IMG_GetError());
        return false;
    }
    // A width or height of zero or less becomes one pixel.
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                         SDL_PIXELFORMAT_RGBA32);
    bool ok = scaled != nullptr;
    if (ok) {
        // Copies pixels as they are; blending would mix transparent ones with the empty target.
        SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE);
        ok = SDL_BlitScaled(loaded, nullptr, scaled, nullptr) == 0;
    }
    if (ok)
        ok = IMG_SaveJPG(scaled, target.c_str(), quality) == 0;
    if (!ok)
        log_line("Cannot write " + target.string() + ": " + std::string(IMG_GetError()));
    if (scaled)
        SDL_FreeSurface(scaled);
    SDL_FreeSurface(loaded);
    return ok;
}

} // namespace platform
