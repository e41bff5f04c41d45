/*
 * Tests that a replay survives being written as text and read back, that the reader gives its
 * reason when it refuses a text, and that a date alone fixes the daily round. One example replay
 * serves the first two tests: the writer turns it into text, and the reader returns either a
 * replay or a reason. The refusals come from small edits or cuts to that valid text, so each
 * message can be traced to its cause.
 */
#include "replays/diaria.h"
#include "replays/repeticion.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace replays;

Repeticion ejemplo()
{
    Ronda r;
    r.pantalla = "Classic Ducks";
    r.escena = "patos";
    r.modalidad = "Single-Seleccionar";
    r.fichero = "puntuacion_patos_clasicos.xml";
    r.dificultad = 3;
    r.idioma = "spanish";
    r.pospausa = "Izquierda";
    r.apuntado = "drag";
    r.sonido = 0;
    r.ancho = 1136;
    r.alto = 640;
    // The third word has all 64 bits set, so a reader that went through a signed or floating type
    // would not give it back.
    r.azar = {1, 2, 0xffffffffffffffffULL, 4};
    // Seventeen significant digits are what a double can need to come back exactly; the reading
    // test compares with plain equality.
    r.inicio = 12345.678901234567;
    r.relojreal = true;
    r.frames = 130;
    // One step for each of the 130 frames: 16 and 17 in turn, with a long 72 at index 7 and a
    // fractional 0.5 at index 9.
    for (int i = 0; i < 130; ++i)
        r.pasos.push_back(i == 7 ? 72 : i == 9 ? 0.5 : 16 + i % 2);
    // Entries stand in frame order. The flag picks the key of the written line, "in" for true and
    // "at" for false. The last entry sits on frame 130, equal to the frame count, which is still
    // allowed.
    r.entradas = {{3, false, platform::TouchInput{platform::TouchPhase::Began, 1, 400.25, 300}},
                  {3, true, platform::KeyInput{platform::Key::Space}},
                  {4, false, platform::PointerInput{512.5, 100}},
                  {5, false, platform::PadAxisInput{3, platform::PadAxis::LeftX, -0.25}},
                  {130, true, platform::MouseButtonInput{platform::MouseButton::Right, true, 1, 2}}};
    r.puntos = -1250;
    r.arbol = 0x0123456789abcdefULL;
    Repeticion rep{"Tarvexa 0.1.0", "47353b72da24964e", {r, r}};
    rep.rondas[0].billete = "t-0f3a_9";
    rep.rondas[1].relojreal = false;
    // The second round keeps its 130 frames but has no steps, which the reader must accept as a
    // round without a step list.
    rep.rondas[1].pasos.clear();
    return rep;
}

TEST(Repeticion, ReadsBackWhatItWrote)
{
    const Repeticion r = ejemplo();
    const std::string texto = escribirrepeticion(r);
    auto leido = leerrepeticion(texto, r.version, r.huella);
    ASSERT_TRUE(std::holds_alternative<Repeticion>(leido)) << std::get<std::string>(leido);
    const Repeticion& b = std::get<Repeticion>(leido);
    ASSERT_EQ(b.rondas.size(), 2u);
    const Ronda& x = b.rondas[0];
    EXPECT_EQ(x.billete, "t-0f3a_9");
    EXPECT_TRUE(b.rondas[1].billete.empty());
    EXPECT_EQ(x.inicio, r.rondas[0].inicio);
    EXPECT_EQ(x.pasos, r.rondas[0].pasos);
    EXPECT_EQ(x.azar, r.rondas[0].azar);
    EXPECT_EQ(x.pospausa, "Izquierda");
    EXPECT_EQ(x.apuntado, "drag");
    EXPECT_EQ(x.ancho, 1136);
    ASSERT_EQ(x.entradas.size(), 5u);
    EXPECT_TRUE(x.entradas[1].enmarco);
    EXPECT_EQ(platform::input_to_text(x.entradas[0].evento), "touch 0 1 400.25 300");
    EXPECT_EQ(x.puntos, -1250);
    EXPECT_EQ(x.arbol, r.rondas[0].arbol);
    EXPECT_TRUE(b.rondas[1].pasos.empty());
    // Writing the replay that was read must give the same text, which also covers written fields
    // that have no check of their own above.
    EXPECT_EQ(escribirrepeticion(b), texto);
}

