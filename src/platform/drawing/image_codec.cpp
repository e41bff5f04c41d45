#include "platform/drawing/image_codec.h"

#ifndef __EMSCRIPTEN__
#include "platform/runtime/shared_library.h"
#endif

namespace platform {

namespace {

#ifndef __EMSCRIPTEN__
// The soname the game is built against (Debian's libsdl2-image-2.0-0).
constexpr const char* kImageLibrary = "libSDL2_image-2.0.so.0";
#endif

// Fills every entry, from the library opened at `library` or, in the browser build (SDL_image linked in,
// no dynamic loading), from the linked functions. The native build must not name the functions themselves,
// or the linker would bring the library back in.
#ifdef __EMSCRIPTEN__
void bind_all(ImageCodec& c)
{
#define TARVEXA_IMAGE_BIND(name) c.name = &::IMG_##name
#else
void bind_all(ImageCodec& c, SharedLibrary& library)
{
#define TARVEXA_IMAGE_BIND(name) library.bind(c.name, "IMG_" #name)
#endif
    TARVEXA_IMAGE_BIND(Init);
    TARVEXA_IMAGE_BIND(Load);
    TARVEXA_IMAGE_BIND(SaveJPG);
    TARVEXA_IMAGE_BIND(SavePNG);
#undef TARVEXA_IMAGE_BIND
}

} // namespace

const ImageCodec* image_codec()
{
    static const ImageCodec* const opened = []() -> const ImageCodec* {
        static ImageCodec c;
#ifdef __EMSCRIPTEN__
        bind_all(c);
#else
        SharedLibrary library("Pictures", kImageLibrary);
        bind_all(c, library);
        if (!library.complete())
            return nullptr;
#endif
        // The decoders are set up here, once, before any worker thread decodes with them.
        c.Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return &c;
    }();
    return opened;
}

SDL_Surface* load_picture(const char* path)
{
    const ImageCodec* codec = image_codec();
    if (!codec) {
        SDL_SetError("SDL_image cannot be opened");
        return nullptr;
    }
    return codec->Load(path);
}

} // namespace platform
