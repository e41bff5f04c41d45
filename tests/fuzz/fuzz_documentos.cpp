// The loaders of the stored documents over any bytes: settings.xml through the start-up's checks, a
// screen's score file, the tour in progress, the tour ranking, and the screen catalogue. The first byte
// picks the document, the rest is its content. Each reads, sets aside or re-seeds, and what it read can be
// written back and ranked.
#include "core/settings.h"
#include "core/startup.h"
#include "levels/jugar.h"
#include "platform/storage/files.h"
#include "results/ficheropuntuaciones.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A resource folder of the shipped seeds and catalogue, and an empty documents folder.
struct Carpetas {
    fs::path raiz;
    std::unique_ptr<platform::Folders> folders;

    Carpetas()
    {
        // In memory where the system has it: the stores fsync every write, which a disk makes slow.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tarvexa-fuzz-docs-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        raiz = pattern;
        const fs::path assets = fs::path(TARVEXA_SOURCE_DIR) / "assets";
        fs::create_directories(raiz / "res");
        for (const auto& entry : fs::directory_iterator(assets / "seeds"))
            fs::copy_file(entry.path(), raiz / "res" / entry.path().filename());
        fs::copy_file(assets / "settings.xml", raiz / "res" / "settings.xml");
        fs::copy_file(assets / "pantallas.xml", raiz / "res" / "pantallas.xml");
        folders = std::make_unique<platform::Folders>(raiz / "res", raiz / "docs", raiz / "tmp");
    }
    ~Carpetas()
    {
        std::error_code ec;
        fs::remove_all(raiz, ec);
    }
    fs::path documentos() const { return raiz / "docs"; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Carpetas carpetas;
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::error_code ec;
    fs::remove_all(carpetas.documentos(), ec);
    fs::create_directories(carpetas.documentos());
    const platform::Folders& folders = *carpetas.folders;
    const auto escribir = [&](const char* nombre) { platform::write_file(carpetas.documentos() / nombre, bytes); };

    switch (data[0] % 5) {
    case 0: {
        escribir("settings.xml");
        core::GameState estado;
        core::cargarsettings(estado, folders, core::XmlParser());
        core::guardarsettings(estado.settings, folders);
        break;
    }
    case 1: {
        escribir("puntuacion_bolas.xml");
        const auto leidas = results::leerpuntuaciones(folders, "puntuacion_bolas.xml");
        const int rango = results::rangopuntuacion(leidas, 1234);
        results::escribirpuntuaciones(folders, leidas, rango, results::Operacion::Insertar, 1234, nullptr, {1, 1, 2026});
        break;
    }
    case 2: {
        escribir("tourencurso.xml");
        results::guardartour(folders, results::leertourencurso(folders));
        break;
    }
    case 3: {
        escribir("puntuaciontour.xml");
        const auto ranking = results::leerrankingtour(folders);
        results::textorankingtour(results::contour(ranking, results::tourcompletado(results::TourEnCurso{})));
        break;
    }
    default: {
        try {
            core::GameState estado;
            if (auto catalogo = core::XmlParser::ParseXmlText(bytes))
                estado.infopantallas = std::move(*catalogo);
            levels::buscarpantalla(estado, "Classic Ducks");
            results::textotourencurso(results::tournuevo("1", estado.infopantallas));
        } catch (const core::XmlParseError&) {
        }
        break;
    }
    }
    return 0;
}