TEST(Repeticion, DamagedFilesAndOtherVersionsAreRefusedWithTheReason)
{
    const std::string bueno = escribirrepeticion(ejemplo());
    // Changes the first match, which for lines found in both rounds means round one. If the wanted
    // text is missing, find gives npos and replace throws, so an outdated case cannot pass
    // unnoticed.
    auto cambiar = [&](const std::string& de, const std::string& a) {
        std::string t = bueno;
        t.replace(t.find(de), de.size(), a);
        return t;
    };
    struct Caso {
        std::string texto;
        std::string motivo;
    };
    // Frame numbers are checked at both ends: 0 is a bad line, and 131 lies past a round of 130
    // frames. Raising the frame count to 131 instead leaves 130 steps for 131 frames, which is
    // refused too. Losing just the final "end" line counts as truncated, the same as losing half
    // the text.
    const Caso casos[] = {
        {"", "not a Tarvexa replay"},
        {bueno.substr(0, bueno.size() / 2), "truncated"},
        {bueno.substr(0, bueno.rfind("end\n")), "truncated"},
        {cambiar("version Tarvexa 0.1.0", "version Tarvexa 0.0.9"), "needs that version"},
        {cambiar("fingerprint 47353b72da24964e", "fingerprint 0000000000000000"), "other rules or screens"},
        {cambiar("frames 130", "frames 131"), "frame steps for 131 frames"},
        {cambiar("at 3 touch", "at 0 touch"), "bad at line"},
        {cambiar("in 130 button", "in 131 button"), "after the round's last frame"},
        {cambiar("score -1250", "score many"), "bad score line"},
        {cambiar("random 0000000000000001", "random 000000000000000g"), "bad random line"},
        {cambiar("difficulty 3", "difficulty 7"), "bad difficulty line"},
        {cambiar("clock real", "clock fast"), "bad clock line"},
        {cambiar("aim drag", "aim wobble"), "bad aim line"},
        {cambiar("at 5 padaxis 3 0", "at 5 padaxis 3 9"), "bad at line"},
        {cambiar("language spanish", "colour blue"), "unknown line"},
        {cambiar("ticket t-0f3a_9", "ticket t 0f3a"), "bad ticket line"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        auto leido = leerrepeticion(c.texto, "Tarvexa 0.1.0", "47353b72da24964e");
        ASSERT_TRUE(std::holds_alternative<std::string>(leido));
        EXPECT_NE(std::get<std::string>(leido).find(c.motivo), std::string::npos) << std::get<std::string>(leido);
    }
}

TEST(RetoDiario, TheDateAloneNamesTheRound)
{
    // Two separate calls must agree, so the result may not depend on the clock or on an earlier
    // call.
    const auto a = retodiario(*leerdia("2027-01-01"), 10), b = retodiario(*leerdia("2027-01-01"), 10);
    EXPECT_EQ(a.indice, b.indice);
    EXPECT_EQ(a.dificultad, b.dificultad);
    EXPECT_EQ(a.semilla, b.semilla);
    // A month of days: every screen and difficulty within reach, and no two days on the same seed.
    std::set<std::size_t> pantallas;
    std::set<double> dificultades;
    std::set<std::uint64_t> semillas;
    for (int d = 1; d <= 31; ++d) {
        // The index counts from 1, so with 10 screens it runs from 1 to 10.
        const auto reto = retodiario(Dia{2027, 1, d}, 10);
        EXPECT_GE(reto.indice, 1u);
        EXPECT_LE(reto.indice, 10u);
        pantallas.insert(reto.indice);
        dificultades.insert(reto.dificultad);
        semillas.insert(reto.semilla);
    }
    // Thirty-one days need not reach all ten screens, so seven different ones are enough; the
    // three difficulties must all turn up.
    EXPECT_GE(pantallas.size(), 7u);
    EXPECT_EQ(dificultades, (std::set<double>{1, 2, 3}));
    EXPECT_EQ(semillas.size(), 31u);
    // 2027 is not a leap year, so its 29 February is refused, while 2028 has one. Month and day
    // need two digits and the year four.
    for (const char* malo : {"2027-02-29", "2027-13-01", "2027-1-01", "27-01-01", "2027/01/01", "1999-12-31", ""})
        EXPECT_FALSE(leerdia(malo).has_value()) << malo;
    EXPECT_EQ(textodia(*leerdia("2028-02-29")), "2028-02-29");
}

} // namespace
