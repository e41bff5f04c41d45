#pragma once

// SDL_image's types; its functions are reached through image_codec() only.
#include <SDL_image.h>

namespace platform {

// The SDL_image entry points the pictures use. SDL_image, with the decoders under it (libtiff, libwebp,
// libjpeg, LERC, JBIG and libdeflate), is opened the first time a picture is decoded or written rather than
// when the game starts: a headless run that draws nothing (a replay verified) never needs it, and loading
// and relocating those libraries was about a sixth of the dynamic loader's work at every start.
struct ImageCodec {
    decltype(&::IMG_Init) Init = nullptr;
    decltype(&::IMG_Load) Load = nullptr;
    decltype(&::IMG_SaveJPG) SaveJPG = nullptr;
    decltype(&::IMG_SavePNG) SavePNG = nullptr;
};

// SDL_image, opened and started once (PNG and JPEG; thread-safe); null, logged once, when it cannot be:
// then no picture is decoded or written.
const ImageCodec* image_codec();

// IMG_Load through the codec: null (with SDL's error set) when the codec or the file cannot be opened.
SDL_Surface* load_picture(const char* path);

} // namespace platform
