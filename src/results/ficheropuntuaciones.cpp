/*
 * Reads, changes and writes the XML documents that hold scores: a ranking for each screen, the
 * tour in progress and the ranking of finished tours. A read turns the tree into plain structs and
 * falls back to the seed, then to an empty value. A change builds a new struct beside the old one,
 * and its whole text replaces the file; the replay links follow only once that write has
 * succeeded. Readers pick child elements by place, so the order in which the text functions write
 * them is part of the format.
 */
#include "results/ficheropuntuaciones.h"

#include "platform/runtime/log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

namespace results {

namespace {

using core::XmlNode;
using platform::Folder;

constexpr std::string_view kDeclaracion = "<?xml version='1.0'?>\n";

// A whole number read from a file; text out of any sensible range (a hand-edited "1e300", "nan") is
// clamped so that the conversion stays defined.
long long entero(const std::string& texto)
{
    // Far inside the range of long long, and below 2 to the 53rd, so a double holds each whole
    // number up to it exactly: "1e300" comes out as 1000000000000000.
    constexpr double kLimite = 1e15;
    const double valor = core::anumero(texto);
    // NaN is the one value unequal to itself. It is caught first because clamp lets it through and
    // its conversion to an integer is undefined.
    if (!(valor == valor))
        return 0;
    return static_cast<long long>(std::clamp(valor, -kLimite, kLimite));
}

// A stored rank, kept well inside int so that "one past it" stays defined.
int posicion(const std::string& texto)
{
    return static_cast<int>(std::clamp(entero(texto), -1000000LL, 1000000LL));
}

std::string linea(std::string_view etiqueta, const std::string& valor)
{
    return "<" + std::string(etiqueta) + ">" + valor + "</" + std::string(etiqueta) + ">\n";
}

// Places count from 1. A missing child and an empty one both give "", so callers that must tell
// them apart check the number of children first.
std::string texto(const XmlNode& padre, std::size_t posicion)
{
    const XmlNode* hijo = padre.child_at(posicion);
    return hijo ? hijo->text() : std::string();
}

const std::string* atributo(const XmlNode& nodo, const std::string& nombre)
{
    auto it = nodo.properties.find(nombre);
    return it == nodo.properties.end() ? nullptr : &it->second;
}

// Moves a readable file that breaks its layout out of the way, so that the seed takes its place.
void apartar(const platform::Folders& folders, std::string_view nombre)
{
    core::apartardanado(folders, nombre, "not laid out as expected");
}

// A ranking holds 25 entries: a reader keeps the first 25 the file holds under an element at depth `nivel` - 1
// and only looks at the rest for its nesting, so that a hand-made file of any length reads in bounded memory.
// Each read logs the first row it leaves out.
struct LimiteRanking {
    // The depth of the entries themselves, the root being 0: 2 in a per-screen file, where a
    // screen element stands between, 1 in the tour ranking.
    std::size_t nivel;
    std::string aviso;
    bool avisado = false;

