#pragma once

// What every whole-game benchmark sets up: a fresh documents folder, a headless app at seed 1 over the
// generated resources, and the folder removed again once the app is closed.

#include "platform/app.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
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

// The app goes first, so that nothing is still writing into the folder when it is removed.
inline void cerrar(std::unique_ptr<platform::App>& app, const std::filesystem::path& documentos)
{
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(documentos, ec);
}

} // namespace bench_support
