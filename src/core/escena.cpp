/*
 * Keeps a list of the sounds a scene loads so they are released together, and checks the sound
 * setting before playing one.
 */
#include "core/escena.h"

namespace core {

platform::SoundPtr Escena::cargarsonido(const std::string& file)
{
    auto path = app_.folders().resolve(platform::Folder::Resource, file);
    if (!path)
        return nullptr;
    auto sound = app_.audio().load_sound(*path);
    // A failed load stays out of the list, so release() gets no null from here.
    if (sound)
        sonidos_.push_back(sound);
    return sound;
}

int Escena::reproducir(const platform::SoundPtr& sound, const platform::PlayOptions& options)
{
    if (estado_.sonido != 1 || !sound)
        return 0;
    return app_.audio().play(sound, options);
}

void Escena::liberarsonidos()
{
    for (auto& s : sonidos_)
        app_.audio().release(s);
    sonidos_.clear();
}

} // namespace core