    bool operator()(const XmlNode& padre, std::size_t profundidad)
    {
        // Elements at other depths pass, so a kept entry keeps its fields. The parent's children
        // are those kept so far, so with 25 in it the next one is refused.
        if (profundidad != nivel || padre.child.size() < static_cast<std::size_t>(kMaximoRanking))
            return true;
        if (!avisado)
            platform::log_line(aviso);
        avisado = true;
        return false;
    }
};

// What a reader keeps of a per-screen file: the first screen element of its own name, and 25 entries of it.
core::XmlParser::Conservar conservarpuntuaciones(std::string_view fichero)
{
    LimiteRanking limite{2, std::string(fichero) + " holds more than 25 scores: only the first 25 are read"};
    // The name is copied into the lambda because the caller's view may be gone when the parser
    // calls it. `mutable` lets the limit remember that it has logged.
    return [fichero = std::string(fichero), limite](const XmlNode& padre, std::size_t profundidad,
                                                    const XmlNode& e) mutable {
        if (profundidad == 1) {
            const auto nombre = e.properties.find("nombre");
            // Refused elements do not join the parent, so an empty parent means no screen of this
            // name was kept yet, wherever in the file it stands.
            return padre.child.empty() && nombre != e.properties.end() && nombre->second == fichero;
        }
        return limite(padre, profundidad);
    };
}

// What a reader keeps of the tour ranking: its first 25 tours.
core::XmlParser::Conservar conservartours()
{
    LimiteRanking limite{1, std::string(kRankingTour) + " holds more than 25 tours: only the first 25 are read"};
    return [limite](const XmlNode& padre, std::size_t profundidad, const XmlNode&) mutable {
        return limite(padre, profundidad);
    };
}

// The seeding idiom plus the layout check: a readable file that does not convert is moved aside once
// and the seed is read instead; with no usable seed either, `defecto` stands in. `documento`, when
// given, receives the tree that was converted (an empty one with `defecto`).
template <class T>
T leerconsemilla(const platform::Folders& folders, std::string_view nombre,
                 const std::function<std::optional<T>(const XmlNode&)>& convertir, T defecto,
                 const core::XmlParser::Conservar& conservar = {}, XmlNode* documento = nullptr)
{
    auto leido = core::sembrardocumento(folders, nombre, conservar);
    std::optional<T> convertido = leido.root ? convertir(*leido.root) : std::nullopt;
    // Only a stored file is moved aside: a seed that does not convert would come back the same.
    // With the file gone the second read gets the seed, and as this is done once there is no loop.
    if (!convertido && leido.root && !leido.seeded) {
        apartar(folders, nombre);
        leido = core::sembrardocumento(folders, nombre, conservar);
        convertido = leido.root ? convertir(*leido.root) : std::nullopt;
    }
    if (convertido) {
        if (documento)
            *documento = std::move(*leido.root);
        return std::move(*convertido);
    }
    platform::log_line(std::string(nombre) + " has no usable seed; starting from an empty one");
    if (documento)
        *documento = XmlNode{};
    return defecto;
}

// Gives nothing if no screen has this name, its record is missing or one of its first 25 rows has
// fewer than three children; the reading helper then treats the whole file as broken. A screen
// without rows is a valid, empty ranking.
std::optional<Puntuaciones> puntuacionesdelarbol(const XmlNode& raiz, std::string_view fichero)
{
    for (const auto& pantalla : raiz.child) {
        const std::string* nombre = atributo(pantalla, "nombre");
        if (!nombre || *nombre != fichero)
            continue;
        const std::string* maxima = atributo(pantalla, "puntuacionmaxima");
        if (!maxima)
            return std::nullopt;
        Puntuaciones leidas;
        leidas.fichero = std::string(fichero);
        leidas.puntuacionmaxima = *maxima;
        // A ranking holds 25 entries: rows past them (a hand-edited file, another version's) are not read.
        for (const auto& entrada : pantalla.child) {
            // Tested before the row's layout, so a malformed row 26 does not spoil the 25 before
            // it.
            if (leidas.entradas.size() == static_cast<std::size_t>(kMaximoRanking))
                break;
            if (entrada.child.size() < 3)
                return std::nullopt;
            leidas.entradas.push_back({texto(entrada, 1), texto(entrada, 2), texto(entrada, 3)});
        }
        return leidas;
    }
    return std::nullopt;
}

std::optional<TourEnCurso> tourdelarbol(const XmlNode& raiz)
{
    // Five children, taken by place: id, state, the screens, then the name and `fic_lua` of the
    // next screen. The count also guarantees that child 3, dereferenced below, exists.
    if (raiz.child.size() < 5)
        return std::nullopt;
    TourEnCurso tour;
    tour.id = texto(raiz, 1);
    tour.estado = texto(raiz, 2);
    for (const auto& pantalla : raiz.child_at(3)->child) {
        if (pantalla.child.size() < 4 || texto(pantalla, 1).empty() || texto(pantalla, 2).empty())
            return std::nullopt;
        tour.pantallas.push_back({texto(pantalla, 1), texto(pantalla, 2), texto(pantalla, 3), texto(pantalla, 4)});
    }
    tour.siguiente_nombre = texto(raiz, 4);
    tour.siguiente_fic_lua = texto(raiz, 5);
    // The game always names the next screen; without it Continue would lead nowhere.
    if (tour.siguiente_nombre.empty() || tour.siguiente_fic_lua.empty())
        return std::nullopt;
    return tour;
}

std::optional<RankingTour> rankingdelarbol(const XmlNode& raiz)
{
    const std::string* maxima = atributo(raiz, "puntuacionmaxima");
    if (!maxima)
        return std::nullopt;
    RankingTour ranking;
    ranking.puntuacionmaxima = *maxima;
    for (const auto& tour : raiz.child) {
        if (ranking.tours.size() == static_cast<std::size_t>(kMaximoRanking))
            break;
        if (tour.child.size() < 5)
            return std::nullopt;
        TourGuardado guardado;
        guardado.id = texto(tour, 1);
        for (const auto& pantalla : tour.child_at(2)->child) {
            if (pantalla.child.size() < 3)
                return std::nullopt;
            // The ranking does not store `fic_lua`, so its slot stays empty and places 2 and 3 go
            // to the two scores.
            guardado.pantallas.push_back({texto(pantalla, 1), "", texto(pantalla, 2), texto(pantalla, 3)});
        }
        guardado.scoretotal = texto(tour, 3);
        guardado.ranking = texto(tour, 4);
        guardado.fecha = texto(tour, 5);
        ranking.tours.push_back(std::move(guardado));
    }
    return ranking;
}

// The first `lineas` lines of a file, each with its line feed, read no further than they go; nothing when
// the file cannot be read or ends before them.
std::optional<std::string> primeraslineas(const std::filesystem::path& ruta, int lineas)
{
    std::FILE* f = std::fopen(ruta.c_str(), "rb");
    if (!f)
        return std::nullopt;
    std::string cabecera;
    char trozo[4096];
    std::size_t leidos = 0;
    while (lineas > 0 && (leidos = std::fread(trozo, 1, sizeof trozo, f)) > 0) {
        std::size_t fin = 0;
        // `fin` moves to one past each line feed found, or to the end of the chunk for a line that
        // goes on in the next one. For two lines and a chunk with the lines "a", "b" and "c", it
        // goes to 2, then 4, and just 4 bytes are kept.
        while (lineas > 0 && fin < leidos) {
            const void* salto = std::memchr(trozo + fin, '\n', leidos - fin);
            fin = salto ? static_cast<std::size_t>(static_cast<const char*>(salto) - trozo) + 1 : leidos;
            lineas -= salto ? 1 : 0;
        }
        cabecera.append(trozo, fin);
    }
    const bool fallo = std::ferror(f) != 0;
    std::fclose(f);
    if (fallo || lineas > 0)
        return std::nullopt;
    return cabecera;
}

// The first `lineas` lines of the stored file with `cierre` after them, when they read back as
// `esperado` (the stored head really is on those lines); otherwise nothing.
template <class T>
std::optional<std::string> cabeceraliteral(const platform::Folders& folders, std::string_view nombre, int lineas,
                                           std::string_view cierre,
                                           const std::function<std::optional<T>(const XmlNode&)>& convertir,
                                           const std::function<bool(const T&)>& esperado)
{
    const auto ruta = folders.resolve(Folder::Documents, nombre);
    auto cabecera = ruta ? primeraslineas(*ruta, lineas) : std::nullopt;
    if (!cabecera)
        return std::nullopt;
    std::string resultado = std::move(*cabecera) + std::string(cierre);
    // Parsing is a test here, not a step that must work: a file whose head is laid out on other
    // lines fails it or the comparison, and the caller writes its own text instead.
    try {
        const auto raiz = core::XmlParser::ParseXmlText(resultado);
        const auto leido = raiz ? convertir(*raiz) : std::nullopt;
        if (leido && esperado(*leido))
            return resultado;
    } catch (const core::XmlParseError&) {
    }
    return std::nullopt;
}

} // namespace

Fecha fechalocal()
{
    const std::time_t ahora = std::time(nullptr);
    std::tm local{};
    localtime_r(&ahora, &local);
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

std::string textofecha(const Fecha& fecha)
{
    return std::to_string(fecha.dia) + "/" + std::to_string(fecha.mes) + "/" + std::to_string(fecha.anio);
}

// ---- Per-screen score files

Puntuaciones leerpuntuaciones(const platform::Folders& folders, std::string_view fichero)
{
    // The name is set even in the empty value because escribirpuntuaciones takes the file to write
    // from it.
    Puntuaciones vacias;
    vacias.fichero = std::string(fichero);
    return leerconsemilla<Puntuaciones>(
        folders, fichero, [&](const XmlNode& raiz) { return puntuacionesdelarbol(raiz, fichero); }, vacias,
        conservarpuntuaciones(fichero));
}

// Walks the rows as stored, best first, and returns the rank written in the first one that the
// points equal or beat, so a tie goes ahead of the older score. With 500, 300 and 100 at ranks 1
// to 3, 300 points give 2 and 50 give 4. Below a full ranking the result is 26, which the writers
// take as no entry.
int rangopuntuacion(const Puntuaciones& puntuaciones, long long puntos)
{
    for (const auto& entrada : puntuaciones.entradas)
        if (core::anumero(entrada.valor) <= static_cast<double>(puntos))
            return posicion(entrada.orden);
    if (puntuaciones.entradas.empty())
        return 1;
    return posicion(puntuaciones.entradas.back().orden) + 1;
}

// Works on a copy and puts the new row at `rango`, moving the row that held it and the later ones
// down by one. Adding 300 at rank 2 to 500, 300 and 100 gives 500, 300 (new), 300 and 100 at ranks
// 1 to 4.
Puntuaciones conpuntuacion(const Puntuaciones& cargadas, int rango, long long puntos, const std::string& fecha)
{
    if (rango > kMaximoRanking)
        return cargadas;
    Puntuaciones nuevas;
    nuevas.fichero = cargadas.fichero;
    nuevas.puntuacionmaxima = static_cast<double>(puntos) > core::anumero(cargadas.puntuacionmaxima)
                                  ? std::to_string(puntos)
                                  : cargadas.puntuacionmaxima;
    const EntradaPuntuacion nueva{std::to_string(rango), fecha, std::to_string(puntos)};
    bool colocada = false;
    for (auto entrada : cargadas.entradas) {
        const long long orden = entero(entrada.orden);
        if (!colocada && orden == rango) {
            nuevas.entradas.push_back(nueva);
            colocada = true;
        }
        if (colocada) {
            // The row that held rank 25 would become 26 and is left out, which keeps the ranking
            // at its limit.
            if (orden + 1 > kMaximoRanking)
                continue;
            entrada.orden = std::to_string(orden + 1);
        }
        nuevas.entradas.push_back(std::move(entrada));
    }
    if (!colocada)
        nuevas.entradas.push_back(nueva);
    return nuevas;
}

// The head takes three lines, the declaration, the root and the screen, and reiniciarpuntuaciones
// counts on that number. A row's fields follow the places puntuacionesdelarbol reads: rank, date,
// value.
std::string textopuntuaciones(const Puntuaciones& puntuaciones)
{
    std::string out(kDeclaracion);
    out += "<puntuaciones>\n";
    out += "<pantalla nombre='" + puntuaciones.fichero + "' puntuacionmaxima='" + puntuaciones.puntuacionmaxima +
           "'>\n";
    for (const auto& entrada : puntuaciones.entradas) {
        out += "<puntuacion>\n";
        out += linea("orden", entrada.orden);
        out += linea("fecha", entrada.fecha);
        out += linea("valor", entrada.valor);
        out += "</puntuacion>\n";
    }
    out += "</pantalla>\n";
    out += "</puntuaciones>\n";
    return out;
}

bool escribirpuntuaciones(const platform::Folders& folders, const Puntuaciones& cargadas, int rango,
                          Operacion operacion, long long puntos, core::GameState* enviar, Fecha hoy,
                          const RepeticionFila& repeticion)
{
    const std::string fecha = textofecha(hoy);
    // On a removal `cargadas` is written as it stands, so it must already lack the row.
    // enlazarfilas is given the ranking before the change, so the row is put back at `rango` for
    // that call alone.
    if (operacion == Operacion::Eliminar) {
        const bool escrito = core::reemplazarfichero(folders, cargadas.fichero, textopuntuaciones(cargadas));
        if (escrito)
            enlazarfilas(folders, conpuntuacion(cargadas, rango, puntos, fecha), CambioRanking::Retirada, rango,
                         puntos, fecha, {});
        return escrito;
    }
    // A score below a full ranking leaves the file untouched.
    const bool escrito = rango <= kMaximoRanking &&
                         core::reemplazarfichero(folders, cargadas.fichero,
                                                 textopuntuaciones(conpuntuacion(cargadas, rango, puntos, fecha)));
    // A score that does not enter, or a failed write, still answers the callback if there is one,
    // with rank 26 and an empty text.
    if (escrito)
        enlazarfilas(folders, cargadas, CambioRanking::Insercion, rango, puntos, fecha, repeticion);
    else if (repeticion)
        repeticion(kMaximoRanking + 1, std::string());
    // Does not depend on the write: a score that ranks is offered to the leaderboard even if the
    // file could not be replaced.
    if (enviar && rango <= kMaximoRanking)
        enviarsirecord(*enviar, static_cast<double>(puntos));
    return escrito;
}

// Empties the rows but keeps the record. The file's own first three lines are reused when
// possible, so its head stays byte for byte; otherwise the text is built anew.
bool reiniciarpuntuaciones(const platform::Folders& folders, std::string_view fichero)
{
    const Puntuaciones actuales = leerpuntuaciones(folders, fichero);
    const auto literal = cabeceraliteral<Puntuaciones>(
        folders, fichero, 3, "</pantalla>\n</puntuaciones>\n",
        [&](const XmlNode& raiz) { return puntuacionesdelarbol(raiz, fichero); },
        [&](const Puntuaciones& leidas) {
            return leidas.entradas.empty() && leidas.puntuacionmaxima == actuales.puntuacionmaxima;
        });
    Puntuaciones vacias;
    vacias.fichero = actuales.fichero;
    vacias.puntuacionmaxima = actuales.puntuacionmaxima;
    const bool escrito = core::reemplazarfichero(folders, fichero, literal ? *literal : textopuntuaciones(vacias));
    if (escrito)
        enlazarfilas(folders, actuales, CambioRanking::Vaciado, 0, 0, std::string(), {});
    return escrito;
}

// ---- Tour in progress

TourEnCurso leertourencurso(const platform::Folders& folders)
{
    return leerconsemilla<TourEnCurso>(folders, kTourEnCurso, tourdelarbol, TourEnCurso{});
}

std::string textotourencurso(const TourEnCurso& tour)
{
    std::string out(kDeclaracion);
    out += "<tour>\n";
    out += linea("id", tour.id);
    out += linea("estado", tour.estado);
    out += "<pantallas>\n";
    bool pendiente = false; // from the next screen on, nothing has been played in this tour yet
    for (const auto& pantalla : tour.pantallas) {
        // From the first screen that matches on, scores are written empty: with A, B and C and B
        // next, A keeps its score while B and C go out without one. If no name matches, the scores
        // are written as they are.
        if (pantalla.nombre == tour.siguiente_nombre)
            pendiente = true;
        out += "<pantalla>\n";
        out += linea("nombre", pantalla.nombre);
        out += linea("fic_lua", pantalla.fic_lua);
        out += linea("score", pendiente ? std::string() : pantalla.score);
        out += linea("scoreacump", pendiente ? std::string() : pantalla.scoreacump);
        out += "</pantalla>\n";
    }
    out += "</pantallas>\n";
    out += linea("p_siguiente_nombre", tour.siguiente_nombre);
    out += linea("p_siguiente_fic_lua", tour.siguiente_fic_lua);
    out += "</tour>\n";
    return out;
}

bool guardartour(const platform::Folders& folders, const TourEnCurso& tour)
{
    return core::reemplazarfichero(folders, kTourEnCurso, textotourencurso(tour));
}

TourEnCurso tournuevo(std::string id, const core::XmlNode& infopantallas)
{
    TourEnCurso tour;
    tour.id = std::move(id);
    tour.estado = std::string(kIniciado);
    for (const auto& entrada : infopantallas.child)
        tour.pantallas.push_back({texto(entrada, 1), texto(entrada, 2), "", ""});
    if (!tour.pantallas.empty()) {
        tour.siguiente_nombre = tour.pantallas.front().nombre;
        tour.siguiente_fic_lua = tour.pantallas.front().fic_lua;
    }
    return tour;
}

// ---- Tour ranking

RankingTour leerrankingtour(const platform::Folders& folders, core::XmlNode* documento)
{
    return leerconsemilla<RankingTour>(folders, kRankingTour, rankingdelarbol, RankingTour{}, conservartours(),
                                       documento);
}

// Here the record sits on the root, so the head takes two lines, as reiniciarrankingtour expects.
std::string textorankingtour(const RankingTour& ranking)
{
    std::string out(kDeclaracion);
    out += "<puntuaciones puntuacionmaxima='" + ranking.puntuacionmaxima + "'>\n";
    for (const auto& tour : ranking.tours) {
        out += "<tour>\n";
        out += linea("id", tour.id);
        out += "<pantallas>\n";
        for (const auto& pantalla : tour.pantallas) {
            out += "<pantalla>\n";
            out += linea("nombre", pantalla.nombre);
            out += linea("score", pantalla.score);
            out += linea("scoreacump", pantalla.scoreacump);
            out += "</pantalla>\n";
        }
        out += "</pantallas>\n";
        out += linea("scoretotal", tour.scoretotal);
        out += linea("ranking", tour.ranking);
        out += linea("fecha", tour.fecha);
        out += "</tour>\n";
    }
    out += "</puntuaciones>\n";
    return out;
}

// Places a finished tour by its total. Unlike in the per-screen ranking, a tie goes below the
// older tour: with 900 and 700 at ranks 1 and 2, a total of 800 takes 2 and moves 700 to 3, while
// another 700 is added as 3.
RankingTour contour(const RankingTour& ranking, const TourGuardado& nuevo)
{
    const double total = core::anumero(nuevo.scoretotal);
    RankingTour resultado;
    resultado.puntuacionmaxima =
        total > core::anumero(ranking.puntuacionmaxima) ? nuevo.scoretotal : ranking.puntuacionmaxima;
    bool colocado = false;
    for (auto tour : ranking.tours) {
        const long long posicion = entero(tour.ranking);
        if (!colocado && core::anumero(tour.scoretotal) < total) {
            TourGuardado colocar = nuevo;
            colocar.ranking = std::to_string(posicion);
            resultado.tours.push_back(std::move(colocar));
            colocado = true;
        }
        if (colocado) {
            if (posicion + 1 > kMaximoRanking)
                continue;
            tour.ranking = std::to_string(posicion + 1);
        }
        resultado.tours.push_back(std::move(tour));
    }
    // With no tours the last rank counts as 0, so the first tour gets 1. A last rank of 25 leaves
    // no room and the new tour stays out.
    const long long ultimo = ranking.tours.empty() ? 0 : entero(ranking.tours.back().ranking);
    if (!colocado && ultimo < kMaximoRanking) {
        TourGuardado colocar = nuevo;
        colocar.ranking = std::to_string(ultimo + 1);
        resultado.tours.push_back(std::move(colocar));
    }
    return resultado;
}

TourGuardado tourcompletado(const TourEnCurso& tour, Fecha hoy)
{
    TourGuardado guardado;
    guardado.id = tour.id;
    for (const auto& pantalla : tour.pantallas)
        guardado.pantallas.push_back({pantalla.nombre, "", pantalla.score, pantalla.scoreacump});
    // The last screen's running sum is the total: screens of 100 and 250 points carry 100 and 350,
    // so it is "350". A tour without one counts "0". The rank stays unset until contour places the
    // tour.
    const std::string ultimo = tour.pantallas.empty() ? std::string() : tour.pantallas.back().scoreacump;
    guardado.scoretotal = ultimo.empty() ? "0" : ultimo;
    guardado.fecha = textofecha(hoy);
    return guardado;
}

bool insertartour(const platform::Folders& folders, const TourEnCurso& tour, core::GameState* enviar, Fecha hoy,
                  const RepeticionFila& repeticion)
{
    return insertartour(folders, leerrankingtour(folders), tour, enviar, hoy, repeticion);
}

bool insertartour(const platform::Folders& folders, const RankingTour& ranking, const TourEnCurso& tour,
                  core::GameState* enviar, Fecha hoy, const RepeticionFila& repeticion)
{
    const TourGuardado nuevo = tourcompletado(tour, hoy);
    // Offered before the file is written and whether or not the tour enters the ranking.
    if (enviar)
        enviarsirecord(*enviar, core::anumero(nuevo.scoretotal));
    const RankingTour despues = contour(ranking, nuevo);
    const bool escrito = core::reemplazarfichero(folders, kRankingTour, textorankingtour(despues));
    // Starts one past the last place, for a tour that did not enter; the loop replaces it by the
    // tour's place in the list, found by id, not by the stored rank.
    int rango = kMaximoRanking + 1;
    for (std::size_t i = 0; i < despues.tours.size(); ++i)
        if (despues.tours[i].id == nuevo.id)
            rango = static_cast<int>(i) + 1;
    if (escrito)
        enlazartours(folders, despues, nuevo.id, rango, repeticion);
    else if (repeticion)
        repeticion(kMaximoRanking + 1, std::string());
    return escrito;
}

bool reiniciarrankingtour(const platform::Folders& folders)
{
    const RankingTour actual = leerrankingtour(folders);
    const auto literal = cabeceraliteral<RankingTour>(
        folders, kRankingTour, 2, "</puntuaciones>\n", rankingdelarbol, [&](const RankingTour& leido) {
            return leido.tours.empty() && leido.puntuacionmaxima == actual.puntuacionmaxima;
        });
    RankingTour vacio;
    vacio.puntuacionmaxima = actual.puntuacionmaxima;
    const bool escrito = core::reemplazarfichero(folders, kRankingTour, literal ? *literal : textorankingtour(vacio));
    // enlazartours is given the ranking after the change, here the empty one, where enlazarfilas
    // takes the one before.
    if (escrito)
        enlazartours(folders, vacio, std::string(), 0, {});
    return escrito;
}

// ---- Leaderboard

bool enviarsirecord(core::GameState& estado, double puntos)
{
    if (!estado.loggedIntoGC || !estado.eventos.clasificaciones)
        return false;
    // Rows count from 1, so row 3 reads element 2; row 0 or one past the list ends here, before
    // the subtraction below could wrap.
    const auto fila = static_cast<long long>(estado.indicepuntuacionGC);
    if (fila < 1 || fila > static_cast<long long>(estado.puntuacionesGC.size()))
        return false;
    // Written as a negated comparison so that a NaN score is not sent either; an equal score is
    // not a record.
    if (!(puntos > estado.puntuacionesGC[static_cast<std::size_t>(fila - 1)].puntuacion))
        return false;
    estado.eventos.clasificaciones->enviarpuntuacionmaxima(static_cast<int>(fila), puntos);
    return true;
}

// ---- Texts that come from elsewhere than the documents folder (another tab's copy of a file)

std::optional<Puntuaciones> puntuacionesdeltexto(std::string_view texto, std::string_view fichero)
{
    // Filters and converts like the stored file, but has no seed and moves nothing aside: text
    // that does not parse, or is laid out otherwise, gives nothing.
    try {
        const auto raiz = core::XmlParser::ParseXmlText(texto, conservarpuntuaciones(fichero));
        return raiz ? puntuacionesdelarbol(*raiz, fichero) : std::nullopt;
    } catch (const core::XmlParseError&) {
        return std::nullopt;
    }
}

std::optional<RankingTour> rankingtourdeltexto(std::string_view texto)
{
    try {
        const auto raiz = core::XmlParser::ParseXmlText(texto, conservartours());
        return raiz ? rankingdelarbol(*raiz) : std::nullopt;
    } catch (const core::XmlParseError&) {
        return std::nullopt;
    }
}

} // namespace results
