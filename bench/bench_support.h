#pragma once

// What every whole-game benchmark sets up: a fresh documents folder, a headless app at seed 1 over the
// generated resources, and the folder removed again once the app is closed.

#include "core/escena.h"
#include "escenas.h"
#include "core/game_state.h"
#include "core/startup.h"
#include "levels/autoplay.h"
#include "levels/jugar.h"
#include "platform/app/app.h"
#include "results/ficheropuntuaciones.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace bench_support {

// A new empty folder under the system's temporary folder.
inline std::filesystem::path carpetanueva()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvexa-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// Headless, seeded with 1, documents in `documentos`, resources from the build.
inline platform::AppOptions opciones(const std::filesystem::path& documentos)
{
    platform::AppOptions o;
    o.headless = true;
    o.seed = 1;
    o.seed_given = true;
    o.data_dir = documentos;
    o.resources = TARVEXA_RESOURCE_DIR;
    return o;
}

// The app of `o`, initialised; a benchmark that cannot start its app stops there.
inline std::unique_ptr<platform::App> iniciar(const platform::AppOptions& o)
{
    auto app = std::make_unique<platform::App>(o);
    if (!app->init())
        std::abort();
    return app;
}

// Starts the game straight into the screen named `pantalla` (scenes registered), played by the built-in player
// at skill 0.8; it plays for as long as the returned player is kept. A screen not in the catalogue stops the
// benchmark.
inline std::unique_ptr<levels::Autojugador> jugarconautojugador(platform::App& app, core::GameState& estado,
                                                                const std::string& pantalla)
{
    auto jugador = levels::instalarautojugador(app, {0.8, 1});
    core::arrancar(app, estado, [&] {
        if (auto i = levels::buscarpantalla(estado, pantalla))
            levels::jugarpantalla(app, estado, *i);
        else
            std::abort();
    });
    return jugador;
}

// The app goes first, so that nothing is still writing into the folder when it is removed.
inline void cerrar(std::unique_ptr<platform::App>& app, const std::filesystem::path& documentos)
{
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(documentos, ec);
}

// The stored tour ranking with 25 completed tours added, tour t scoring 40000 + 1000 t on every screen.
inline results::RankingTour rankingtourlleno(const platform::Folders& folders, const core::XmlNode& infopantallas)
{
    results::RankingTour ranking = results::leerrankingtour(folders);
    for (int t = 0; t < results::kMaximoRanking; ++t) {
        results::TourEnCurso guardado = results::tournuevo(std::to_string(t + 1), infopantallas);
        long long acumulado = 0;
        for (auto& p : guardado.pantallas) {
            acumulado += 40000 + 1000 * t;
            p.score = std::to_string(40000 + 1000 * t);
            p.scoreacump = std::to_string(acumulado);
        }
        ranking = results::contour(ranking, results::tourcompletado(guardado, {1, 1, 2020}));
    }
    return ranking;
}

// A game started as the player meets it (every scene registered, start-up run) that rests on an empty scene
// "vacia" of its own, for benchmarks that open windows or enter scenes over it.
struct JuegoEnVacio {
    class Vacia : public core::Escena {
    public:
        using core::Escena::Escena;
    };

    std::unique_ptr<platform::App> app;
    core::GameState estado;
    std::optional<tarvexa::Escenas> escenas;
    std::filesystem::path documentos;

    JuegoEnVacio()
    {
        documentos = carpetanueva();
        app = iniciar(opciones(documentos));
        escenas.emplace(*app, estado);
        app->scenes().register_scene("vacia", [this] { return std::make_unique<Vacia>(*app, estado); });
        core::arrancar(*app, estado, [this] { app->scenes().go_to("vacia", {platform::Effect::None, 0}); });
        for (int i = 0; i < 10; ++i)
            app->step();
        if (app->scenes().current_name() != "vacia")
            std::abort();
    }
    ~JuegoEnVacio() { cerrar(app, documentos); }
    JuegoEnVacio(const JuegoEnVacio&) = delete;
    JuegoEnVacio& operator=(const JuegoEnVacio&) = delete;
};

} // namespace bench_support
