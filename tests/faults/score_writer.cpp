// The score writes of a result window, over and over, for the kill -9 trial (tests/faults/kill_test.sh).
//   score_writer DOCUMENTS RESOURCES write   seeds, then inserts ever higher scores into a screen's score file,
//                                            each followed by as high a tour in the tour ranking, until killed
//   score_writer DOCUMENTS RESOURCES check  prints N, the number of scores written so far, when both files
//                                            are exactly what N (and N or N - 1 tours) writes give; exits 1
//                                            when a file is damaged, missing after a write, or anything else
#include "core/xml.h"
#include "results/ficheropuntuaciones.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace results;

constexpr std::string_view kPantalla = "puntuacion_bolas.xml";
const Fecha kHoy{26, 12, 2026};

// Score k is the k-th write: each one beats the last, so the file after n writes is known.
Puntuaciones tras(const Puntuaciones& semilla, long long n)
{
    Puntuaciones p = semilla;
    for (long long k = 1; k <= n; ++k)
        p = conpuntuacion(p, rangopuntuacion(p, k), k, textofecha(kHoy));
    return p;
}

TourEnCurso tourde(long long k)
{
    TourEnCurso tour;
    tour.pantallas.push_back({"Fixed Balls", "bolas", std::to_string(k), std::to_string(k)});
    return tour;
}

RankingTour rankingtras(const RankingTour& semilla, long long n)
{
    RankingTour r = semilla;
    for (long long k = 1; k <= n; ++k)
        r = contour(r, tourcompletado(tourde(k), kHoy));
    return r;
}

std::optional<std::string> leer(const platform::Folders& folders, std::string_view nombre)
{
    const auto ruta = folders.resolve(platform::Folder::Documents, nombre);
    return ruta ? platform::read_file(*ruta) : std::nullopt;
}

int escribir(const platform::Folders& folders)
{
    core::limpiartemporales(folders); // as the game's start-up does
    // Tells the trial that the writes begin now, however slowly the program started (sanitizers).
    std::cout << "writing" << std::endl;
    // Score n + 1, then its tour; a tour a kill left unwritten comes first, so the two stay one apart at most.
    for (;;) {
        const Puntuaciones actuales = leerpuntuaciones(folders, kPantalla);
        const long long n = core::apuntos(actuales.puntuacionmaxima);
        const long long m = core::apuntos(leerrankingtour(folders).puntuacionmaxima);
        if (m < n)
            insertartour(folders, tourde(m + 1), nullptr, kHoy);
        else
            escribirpuntuaciones(folders, actuales, rangopuntuacion(actuales, n + 1), Operacion::Insertar, n + 1,
                                 nullptr, kHoy);
    }
}

int comprobar(const platform::Folders& folders)
{
    for (const auto& entry : fs::directory_iterator(folders.root(platform::Folder::Documents)))
        if (entry.path().string().find(".damaged") != std::string::npos) {
            std::cerr << "damaged copy: " << entry.path().filename() << '\n';
            return 1;
        }
    const auto puntuaciones = leer(folders, kPantalla);
    const auto ranking = leer(folders, kRankingTour);
    if (!puntuaciones) {
        // Only possible before the first write; the ranking is written after the score file.
        std::cout << 0 << '\n';
        return ranking ? 1 : 0;
    }
    // The number of writes, from the best score: each write's score is its number.
    long long n = -1;
    try {
        const auto raiz = core::XmlParser::ParseXmlText(*puntuaciones);
        const core::XmlNode* pantalla = raiz ? raiz->child_at(1) : nullptr;
        if (pantalla && pantalla->properties.count("puntuacionmaxima"))
            n = core::apuntos(pantalla->properties.at("puntuacionmaxima"));
    } catch (const core::XmlParseError& e) {
        std::cerr << kPantalla << ": " << e.what() << '\n';
    }
    Puntuaciones vacias;
    vacias.fichero = std::string(kPantalla);
    if (n < 0 || textopuntuaciones(tras(vacias, n)) != *puntuaciones) {
        std::cerr << kPantalla << " is neither the seed nor what " << n << " writes give\n";
        return 1;
    }
    // The tour of write n comes after its score: n or n - 1 tours, or none yet after the first score.
    bool entero = !ranking && n <= 1;
    for (const long long m : {n, n - 1})
        if (ranking && m >= 0 && textorankingtour(rankingtras(RankingTour{}, m)) == *ranking)
            entero = true;
    if (!entero) {
        std::cerr << kRankingTour << " is not what " << n << " or " << n - 1 << " tours give\n";
        return 1;
    }
    std::cout << n << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: score_writer DOCUMENTS RESOURCES write|check\n";
        return 2;
    }
    const platform::Folders folders(argv[2], argv[1], fs::path(argv[1]) / "tmp");
    const std::string modo = argv[3];
    if (modo == "write")
        return escribir(folders);
    if (modo == "check")
        return comprobar(folders);
    return 2;
}
