#include "core/escenas.h"

namespace core {

void registrarescenas(platform::App& app, GameState& estado)
{
    // Each scene module adds its line here: app.scenes().register_scene(name, factory).
    (void)app;
    (void)estado;
}

} // namespace core
