#pragma once

// Whether a menu completes the rifle's cocking sound when it is reached.

#include "support/harness.h"

#include "platform/audio/audio.h"

#include <string>

namespace testing_support {

// Channels playing right after going from scene `desde` to `escena` at sound level `sonido`, with the cocking
// sound's first half already spent and its second half loaded: the scene that completes it plays that half.
inline int canalesalentrar(const std::string& desde, const std::string& escena, double sonido)
{
    Harness h;
    h.state().iniciojuego = false; // no opening shots on the main menu
    h.state().sonidocargar = nullptr;
    h.state().sonidocargarretroceso = h.app().audio().load_sound(*h.app().resource_path("cargarifle_retroceso.mp3"));
    h.state().sonido = sonido;
    h.go_to(desde);
    h.frames(2);
    h.go_to(escena);
    int sonando = 0;
    for (int canal = 1; canal <= platform::Audio::channel_count; ++canal)
        sonando += h.app().audio().is_playing(canal);
    return sonando;
}

} // namespace testing_support
