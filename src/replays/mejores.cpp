#include "replays/mejores.h"

#include "core/xml.h"
#include "platform/runtime/log.h"
#include "replays/diaria.h"
#include "results/ficheropuntuaciones.h"

#include <map>
#include <set>
#include <system_error>

namespace replays {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCadenaTour = "tourencurso-";
constexpr std::string_view kExtension = ".replay";

bool estour(const std::string& modalidad)
{
    return modalidad.rfind("Tour-", 0) == 0;
}

} // namespace

MejoresRepeticiones::MejoresRepeticiones(const platform::Folders& folders, Repeticion cabecera)
    : folders_(folders), cabecera_(std::move(cabecera))
{
    cabecera_.rondas.clear();
}

fs::path MejoresRepeticiones::ruta(std::string_view fichero) const
{
    return results::rutarepeticion(folders_, fichero);
}

bool MejoresRepeticiones::escribir(const std::string& fichero, const std::vector<Ronda>& rondas) const
{
    Repeticion r = cabecera_;
    r.rondas = rondas;
    const fs::path destino = ruta(fichero);
    std::error_code ec;
    fs::create_directories(destino.parent_path(), ec);
    return platform::replace_file_atomically(destino, destino.string() + ".tmp", escribirrepeticion(r));
}

void MejoresRepeticiones::conciliar()
{
    results::IndiceRepeticiones indice = results::leerindicerepeticiones(folders_);
    std::map<std::string, results::Puntuaciones> rankings;
    std::set<std::string> tours;
    bool tourleido = false;
    std::vector<results::EnlaceRepeticion> quedan;
    for (const auto& e : indice.enlaces) {
        bool vale = false;
        if (e.ranking == results::kRankingTour) {
            if (!tourleido)
                for (const auto& t : results::leerrankingtour(folders_).tours)
                    tours.insert(t.id);
            tourleido = true;
            vale = tours.count(e.valor) > 0;
        } else {
            auto it = rankings.find(e.ranking);
            if (it == rankings.end())
                it = rankings.emplace(e.ranking, results::rankingguardado(folders_, e.ranking)).first;
            vale = results::enlacevalido(e, it->second);
        }
        if (vale) {
            quedan.push_back(e);
        } else {
            std::error_code ec;
            fs::remove(ruta(e.fichero), ec);
            platform::log_line("Repeticion retirada: " + e.fichero);
        }
    }
    if (quedan.size() != indice.enlaces.size()) {
        indice.enlaces = std::move(quedan);
        results::guardarindicerepeticiones(folders_, indice);
    }
    retirarhuerfanas(indice);
}

void MejoresRepeticiones::retirarhuerfanas(const results::IndiceRepeticiones& indice) const
{
    const fs::path carpeta = folders_.root(platform::Folder::Documents) / kCarpetaRepeticiones;
    std::error_code ec;
    if (!fs::is_directory(carpeta, ec))
        return;
    std::set<std::string> enlazadas;
    for (const auto& e : indice.enlaces)
        enlazadas.insert(e.fichero);
    enlazadas.insert(fs::path(kRepeticionDiaria).filename().string());
    std::optional<std::string> cadena; // the running tour's chain, read only when a chain is there
    bool huerfanas = false;
    for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nombre = it->path().filename().string();
        if (nombre.size() <= kExtension.size() || nombre.compare(nombre.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
            continue;
        if (enlazadas.count(nombre) > 0 || !it->is_regular_file(ec))
            continue;
        if (nombre.rfind(kCadenaTour, 0) == 0) {
            if (!cadena)
                cadena = core::ficherovacio(folders_, results::kTourEnCurso, platform::Folder::Documents)
                             ? std::string()
                             : std::string(kCadenaTour) + results::leertourencurso(folders_).id + std::string(kExtension);
            if (nombre == *cadena)
                continue;
        }
        std::error_code borrado;
        if (fs::remove(it->path(), borrado)) {
            platform::log_line("Removed " + std::string(kCarpetaRepeticiones) + "/" + nombre +
                               ", a replay no ranking row names");
            huerfanas = true;
        }
    }
    if (huerfanas)
        platform::flush_stored_files();
}

std::string MejoresRepeticiones::guardar(const Ronda& ronda, const core::PuntuacionGuardada& donde)
{
    if (ronda.fichero.empty() || donde.ranking.empty())
        return std::string();
    if (ronda.fichero == kRankingDiario) {
        guardarmejordiaria(folders_, cabecera_, ronda, donde.rango);
        return std::string();
    }
    if (estour(ronda.modalidad))
        return rondatour(ronda, donde);
    if (donde.ranking != ronda.fichero || donde.propuesto.empty() || donde.rango < 1 ||
        donde.rango > results::kMaximoRanking)
        return std::string();
    return escribir(donde.propuesto, {ronda}) ? donde.propuesto : std::string();
}

std::string MejoresRepeticiones::rondatour(const Ronda& ronda, const core::PuntuacionGuardada& donde)
{
    const results::TourEnCurso tour = results::leertourencurso(folders_);
    const std::size_t jugadas = donde.ronda;
    const std::string cadena = std::string(kCadenaTour) + donde.tour + std::string(kExtension);
    std::vector<Ronda> rondas;
    if (jugadas > 0)
        if (const auto texto = platform::read_stored_file(ruta(cadena), platform::kMaximoDocumento)) {
            auto leido = leerrepeticion(*texto, cabecera_.version, cabecera_.huella);
            if (auto* r = std::get_if<Repeticion>(&leido))
                rondas = std::move(r->rondas);
        }
    std::error_code ec;
    if (rondas.size() != jugadas || jugadas >= tour.pantallas.size() || tour.pantallas[jugadas].nombre != ronda.pantalla) {
        // A chain broken (a round played before this feature, or a damaged file): this tour has no replay.
        fs::remove(ruta(cadena), ec);
        return std::string();
    }
    rondas.push_back(ronda);
    if (!donde.ultima) {
        escribir(cadena, rondas);
        return std::string();
    }
    // The tour's last round: the whole chain is kept when the tour entered the ranking; the chain goes
    // after, so that a kill between leaves at most a chain that the next start removes.
    std::string kept;
    if (!donde.propuesto.empty() && donde.rango >= 1 && donde.rango <= results::kMaximoRanking &&
        escribir(donde.propuesto, rondas))
        kept = donde.propuesto;
    fs::remove(ruta(cadena), ec);
    return kept;
}

std::optional<fs::path> MejoresRepeticiones::deentrada(std::string_view ranking, int rango)
{
    const results::IndiceRepeticiones indice = results::leerindicerepeticiones(folders_);
    for (const auto& e : indice.enlaces)
        if (e.ranking == ranking && e.fila == rango) {
            if (!results::enlacevalido(e, results::rankingguardado(folders_, e.ranking)) || !fs::exists(ruta(e.fichero)))
                return std::nullopt;
            return ruta(e.fichero);
        }
    return std::nullopt;
}

std::optional<fs::path> MejoresRepeticiones::detour(const std::string& id)
{
    for (const auto& e : results::leerindicerepeticiones(folders_).enlaces)
        if (e.ranking == results::kRankingTour && e.valor == id && fs::exists(ruta(e.fichero)))
            return ruta(e.fichero);
    return std::nullopt;
}

} // namespace replays
