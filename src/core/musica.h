#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"

#include <cstdint>
#include <string>

namespace core {

// The game's music: one fairground theme shared by every menu screen (it runs on across their changes) and
// a loop per family of levels, over the platform's music stream. It follows the sound setting: with sound
// off nothing plays. None of it touches the effects' channels, a score or the game's log.

// The piece behind a scene: the theme for the menus, the family's loop for a level, "" for a scene that
// leaves the music as it is (the loading scene between two rounds, unknown names).
std::string piezadeescena(const std::string& escena);

// The menus' theme at full level (a level's loop cross-fades back to it).
void musicamenus(platform::App& app);
// The level's loop, cross-faded in from whatever plays, at full level.
void musicanivel(platform::App& app, const std::string& escena);
// Lowered under the pause panel and the result window; raised again on resume.
void bajarmusica(platform::App& app);
void subirmusica(platform::App& app);

// Watches every frame: the sound setting, the desktop's music volume, and a menu screen reached from a level,
// which brings back the theme. The volume is read again only when the preferences change, and which piece
// belongs to the scene only when the scene does.
class VigilanteMusica {
public:
    void vigilar(platform::App& app, const GameState& estado);

private:
    std::uint64_t preferencias_ = ~std::uint64_t{0}, escenas_ = ~std::uint64_t{0};
    double volumen_ = 1;
    bool temamenus_ = false; // the scene on screen plays the menus' theme
};

} // namespace core
