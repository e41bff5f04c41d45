#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"

#include <string_view>

namespace core {

// The leaderboard client: logs the player in to Game Center (plataforma "Apple") or Google Play Games
// ("Android"), loads every board's best into puntuacionesGC, submits records and opens the service's view.

// Installs the client in the game state (eventos.clasificaciones). On Android the first login runs
// when the main menu is first on screen. The app and the state must outlive every later frame.
void instalarclienteGC(platform::App& app, GameState& estado);

// Loads the scores of board `fila` (1 to 11); mode "Todas" then walks on through the later boards one
// request at a time, "Unica" reloads that board alone.
void cargarpuntuacionesGC(platform::App& app, GameState& estado, int fila, std::string_view modo);

// Submits `puntos` as the player's record on board `fila`, then offers the leaderboard in an alert and
// reloads the board. Does nothing unless loggedIntoGC.
void enviarpuntuacionmaximaGC(platform::App& app, GameState& estado, int fila, double puntos);

// Opens the service's leaderboard view: the tour's board on iOS, every board otherwise.
void mostrargamecenter(platform::App& app, GameState& estado);

// Retry delay of the n-th consecutive failure (n from 1), in ms: the next frame, doubling up to 4 s.
double esperareintentoGC(int intento);

} // namespace core
