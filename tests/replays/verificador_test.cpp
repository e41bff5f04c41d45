/*
 * Tests the verifier, which plays a replay's rounds again and compares the score, display digest
 * and hits digest with the recorded ones. The built-in player records the rounds as text, small
 * helpers edit that text, and verificarrepeticion returns an outcome, a reason and a result for
 * each round. The options carry what the caller expects: ticket, board, seed and whether the
 * built-in player is allowed. Further tests cover a whole tour, input rewritten under another key
 * and memory use over many verifications.
 */
#include "replays/verificador.h"

#include "core/tablamundial.h"
#include "levels/autoplay.h"
#include "levels/jugar.h"
#include "menus/menu_play.h"
#include "replays/cabecera.h"
#include "replays/diaria.h"
#include "replays/grabadora.h"
#include "replays/repeticion.h"
#include "results/pantallapuntuacionsingle.h"
#include "support/grabar.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace {

using namespace replays;

// The recordings the cases edit, made once for the whole suite.
const std::string& grabada(const std::string& cual)
{
    // References into a std::map stay valid when other keys are added, so a caller may keep one
    // recording while asking for the next.
    static std::map<std::string, std::string> hechas;
    auto& texto = hechas[cual];
    // An empty string means not recorded yet, since operator[] has just created the entry. "daily"
    // and "ticket" are special keys; other keys are taken as screen names and recorded on seed 7.
    if (texto.empty())
        texto = cual == "daily"    ? testing_support::grabarronda("", 3, Dia{2027, 1, 4})
                : cual == "ticket" ? testing_support::grabarronda("Classic Ducks", 7, std::nullopt, "t-1")
                                   : testing_support::grabarronda(cual, 7);
    return texto;
}

OpcionesVerificacion opciones() { return testing_support::opcionesverificacion(); }

// The text with its first line starting `de` replaced by `a` (removed when `a` is empty).
std::string cambiarlinea(const std::string& texto, const std::string& de, const std::string& a)
{
    std::istringstream in(texto);
    std::string linea, out;
    bool hecho = false;
    while (std::getline(in, linea)) {
        // Callers pass the key with its space, so "score " does not match the "scores " line. Once
        // one line has matched, later rounds keep theirs.
        if (!hecho && linea.rfind(de, 0) == 0) {
            hecho = true;
            if (!a.empty())
                out += a + "\n";
            continue;
        }
        out += linea + "\n";
    }
    // Without this check a key that is no longer written would leave the text unedited, and the
    // case would test a valid replay.
    EXPECT_TRUE(hecho) << "no line " << de;
    return out;
}

std::string valor(const std::string& texto, const std::string& clave)
{
    // The newline ties the key to the start of a line. For "\nscore 500\n" the value starts 7
    // characters after the match, 5 for the key plus the newline and the space, and its length is
    // 10 - 5 - 2 = 3.
    const auto at = texto.find("\n" + clave + " ");
    return at == std::string::npos ? "" : texto.substr(at + clave.size() + 2, texto.find('\n', at + 1) - at - clave.size() - 2);
}

// The first shot (a second finger's tap) and its release, a frame later.
std::string disparotarde(const std::string& texto)
{
    std::istringstream in(texto);
    std::string linea, out;
    int movidas = 0;
    while (std::getline(in, linea)) {
        std::istringstream palabras(linea);
        std::string clave, tipo, fase, dedo;
        long long frame = 0;
        // Lines of another shape stop the extraction early and leave the later words empty, so
        // they fail the test below and are copied as they are.
        palabras >> clave >> frame >> tipo >> fase >> dedo;
        // The first line moved must be finger 2 in phase 0. After that the next line of finger 2
        // is taken whatever its phase, and then the search ends.
        if ((clave == "in" || clave == "at") && tipo == "touch" && dedo == "2" && movidas < 2 &&
            (movidas == 1 || fase == "0")) {
            // Only the frame number changes: "in 40 touch 0 2 ..." becomes "in 41 touch 0 2 ...".
            // The rest is copied from the old line, so the coordinates keep their exact digits.
            linea = clave + " " + std::to_string(frame + 1) + linea.substr(linea.find(" touch"));
            ++movidas;
        }
        out += linea + "\n";
    }
    EXPECT_EQ(movidas, 2);
    return out;
}

