#pragma once

#include "core/game_state.h"
#include "platform/app/app.h"
#include "platform/storage/config.h"

#include <functional>
#include <string_view>

namespace core {

inline constexpr std::string_view kFicheroBuild = "build.conf";
inline constexpr std::string_view kFicheroPantallas = "pantallas.xml";

// The build's configuration from the resource folder; empty (logged) when it cannot be read.
platform::ConfigValues leerconfiguracion(const platform::Folders& folders);

// Store identifiers and fan pages from the build's configuration.
EnlacesJuego leerenlaces(const platform::ConfigValues& configuracion);

// Google Play Games board identifiers, row by row ("leaderboard." + the board's category).
std::vector<std::string> identificadoresGC(const platform::ConfigValues& configuracion);

// Seeds, migrates and loads settings.xml into estado.settings; sets recieninstalado on a fresh seed.
void cargarsettings(GameState& estado, const platform::Folders& folders, const XmlParser& parser);

// Runs the start-up once, after app.init(): fills the game state, registers the lifecycle events and
// enters the first scene. The app and the state must outlive every frame that follows.
// `entrada`, when given, is run in place of entering the first scene (a direct start, --play).
void arrancar(platform::App& app, GameState& estado, const std::function<void()>& entrada = {});

} // namespace core
