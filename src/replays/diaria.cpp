/*
 * Turns a UTC date into that day's round, keeps the daily files in step with it and starts it.
 * retodiario works out screen, difficulty and seed from the date and the catalogue size; jugarreto
 * then has prepararreto roll the files over before it sets the game state and changes scene. The
 * history document names the day its ranking belongs to, and comparing that name with the round's
 * date decides whether a new day begins. guardarmejordiaria comes in after a finished round, once
 * its rank is known.
 */
#include "replays/diaria.h"

#include "core/xml.h"
#include "platform/runtime/log.h"
#include "platform/runtime/random.h"
#include "results/ficheropuntuaciones.h"

#include <chrono>
#include <charconv>

namespace replays {

using core::campo;
using core::elemento;
using core::hoja;

// Reads fixed positions, so the length and both hyphens are checked before any digit is touched.
std::optional<Dia> leerdia(std::string_view texto)
{
    if (texto.size() != 10 || texto[4] != '-' || texto[7] != '-')
        return std::nullopt;
    Dia d;
    // The number must fill its whole field: in "2024-1a-05" parsing stops after the "1", short of
    // the field's end, and the text is refused.
    auto numero = [&](std::size_t desde, std::size_t largo, int& v) {
        auto r = std::from_chars(texto.data() + desde, texto.data() + desde + largo, v);
        return r.ec == std::errc{} && r.ptr == texto.data() + desde + largo;
    };
    if (!numero(0, 4, d.anio) || !numero(5, 2, d.mes) || !numero(8, 2, d.dia))
        return std::nullopt;
    // The calendar check catches days that parse but do not exist: 2023-02-29 fails, 2024-02-29
    // passes.
    const std::chrono::year_month_day fecha{std::chrono::year(d.anio), std::chrono::month(static_cast<unsigned>(d.mes)),
                                            std::chrono::day(static_cast<unsigned>(d.dia))};
    if (!fecha.ok() || d.anio < 2000)
        return std::nullopt;
    return d;
}

// Pads with zeros, so {2024, 3, 5} gives "2024-03-05", the form leerdia reads. retodiario digests
// this text and prepararreto compares it, so another format would change the round of every date.
std::string textodia(const Dia& d)
{
    char texto[16];
    std::snprintf(texto, sizeof texto, "%04d-%02d-%02d", d.anio, d.mes, d.dia);
    return texto;
}

// Flooring the system clock to whole days makes the date turn at midnight UTC, whatever the local
// time zone.
Dia hoyutc()
{
    const auto hoy = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day fecha{hoy};
    return {static_cast<int>(fecha.year()), static_cast<int>(static_cast<unsigned>(fecha.month())),
            static_cast<int>(static_cast<unsigned>(fecha.day()))};
}

// The digest of a fixed prefix plus the date starts x, and screen, difficulty and seed are taken
// from it in that order. The prefix is part of the result, and so is `pantallas`: a catalogue of
// another size can give the same date another screen.
RetoDiario retodiario(const Dia& dia, std::size_t pantallas)
{
    std::uint64_t x = resumen("tarvexa daily " + textodia(dia));
    RetoDiario reto;
    reto.dia = dia;
    // The remainder is moved up by one for the 1-based catalogue: with 12 screens, a draw of 25
    // gives 1 + 25 % 12 = 2. An empty catalogue gives 1 and avoids dividing by zero.
    reto.indice = pantallas > 0 ? 1 + static_cast<std::size_t>(platform::splitmix64(x) % pantallas) : 1;
    reto.dificultad = static_cast<double>(1 + platform::splitmix64(x) % 3);
    reto.semilla = platform::splitmix64(x);
    return reto;
}

// A document that can't be loaded gives an empty history, whose blank day prepararreto takes as no
// earlier daily round. Fields are read by position, in the order textohistorial writes them.
HistorialDiario leerhistorial(const platform::Folders& folders)
{
    HistorialDiario h;
    const auto raiz = core::cargardocumento(folders, kHistorialDiario);
    if (!raiz)
        return h;
    h.dia = campo(*raiz, 1);
    h.pantalla = campo(*raiz, 2);
    h.dificultad = campo(*raiz, 3);
    if (const auto* mejores = raiz->child_at(4))
        for (const auto& m : mejores->child)
            if (h.mejores.size() < kDiasHistorial)
                h.mejores.push_back({campo(m, 1), campo(m, 2), campo(m, 3), campo(m, 4)});
    return h;
}

std::string textohistorial(const HistorialDiario& h)
{
    core::XmlNode raiz;
    raiz.name = "retosdiarios";
    raiz.child = {hoja("dia", h.dia), hoja("pantalla", h.pantalla), hoja("dificultad", h.dificultad)};
    core::XmlNode mejores = elemento("mejores", {});
    for (const auto& m : h.mejores)
        mejores.child.push_back(elemento("mejor", {hoja("dia", m.dia), hoja("pantalla", m.pantalla),
                                                   hoja("dificultad", m.dificultad), hoja("puntos", m.puntos)}));
    raiz.child.push_back(std::move(mejores));
    return core::escribirdocumento(raiz);
}

// With today's ranking already present nothing is written, so a second round on the same day keeps
// the earlier scores.
void prepararreto(const platform::Folders& folders, const RetoDiario& reto, const core::XmlNode& infopantallas)
{
    HistorialDiario h = leerhistorial(folders);
    const std::string dia = textodia(reto.dia);
    const bool ranking = !core::ficherovacio(folders, kRankingDiario, platform::Folder::Documents);
    if (h.dia == dia && ranking)
        return;
    // h.dia is the last day that was prepared, not necessarily yesterday, so its best keeps its
    // true date after days without play. A day whose ranking has no entries adds nothing.
    if (!h.dia.empty() && h.dia != dia && ranking) {
        const results::Puntuaciones dehoy = results::leerpuntuaciones(folders, kRankingDiario);
        if (!dehoy.entradas.empty()) {
            h.mejores.insert(h.mejores.begin(), {h.dia, h.pantalla, h.dificultad, dehoy.entradas.front().valor});
            if (h.mejores.size() > kDiasHistorial)
                h.mejores.resize(kDiasHistorial);
        }
    }
    // The old best must be in `h` by now, because the ranking it was read from is replaced by an
    // empty one here. Removing a replay that doesn't exist is no error.
    if (h.dia != dia || !ranking) {
        results::Puntuaciones vacias;
        vacias.fichero = std::string(kRankingDiario);
        core::reemplazarfichero(folders, kRankingDiario, "retodiariotmp.xml", results::textopuntuaciones(vacias));
        std::error_code ec;
        std::filesystem::remove(folders.root(platform::Folder::Documents) / kRepeticionDiaria, ec);
    }
    const core::XmlNode* pantalla = infopantallas.child_at(reto.indice);
    h.dia = dia;
    h.pantalla = pantalla ? campo(*pantalla, 1) : std::string();
    h.dificultad = std::to_string(static_cast<int>(reto.dificultad));
    core::reemplazarfichero(folders, kHistorialDiario, "retosdiariostmp.xml", textohistorial(h));
}

// The catalogue entry is looked up first, so an index without a screen leaves both files and game
// state as they were.
void jugarreto(platform::App& app, core::GameState& estado, const RetoDiario& reto)
{
    const core::XmlNode* pantalla = estado.infopantallas.child_at(reto.indice);
    if (!pantalla)
        return;
    prepararreto(app.folders(), reto, estado.infopantallas);
    platform::log_line("Reto diario " + textodia(reto.dia) + ": " + campo(*pantalla, 1) + ", dificultad " +
                       std::to_string(static_cast<int>(reto.dificultad)) + ", semilla " + std::to_string(reto.semilla));
    // When a daily round is already set, the player's own difficulty is carried over from it. It
    // has to be read before estado.diaria is replaced below.
    const double dificultadjugador =
        estado.diaria ? estado.diaria->dificultadjugador : estado.dificultad;
    estado.diaria = core::GameState::RondaDiaria{std::string(kRankingDiario), reto.semilla, reto.dificultad,
                                                 dificultadjugador, textodia(reto.dia)};
    estado.actualizar_modalidad("Single-Seleccionar");
    estado.actualizar_ficheropuntuacion(std::string(kRankingDiario), campo(*pantalla, 1), campo(*pantalla, 2),
                                        std::string_view(campo(*pantalla, 7)));
    app.scenes().go_to(campo(*pantalla, 2), {platform::Effect::Fade, 1000});
}

// Only a first place in the daily ranking replaces the stored replay. The file holds this single
// round under the version and huella of `cabecera`.
void guardarmejordiaria(const platform::Folders& folders, const Repeticion& cabecera, const Ronda& ronda, int rango)
{
    if (ronda.fichero != kRankingDiario || rango != 1)
        return;
    Repeticion r{cabecera.version, cabecera.huella, {ronda}};
    const auto ruta = folders.root(platform::Folder::Documents) / kRepeticionDiaria;
    std::error_code ec;
    std::filesystem::create_directories(ruta.parent_path(), ec);
    if (platform::replace_file_atomically(ruta, ruta.string() + ".tmp", escribirrepeticion(r)))
        platform::log_line("Reto diario: mejor repeticion guardada");
}

} // namespace replays