// The first input of the round replaced by `evento`, on the same frame.
std::string primeraentrada(const std::string& texto, const std::string& evento)
{
    // Four characters cover the newline and "in ", so the frame number runs from there to the next
    // space. Lines starting with "at" are not considered.
    const auto at = texto.find("\nin ");
    const auto frame = texto.substr(at + 4, texto.find(' ', at + 4) - at - 4);
    return texto.substr(0, at) + "\nin " + frame + " " + evento + texto.substr(texto.find('\n', at + 1));
}

std::string lineaazar(std::uint64_t semilla)
{
    // The line has no newline at its end: cambiarlinea adds one, and the tour test puts the line
    // between two newlines already there.
    std::string linea = "random";
    for (const auto palabra : azardesemilla(semilla))
        linea += " " + hex16(palabra);
    return linea;
}

std::string crlf(const std::string& texto)
{
    std::string out;
    for (const char c : texto)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(Verificador, RealRoundsVerifyWithTheirHeader)
{
    for (const std::string cual : {"Classic Ducks", "daily"}) {
        SCOPED_TRACE(cual);
        const auto v = verificarrepeticion(grabada(cual), opciones());
        ASSERT_EQ(v.desenlace, Desenlace::Verificada) << v.motivo;
        ASSERT_EQ(v.rondas.size(), 1u);
        const auto& r = v.rondas[0];
        EXPECT_TRUE(r.repetida);
        EXPECT_EQ(r.repetidos, r.grabados);
        EXPECT_EQ(r.arbolrepetido, r.arbol);
        EXPECT_EQ(r.aciertosrepetidos, r.aciertos);
        EXPECT_TRUE(r.autojugador);
        EXPECT_FALSE(r.relojreal);
        // The recorded score is also read straight from the text, so the verifier's own parsing is
        // checked against something else.
        EXPECT_EQ(std::to_string(r.grabados), valor(grabada(cual), "score"));
        // A recorded round moves on by a fixed sixtieth of a second per frame, so 600 frames add
        // up to 10000 ms.
        EXPECT_DOUBLE_EQ(r.pasosms, static_cast<double>(r.frames) * 1000.0 / 60.0);
        EXPECT_EQ(r.dia, cual == "daily" ? "2027-01-04" : "");
    }
}

TEST(Verificador, EveryForgeryIsRefusedWithItsReason)
{
    const std::string patos = grabada("Classic Ducks");
    const std::string diaria = grabada("daily");
    const long long puntos = std::stoll(valor(patos, "score"));
    // The filler alone is as long as the limit, so the whole text exceeds it however short the
    // rest of the recording is.
    const std::string enorme = cambiarlinea(patos, "screen ", "screen " + std::string(kMaximoBytes, 'x'));
    struct Caso {
        const char* nombre;
        std::string texto;
        Desenlace desenlace;
        const char* motivo;
        std::function<void(OpcionesVerificacion&)> ajuste = {};
        bool cualquierdiferencia = false; // any difference in play (exit 3) is the expected outcome
    };
    // Relabelling is caught by cross-checks: a new screen name no longer fits its ranking file,
    // and when both are changed the scene gives it away. A score difference is the replayed score
    // minus the recorded one, so a recording raised by 1 reports -1. Removing the autoplay mark is
    // not enough to pass as a person's round, because the "in" lines remain. The Verificada
    // entries show that a fitting ticket, a fitting seed or CRLF line ends do no harm.
    const Caso casos[] = {
        {"relabelled screen", cambiarlinea(patos, "screen ", "screen Crazy Ducks"), Desenlace::Danada, "scores"},
        {"relabelled screen and ranking",
         cambiarlinea(cambiarlinea(patos, "screen ", "screen Fixed Balls"), "scores ", "scores puntuacion_bolas.xml"),
         Desenlace::Danada, "screen \"Fixed Balls\" is not the name of scene patos"},
        {"relabelled scene", cambiarlinea(patos, "scene ", "scene bolas"), Desenlace::Danada, "screen \"Classic Ducks\""},
        {"unknown scene", cambiarlinea(patos, "scene ", "scene ../../etc"), Desenlace::Danada, "not a screen of the catalogue"},
        {"ranking with a path", cambiarlinea(patos, "scores ", "scores ../puntuacion_patos_clasicos.xml"),
         Desenlace::Danada, "is not the ranking of Classic Ducks"},
        {"ranking of the day", cambiarlinea(patos, "scores ", "scores retodiario.xml"), Desenlace::Danada, "has no date"},
        {"unknown mode", cambiarlinea(patos, "mode ", "mode Single-Trampa"), Desenlace::Danada, "not a play mode"},
        {"tour mode", cambiarlinea(patos, "mode ", "mode Tour-Nuevo"), Desenlace::Danada, "tour's ranking"},
        {"unknown language", cambiarlinea(patos, "language ", "language klingon"), Desenlace::Danada, "language"},
        {"difficulty for another board", patos, Desenlace::NoCoincide, "is not for board patos_clasicos-3",
         [](OpcionesVerificacion& o) { o.tablero = "patos_clasicos-3"; }},
        {"daily on another difficulty",
         cambiarlinea(diaria, "difficulty ", "difficulty " + std::string(valor(diaria, "difficulty") == "1" ? "2" : "1")),
         Desenlace::Danada, "is not the daily round's"},
        {"daily on another seed",
         cambiarlinea(diaria, "random ", lineaazar(retodiario(Dia{2027, 1, 4}, 10).semilla + 1)), Desenlace::Danada,
         "random state is not the daily round's"},
        {"random state of nothing", cambiarlinea(diaria, "random ", "random 0 0 0 0"), Desenlace::Danada,
         "bad random line"},
        {"daily on another date", cambiarlinea(diaria, "date ", "date 2027-01-05"), Desenlace::Danada, "date 2027-01-05"},
        {"daily without its date", cambiarlinea(diaria, "date ", ""), Desenlace::Danada, "has no date"},
        {"daily for another day's board", diaria, Desenlace::NoCoincide, "not board daily-2027-01-03",
         [](OpcionesVerificacion& o) { o.tablero = "daily-2027-01-03"; }},
        {"score +1", cambiarlinea(patos, "score ", "score " + std::to_string(puntos + 1)), Desenlace::PuntosDistintos,
         "difference -1"},
        {"score -1", cambiarlinea(patos, "score ", "score " + std::to_string(puntos - 1)), Desenlace::PuntosDistintos,
         "difference 1"},
        {"display digest changed", cambiarlinea(patos, "display ", "display 0123456789abcdef"), Desenlace::ArbolDistinto,
         "display differs"},
        {"display digest removed", cambiarlinea(patos, "display ", ""), Desenlace::Danada, "lacks its display digest"},
        {"hits digest changed", cambiarlinea(patos, "hits ", "hits 0123456789abcdef"), Desenlace::AciertosDistintos,
         "hits differ"},
        {"hits digest removed", cambiarlinea(patos, "hits ", ""), Desenlace::Danada, "lacks its hits digest"},
        // Whether the late shot changes the score, the tree or only when it scored, it is a difference.
        {"a shot a frame late", disparotarde(patos), Desenlace::PuntosDistintos, "round 1 (Classic Ducks)", {}, true},
        {"another version", cambiarlinea(patos, "version ", "version Tarvexa 0.0.9"), Desenlace::Version,
         "needs that version"},
        {"another fingerprint", cambiarlinea(patos, "fingerprint ", "fingerprint 0123456789abcdef"), Desenlace::Version,
         "other rules or screens"},
        {"the first format", cambiarlinea(cambiarlinea(patos, "tarvexa replay", "tarvexa replay 1"), "hits ", ""),
         Desenlace::Version, "format 1"},
        {"a format to come", cambiarlinea(patos, "tarvexa replay", "tarvexa replay 3"), Desenlace::Version, "format 3"},
        {"touch at 1e308", primeraentrada(patos, "touch 0 1 1e308 636"), Desenlace::Danada, "bad in line"},
        {"touch at NaN", primeraentrada(patos, "touch 0 1 nan 636"), Desenlace::Danada, "bad in line"},
        {"axis past full lean", primeraentrada(patos, "padaxis 0 0 1.5"), Desenlace::Danada, "bad in line"},
        {"finger number of ten digits", primeraentrada(patos, "touch 0 2000000000 10 10"), Desenlace::Danada,
         "bad in line"},
        {"negative frames", cambiarlinea(patos, "frames ", "frames -5"), Desenlace::Danada, "bad frames line"},
        {"frames 99999999", cambiarlinea(patos, "frames ", "frames 99999999"), Desenlace::Danada, "bad frames line"},
        {"size 16384x16384", cambiarlinea(patos, "size ", "size 16384x16384"), Desenlace::Danada, "bad size line"},
        {"start at 1e308", cambiarlinea(patos, "start ", "start 1e308"), Desenlace::Danada, "bad start line"},
        {"a file over 1 MiB", enorme, Desenlace::Danada, "more than a replay may have"},
        {"built-in player refused", patos, Desenlace::Autojugador, "built-in player",
         [](OpcionesVerificacion& o) { o.permitirautojugador = false; }},
        {"built-in player unmarked", cambiarlinea(patos, "autoplay", ""), Desenlace::Autojugador, "built-in player",
         [](OpcionesVerificacion& o) { o.permitirautojugador = false; }},
        {"no ticket", patos, Desenlace::Ticket, "(it has none)", [](OpcionesVerificacion& o) { o.ticket = "t-1"; }},
        {"another ticket", cambiarlinea(grabada("ticket"), "ticket ", "ticket t-2"), Desenlace::Ticket, "(it has t-2)",
         [](OpcionesVerificacion& o) { o.ticket = "t-1"; }},
        {"its ticket", grabada("ticket"), Desenlace::Verificada, "",
         [](OpcionesVerificacion& o) { o.ticket = "t-1"; }},
        {"another seed", patos, Desenlace::NoCoincide, "not played on seed 5",
         [](OpcionesVerificacion& o) { o.semilla = 5; }},
        {"the daily round's seed", diaria, Desenlace::Verificada, "",
         [](OpcionesVerificacion& o) { o.semilla = retodiario(Dia{2027, 1, 4}, 10).semilla; }},
        {"CRLF line ends", crlf(patos), Desenlace::Verificada, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Options are made anew for each case, so one case's adjustment does not reach the next.
        auto o = opciones();
        if (c.ajuste)
            c.ajuste(o);
        const auto v = verificarrepeticion(c.texto, o);
        // A late shot may show up as a different score, display or hits, so the shared exit code 3
        // is checked instead of one exact outcome.
        if (c.cualquierdiferencia)
            EXPECT_EQ(codigosalida(v.desenlace), 3) << v.motivo;
        else
            EXPECT_EQ(v.desenlace, c.desenlace) << v.motivo;
        EXPECT_NE(v.motivo.find(c.motivo), std::string::npos) << v.motivo;
        // A reason must be present for each refusal and absent for a verified replay. The search
        // above cannot tell the second, since an empty string is found in any text.
        EXPECT_EQ(v.motivo.empty(), c.desenlace == Desenlace::Verificada) << v.motivo;
    }
}

// What a replay cannot tell: input the built-in player made during a frame's work, written as if it had
// come with the frame's input and with the digests a replay of it gives (as anyone with the game can
// take them), verifies as a person's round. Only the honest client's mark says who played.
// A whole tour played headless by the built-in player for ticket `ticket` on seed `semilla`, as the game
// records it: every screen of the catalogue in one replay, each "next" taken once the result is captured.
std::string grabartour(const std::string& ticket, std::uint64_t semilla)
{
    testing_support::HarnessOptions opciones;
    opciones.seed = semilla;
    testing_support::Harness h(opciones);
    Grabadora grabadora(h.app(), h.state());
    grabadora.autojugador(true);
    Repeticion rep{grabadora.version(), grabadora.huella(), {}};
    // The recorder hands over each finished round here, and the rounds gather in one replay that
    // is written when the tour is over.
    grabadora.alterminar([&rep](const Ronda& r, const Grabadora::Guardada&) {
        rep.rondas.push_back(r);
        return std::string();
    });
    // The callback only sets a flag. The loop acts on it after step() has returned, so the tour
    // does not move on in the middle of the frame that captured the result.
    bool capturado = false;
    core::AlCapturar alcapturar(h.state().eventos, [&](long long) { capturado = true; });
    levels::AjustesAutojugador ajustes;
    ajustes.semilla = semilla;
    const auto jugador = levels::instalarautojugador(h.app(), ajustes);
    // Ticket and seed are put into the state before the tour starts, so that the first round is
    // already played and recorded under them.
    h.state().mundial = core::GameState::RondaMundial{ticket, semilla};
    const std::size_t n = h.state().infopantallas.child.size();
    EXPECT_TRUE(menus::empezartour(h.app(), h.state(), results::TourEnCurso{}, "Tour-Nuevo"));
    // The step limit turns a tour that gets stuck into a failed expectation instead of an endless
    // loop.
    for (int i = 0; i < 200000 && rep.rondas.size() < n; ++i) {
        h.app().step();
        if (capturado) {
            capturado = false;
            h.results().seguirtour();
        }
    }
    EXPECT_EQ(rep.rondas.size(), n) << "the tour never came to its end";
    return escribirrepeticion(rep);
}

// The tour's board: every round of the catalogue, in one replay, each on the seed its place in the tour gives
// (two screens that share a level scene are still two rounds of the tour).
TEST(Verificador, ATourVerifiesForItsBoardWithEveryRoundsSeed)
{
    const std::string tour = grabartour("t-9", 40);
    std::size_t patos = 0;
    for (auto at = tour.find("\nscene patos\n"); at != std::string::npos; at = tour.find("\nscene patos\n", at + 1))
        ++patos;
    EXPECT_EQ(patos, 2u) << "Classic Ducks and Crazy Ducks share their scene";
    // The fifth round's random line, replaced by the one the fourth round's seed gives.
    const auto quinta = [&] {
        // The first find gives round one and four more give round five. Index 3 counts from zero,
        // so the new line belongs to the fourth round. The text from at + 1 up to fin is replaced,
        // which keeps the newlines on both sides.
        std::string t = tour;
        auto at = t.find("\nrandom ");
        for (int i = 0; i < 4; ++i)
            at = t.find("\nrandom ", at + 1);
        const auto fin = t.find('\n', at + 1);
        t.replace(at + 1, fin - at - 1, lineaazar(core::semillarondatour(40, 3)));
        return t;
    }();
    struct Caso {
        const char* nombre;
        std::string texto;
        std::string tablero;
        std::uint64_t semilla;
        Desenlace desenlace;
        const char* motivo;
    };
    // Each round's seed is the tour's seed plus its place counted from zero: with seed 40 the
    // fifth round must be on 44, the number in the expected reason. With seed 41 the very first
    // round already fails. A single screen's board takes one round, so it refuses the ten of a
    // tour.
    const Caso casos[] = {
        {"as played", tour, "tour", 40, Desenlace::Verificada, ""},
        {"another ticket's seed", tour, "tour", 41, Desenlace::NoCoincide, "round 1 (Fixed Balls) was not played on seed 41"},
        {"one round on another round's seed", quinta, "tour", 40, Desenlace::NoCoincide,
         "round 5 (Crazy Ducks) was not played on seed 44"},
        {"for a screen's board", tour, "bolas-2", 40, Desenlace::NoCoincide, "takes one round"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto o = opciones();
        o.ticket = "t-9";
        o.tablero = c.tablero;
        o.semilla = c.semilla;
        const auto v = verificarrepeticion(c.texto, o);
        EXPECT_EQ(v.desenlace, c.desenlace) << v.motivo;
        EXPECT_NE(v.motivo.find(c.motivo), std::string::npos) << v.motivo;
        if (c.desenlace == Desenlace::Verificada) {
            ASSERT_EQ(v.rondas.size(), 10u);
            for (const auto& r : v.rondas)
                EXPECT_EQ(r.repetidos, r.grabados) << r.pantalla;
        }
    }
}

// The rewritten replay is verified twice. The first pass plays it and yields the digests that
// input written this way produces; the second runs on the text with those digests filled in. The
// score is left alone, so it must already agree on the first pass.
TEST(Verificador, SynthesisedInputWrittenAsAPersonsVerifies)
{
    std::istringstream in(cambiarlinea(grabada("Classic Ducks"), "autoplay", ""));
    std::string linea, texto;
    while (std::getline(in, linea)) {
        // Dropping two characters keeps the space and the frame number: "in 12 touch ..." becomes
        // "at 12 touch ...".
        if (linea.rfind("in ", 0) == 0)
            linea = "at" + linea.substr(2);
        texto += linea + "\n";
    }
    auto o = opciones();
    o.permitirautojugador = false;
    const auto primera = verificarrepeticion(texto, o);
    ASSERT_EQ(primera.rondas.size(), 1u) << primera.motivo;
    EXPECT_FALSE(primera.rondas[0].autojugador);
    // The digests used below come from this result, so the test stops here if the round was not
    // played again.
    ASSERT_TRUE(primera.rondas[0].repetida) << primera.motivo;
    EXPECT_EQ(primera.rondas[0].repetidos, primera.rondas[0].grabados) << primera.motivo;
    texto = cambiarlinea(texto, "display ", "display " + hex16(primera.rondas[0].arbolrepetido));
    texto = cambiarlinea(texto, "hits ", "hits " + hex16(primera.rondas[0].aciertosrepetidos));
    const auto v = verificarrepeticion(texto, o);
    EXPECT_EQ(v.desenlace, Desenlace::Verificada) << v.motivo;
}

long long memoriaresidente()
{
    std::ifstream statm("/proc/self/statm");
    long long paginas = 0, residentes = 0;
    // The second number in statm counts resident pages, turned into bytes at 4096 each. If the
    // file cannot be read both numbers stay 0, and so does the result.
    statm >> paginas >> residentes;
    return residentes * 4096;
}

TEST(Verificador, AThousandMixedRoundsInOneProcess)
{
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a thousand rounds under node take too long for the suite";
#endif
    const std::string patos = grabada("Classic Ducks");
    const std::string diaria = grabada("daily");
    const std::string puntos = valor(patos, "score");
    struct Mezcla {
        std::string texto;
        Desenlace desenlace;
    };
    const Mezcla mezcla[] = {
        {patos, Desenlace::Verificada},
        {diaria, Desenlace::Verificada},
        {cambiarlinea(patos, "score ", "score " + std::to_string(std::stoll(puntos) + 1)), Desenlace::PuntosDistintos},
        {cambiarlinea(diaria, "date ", "date 2027-01-05"), Desenlace::Danada},
        {cambiarlinea(patos, "hits ", "hits 0123456789abcdef"), Desenlace::AciertosDistintos},
    };
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed memory is held back in quarantine, so the resident size says nothing of
    // leaks (LeakSanitizer reports those), and a round takes twenty times as long: fewer rounds, each verdict
    // still checked.
    constexpr int rondas = 100;
    // With 100 rounds the baseline at index 99 would be the last one, leaving no growth to
    // measure.
    constexpr bool medirmemoria = false;
#else
    constexpr int rondas = 1000;
    constexpr bool medirmemoria = true;
#endif
    long long despuesdelasprimeras = 0;
    for (int i = 0; i < rondas; ++i) {
        // The five texts take turns, so refusals of different kinds fall between verified rounds,
        // and state left over from one would show in the verdict of the next.
        const auto& m = mezcla[i % std::size(mezcla)];
        const auto v = verificarrepeticion(m.texto, opciones());
        ASSERT_EQ(v.desenlace, m.desenlace) << "verification " << i << ": " << v.motivo;
        // The baseline is taken after 100 verifications, when the cached recordings and other
        // one-time allocations exist. That leaves 900 rounds to measure.
        if (i == 99)
            despuesdelasprimeras = memoriaresidente();
    }
    if (!medirmemoria)
        return;
    const long long crecimiento = memoriaresidente() - despuesdelasprimeras;
    RecordProperty("rss_growth_bytes", std::to_string(crecimiento));
    // The limit is 8 * 1048576 = 8388608 bytes, about 9300 for each of the 900 rounds. A steady
    // loss above that fails the test, while small allocator noise does not.
    EXPECT_LT(crecimiento, 8ll << 20) << "memory grew by " << crecimiento << " bytes over 900 verifications";
}

} // namespace
