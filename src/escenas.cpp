/*
 * Binds scene names to factories and lends the game state a results module through a plain
 * pointer. Construction sets that pointer before registering anything; destruction takes it back.
 * The level scenes are registered by their own function, the menus and scores here.
 */
#include "escenas.h"

#include "levels/niveles.h"

#include "menus/menu.h"
#include "menus/menu_idioma.h"
#include "menus/menu_info.h"
#include "menus/menu_moregames.h"
#include "menus/menu_play.h"
#include "menus/menu_play_selectscreen.h"
#include "menus/menu_settings.h"
#include "menus/pantalla_transicion.h"

#include "results/pantallapuntuacionsingle.h"
#include "results/scores.h"

#include <memory>

namespace tarvexa {

Escenas::Escenas(platform::App& app, core::GameState& estado)
    : estado_(estado), resultados_(std::make_unique<results::Modulo>())
{
    estado_.eventos.resultados = resultados_.get();
    // Each scene module adds its line here: app.scenes().register_scene(name, factory).
    levels::registrarniveles(app, estado);
    // The factories capture the constructor's reference parameters by reference, which reaches the
    // caller's own objects, so they stay usable after the constructor returns; none captures this
    // object.
    app.scenes().register_scene("menu", [&app, &estado] { return std::make_unique<menus::Menu>(app, estado); });
    app.scenes().register_scene("menu_play", [&app, &estado] { return std::make_unique<menus::MenuPlay>(app, estado); });
    app.scenes().register_scene("menu_play_selectscreen",
                                [&app, &estado] { return std::make_unique<menus::MenuPlaySelectscreen>(app, estado); });
    app.scenes().register_scene("menu_settings",
                                [&app, &estado] { return std::make_unique<menus::MenuSettings>(app, estado); });
    app.scenes().register_scene("menu_idioma", [&app, &estado] { return std::make_unique<menus::MenuIdioma>(app, estado); });
    app.scenes().register_scene("menu_info", [&app, &estado] { return std::make_unique<menus::MenuInfo>(app, estado); });
    app.scenes().register_scene("menu_moregames",
                                [&app, &estado] { return std::make_unique<menus::MenuMoregames>(app, estado); });
    app.scenes().register_scene("pantalla_transicion",
                                [&app, &estado] { return std::make_unique<menus::PantallaTransicion>(app, estado); });
    app.scenes().register_scene("scores", [&app, &estado] { return std::make_unique<results::Scores>(app, estado); });
}

// Defined here, where results::Modulo is a complete type, as the unique_ptr needs to delete it;
// the header only forward-declares it.
Escenas::~Escenas()
{
    // Cleared only if still ours: were a second Escenas built on the same state, destroying the
    // first would leave the second's pointer in place. This body runs before resultados_ is
    // destroyed, so the state is not left pointing at a deleted module.
    if (estado_.eventos.resultados == resultados_.get())
        estado_.eventos.resultados = nullptr;
}

} // namespace tarvexa
