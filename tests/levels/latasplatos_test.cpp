// The cans-and-clay screen booted through the harness: the kind of every volley (never three of one kind
// in a row) with its gravity and size, cans and plates scoring as on their own screens, the shot routed
// by the latest volley's kind, the display order and the clock's end.

#include "vuelo_support.h"

#include "levels/latasplatos.h"
#include "platform/runtime/log.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using levels::Lata;
using levels::Plato;
using levels::TipoVolea;

constexpr double frame = 1000.0 / 60;

char letra(TipoVolea t)
{
    return t == TipoVolea::Latas ? 'L' : t == TipoVolea::Platos ? 'P' : '-';
}

class LatasPlatosTest : public levels_testing::VueloTest<levels::LatasPlatos> {
protected:
    double b() const { return u(0.3); }

    void restablecervolando()
    {
        for (const auto& l : nivel->latas().lista())
            if (l->activa)
                l->restablecerbola();
        for (const auto& p : nivel->platos().lista())
            if (p->activa)
                p->restablecerbola();
    }

    // Runs, clearing every volley of the other kind, until a volley of `tipo` has its targets in the air.
    void esperarvolea(TipoVolea tipo)
    {
        for (int i = 0; i < 600; ++i) {
            h->frames(1);
            if (nivel->tipovolea() == tipo && activos() > 0)
                return;
            restablecervolando();
        }
        FAIL() << "no volley of kind " << letra(tipo);
    }

    // A volley of `tipo` with one target kept in the air, held still at (x, y) in a world without gravity
    // at its full size; the others are reset.
    levels::Objetivo& uno(TipoVolea tipo, double x, double y)
    {
        agarrar();
        esperarvolea(tipo);
        return sujetar(tipo, x, y);
    }

    // Of the volley of `tipo` in the air, keeps the first target held still at (x, y) at its full size in
    // a world without gravity, and resets the others.
    levels::Objetivo& sujetar(TipoVolea tipo, double x, double y)
    {
        levels::Objetivo* elegido = nullptr;
        nivel->mundo().set_gravity({0, 0});
        if (tipo == TipoVolea::Latas) {
            for (const auto& l : nivel->latas().lista()) {
                if (!l->activa)
                    continue;
                if (elegido) {
                    l->restablecerbola();
                    continue;
                }
                elegido = l.get();
                l->cuerpo->set_velocity({0, 0});
                l->cuerpo->set_angular_velocity(0);
                l->cuerpo->set_rotation(0);
                l->cuerpo->set_position({x, y});
                h->frames(1);
                l->sprite->xscale = l->sprite->yscale = b();
            }
        } else {
            for (const auto& p : nivel->platos().lista()) {
                if (!p->activa)
                    continue;
                if (elegido) {
                    p->restablecerbola();
                    continue;
                }
                elegido = p.get();
                p->velocidadz = 0; // no depth: it keeps its full size
                p->cuerpo->set_velocity({0, 0});
                p->cuerpo->set_angular_velocity(0);
                p->cuerpo->set_position({x, y});
                h->frames(1);
            }
        }
        EXPECT_NE(elegido, nullptr);
        return *elegido;
    }

    // The target's centre on screen.
    platform::Point centro(const levels::Objetivo& o) const
    {
        if (auto* l = dynamic_cast<const Lata*>(&o))
            return {l->sprite->x, l->sprite->y};
        auto* p = dynamic_cast<const Plato*>(&o);
        return {p->plato->x, p->plato->y};
    }

    double gravedad(TipoVolea t) { return t == TipoVolea::Latas ? nivel->latas().tablas().gravedad : nivel->platos().tablas().gravedad; }
};

TEST(Alternancia, TheThirdOfAKindInARowTurnsIntoTheOtherAndStartsANewRun)
{
    struct Case {
        const char* sorteados; // kinds drawn, volley after volley
        const char* voleas;    // kinds flown
    };
    const Case cases[] = {
        {"L", "L"},
        {"P", "P"},
        {"PLPL", "PLPL"},
        {"LLL", "LLP"},        // cans count as the previous kind from the start
        {"LLLPPPL", "LLPPLPL"}, // the turned third is the first of a run: one more of it may follow
        {"LLLLLL", "LLPLLP"},
        {"PPPPPP", "PPLPPL"},
        {"LLPLL", "LLPLL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sorteados);
        levels::Alternancia a;
        EXPECT_EQ(a.racha(), 0);
        std::string voleas;
        for (const char* s = c.sorteados; *s; ++s)
            voleas += letra(a.siguiente(*s == 'L' ? TipoVolea::Latas : TipoVolea::Platos));
        EXPECT_EQ(voleas, c.voleas);
        EXPECT_EQ(letra(a.anterior()), voleas.back());
    }
}

TEST_F(LatasPlatosTest, NeverThreeVolleysOfOneKindInARowEachUnderItsOwnGravityAndSize)
{
    // Every volley cleared as soon as it flies, so that a run holds a great many volleys.
    struct Case {
        std::uint64_t semilla;
        int dificultad;
        std::set<int> latas; // volley sizes a can volley may have
    };
    const Case cases[] = {
        {1, 1, {1, 2}}, {2, 2, {1, 2}}, {3, 3, {2, 3}}, {17, 2, {1, 2}}, {99, 3, {2, 3}}, {2026, 1, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.semilla << ", difficulty " << c.dificultad);
        entrar("latas_platos", c.dificultad);
        h->app().random().reseed(c.semilla);
        platform::LogCapture log;
        hasta(6100);
        h->down(W() / 2, H() - 4, dedoarma);
        h->frames(1);
        ASSERT_TRUE(nivel->barratiempo().inicio.has_value());
        ASSERT_EQ(*nivel->barratiempo().inicio, h->now_ms()) << "the clock's first tick";
        std::string tipos;
        std::set<int> tamanos[2];
        auto anotar = [&] {
            const TipoVolea t = nivel->tipovolea();
            ASSERT_NE(t, TipoVolea::Ninguna);
            tipos += letra(t);
            tamanos[t == TipoVolea::Platos].insert(nivel->vuelo().envuelo);
            EXPECT_EQ(nivel->mundo().gravity().y, gravedad(t)) << "volley " << tipos.size();
            EXPECT_EQ(nivel->mundo().gravity().x, 0);
        };
        ASSERT_GT(nivel->vuelo().envuelo, 0) << "the first volley comes with it";
        anotar();
        const double hasta = h->now_ms() + 20000;
        while (h->now_ms() < hasta) {
            restablecervolando();
            const int antes = nivel->vuelo().envuelo;
            h->frames(1);
            if (antes == 0 && nivel->vuelo().envuelo > 0)
                anotar();
        }
        ASSERT_GE(tipos.size(), 100u);
        EXPECT_EQ(tipos.find("LLL"), std::string::npos) << tipos;
        EXPECT_EQ(tipos.find("PPP"), std::string::npos) << tipos;
        // Drawn, not taken in turns: runs of two of each kind come up too.
        EXPECT_NE(tipos.find("LL"), std::string::npos) << tipos;
        EXPECT_NE(tipos.find("PP"), std::string::npos) << tipos;
        EXPECT_EQ(tamanos[0], c.latas);
        EXPECT_EQ(tamanos[1], (std::set<int>{1, 2})) << "plate volleys on every difficulty";
        EXPECT_EQ(log.count("bolassimultaneas: "), std::count(tipos.begin(), tipos.end(), 'L'));
        EXPECT_EQ(log.count("Bolas simultaneas: "), std::count(tipos.begin(), tipos.end(), 'P'));
    }
}

TEST_F(LatasPlatosTest, CansAndPlatesScoreAsOnTheirOwnScreens)
{
    // Held at full size, a shot f × m R out is worth B (1.2 - f), at most B. A plate's award keeps 36 u
    // and fades out as it rises; a can's grows to 40 u at full points and stays opaque.
    struct Case {
        TipoVolea tipo;
        int dificultad;
        double f;
        double puntos;
        double tamano; // u
        const char* fuente;
        bool desvanece;
    };
    const Case cases[] = {
        {TipoVolea::Latas, 1, 0, 5000, 40, "Helvetica", false},
        {TipoVolea::Latas, 2, 0.6, 6000, 36, "Helvetica", false},
        {TipoVolea::Latas, 3, 1.01, -3750, 36, "Helvetica", false},
        {TipoVolea::Platos, 1, 0, 5000, 36, "System-Bold", true},
        {TipoVolea::Platos, 2, 0.6, 6000, 36, "System-Bold", true},
        {TipoVolea::Platos, 3, 0.1, 15000, 36, "System-Bold", true},
        {TipoVolea::Platos, 2, 1.05, -2500, 36, "Helvetica", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << letra(c.tipo) << " difficulty " << c.dificultad << " at " << c.f);
        entrar("latas_platos", c.dificultad);
        const levels::Objetivo& o = uno(c.tipo, W() / 2, H() / 3);
        const bool lata = c.tipo == TipoVolea::Latas;
        const double m = lata ? nivel->latas().tablas().multiplicador : nivel->platos().tablas().multiplicador;
        const double d = c.f * m * (lata ? u(60) : u(25));
        const platform::Point p = centro(o);
        disparar(p.x - d * 0.6, p.y - d * 0.8);
        const platform::Text* t = nullptr;
        for (int i = 0; i < 60 && !(t = ultimotexto()); ++i)
            h->frames(1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(nivel->puntosnivel, c.puntos);
        EXPECT_EQ(t->size, u(c.tamano));
        EXPECT_EQ(t->font, c.fuente);
        if (c.puntos > 0) {
            EXPECT_EQ(t->color.r, 0);
            EXPECT_NEAR(t->color.g, 180.0 / 255.0, 1e-9);
            EXPECT_EQ(t->text(), "+" + levels::Nivel::formatopuntos(c.puntos));
        } else {
            EXPECT_EQ(t->color.r, 1);
        }
        const double y0 = t->y;
        h->run_ms(350);
        EXPECT_NEAR(t->y, y0 - u(25), u(2)) << "half way up";
        if (c.desvanece)
            EXPECT_NEAR(t->alpha, 0.5, 0.05);
        else
            EXPECT_EQ(t->alpha, 1);
        h->run_ms(340);
        if (c.desvanece)
            EXPECT_LT(t->alpha, 0.05);
        else
            EXPECT_EQ(t->alpha, 1);
    }
}

TEST_F(LatasPlatosTest, AShotIsRoutedByTheLatestVolleysKind)
{
    // Cans take the shot at once and a shot touching none pays at once, even with no can in the air;
    // plates judge it on arrival; before the first volley a shot costs nothing.
    enum class Momento { AntesDeLaPrimera, LatasPorSalir, LataEnElAire, LataEnElEstante, PlatoEnElAire };
    struct Case {
        Momento momento;
        double alinstante; // score right after the tap, in B
        double despues;    // and 300 ms later
    };
    const Case cases[] = {
        {Momento::AntesDeLaPrimera, 0, 0},
        {Momento::LatasPorSalir, -0.25, -0.25},
        {Momento::LataEnElAire, -0.25, -0.25},
        {Momento::LataEnElEstante, -0.5, -0.5}, // its landing untouched, then the shot at it
        {Momento::PlatoEnElAire, 0, -0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.momento));
        entrar("latas_platos", 2);
        platform::Point blanco{W() / 2, H() / 3};
        switch (c.momento) {
        case Momento::AntesDeLaPrimera:
            hasta(6100);
            h->down(W() / 2, H() - 4, dedoarma); // the clock starts, its first tick is still to come
            ASSERT_EQ(nivel->tipovolea(), TipoVolea::Ninguna);
            break;
        case Momento::LatasPorSalir:
            agarrar();
            for (int i = 0; i < 600 && !(nivel->tipovolea() == TipoVolea::Latas && nivel->vuelo().envuelo > 0); ++i) {
                restablecervolando();
                h->frames(1);
            }
            ASSERT_EQ(nivel->tipovolea(), TipoVolea::Latas);
            ASSERT_EQ(activos(), 0) << "the cans wait 200 ms for their launch";
            break;
        case Momento::LataEnElAire:
        case Momento::PlatoEnElAire: {
            const bool lata = c.momento == Momento::LataEnElAire;
            const platform::Point p = centro(uno(lata ? TipoVolea::Latas : TipoVolea::Platos, W() / 2, H() / 3));
            blanco = {p.x + u(300), p.y}; // wide of it
            break;
        }
        case Momento::LataEnElEstante: {
            levels::Objetivo& o = uno(TipoVolea::Latas, W() / 2, H() / 3);
            dynamic_cast<Lata&>(o).rebotesuelo = true; // come to rest on the shelf
            h->frames(1);
            ASSERT_EQ(nivel->puntosnivel, -B() / 4);
            blanco = centro(o); // right at it, waiting for its reset
            break;
        }
        }
        disparar(blanco.x, blanco.y);
        EXPECT_EQ(nivel->puntosnivel, c.alinstante * B());
        h->run_ms(300);
        EXPECT_EQ(nivel->puntosnivel, c.despues * B());
    }
}

TEST_F(LatasPlatosTest, ALatePlateShotInsideACanVolleyIsJudgedByTheHitFlagEveryShotShares)
{
    // A shot wide of a plate 4 s into its flight takes 1000 ms to arrive. Meanwhile the plate is reset, a
    // can volley comes up with one can held in the air, and a shot is fired at that can. When the plate
    // shot arrives its one miss equals the targets in flight; it is charged only if the can shot missed,
    // since a can hit raised the hit flag that every shot of the screen shares.
    struct Case {
        bool latatocada;
        double alinstante; // score right after the can shot, in B
        double despues;    // once the plate shot has arrived
    };
    const Case cases[] = {{true, 1, 1}, {false, -0.25, -0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latatocada ? "can hit" : "can missed");
        entrar("latas_platos", 2);
        auto& p = dynamic_cast<Plato&>(uno(TipoVolea::Platos, W() / 2, H() / 3));
        while (p.tiempotranscurrido < 4)
            h->frames(1);
        const double llegada = h->now_ms() + nivel->platos().retraso(p.tiempotranscurrido);
        disparar(W() / 5, H() / 2);
        p.restablecerbola();
        esperarvolea(TipoVolea::Latas);
        const platform::Point l = centro(sujetar(TipoVolea::Latas, 0.7 * W(), H() / 3));
        ASSERT_EQ(nivel->vuelo().envuelo, 1);
        ASSERT_LT(h->now_ms(), llegada) << "the plate shot is still on its way";
        disparar(c.latatocada ? l.x : l.x - u(300), l.y);
        EXPECT_EQ(nivel->puntosnivel, c.alinstante * B());
        h->run_ms(llegada + 100 - h->now_ms());
        ASSERT_EQ(nivel->vuelo().envuelo, 1);
        EXPECT_EQ(nivel->puntosnivel, c.despues * B());
    }
}

TEST_F(LatasPlatosTest, NoVolleyStartsWhilePausedAndTargetsInTheAirFlyOn)
{
    for (const TipoVolea tipo : {TipoVolea::Latas, TipoVolea::Platos}) {
        SCOPED_TRACE(letra(tipo));
        entrar("latas_platos", 2);
        agarrar();
        esperarvolea(tipo);
        pulsarpausa();
        h->frames(1);
        ASSERT_TRUE(nivel->pausa()->activado());
        platform::LogCapture log;
        const levels::Objetivo* volando = nullptr;
        for (const auto& o : nivel->bolas)
            if (o->activa && !volando)
                volando = o.get();
        ASSERT_NE(volando, nullptr);
        const platform::Point antes = centro(*volando);
        h->frames(10);
        const platform::Point despues = centro(*volando);
        EXPECT_GT(std::hypot(despues.x - antes.x, despues.y - antes.y), u(5)) << "it flies on under the panel";
        restablecervolando();
        ASSERT_EQ(nivel->vuelo().envuelo, 0);
        h->run_ms(1000);
        EXPECT_EQ(nivel->vuelo().envuelo, 0);
        EXPECT_FALSE(log.contains("simultaneas: "));
        ASSERT_TRUE(pulsarboton("Resume"));
        h->frames(2);
        EXPECT_GT(nivel->vuelo().envuelo, 0);
        EXPECT_TRUE(log.contains("simultaneas: "));
    }
}

TEST_F(LatasPlatosTest, PlateVolleysStartTheMachineOnItsChannelCanVolleysTheirOwnSound)
{
    struct Case {
        TipoVolea tipo;
        int sonido;
        bool maquina, otros; // the machine's channel plays; another channel plays
    };
    const Case cases[] = {
        {TipoVolea::Platos, 1, true, false},
        {TipoVolea::Latas, 1, false, true},
        {TipoVolea::Platos, 0, false, false},
        {TipoVolea::Latas, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << letra(c.tipo) << " sound " << c.sonido);
        entrar("latas_platos", 2, 960, 640, c.sonido);
        agarrar();
        esperarvolea(c.tipo);
        auto& audio = h->app().audio();
        if (c.tipo == TipoVolea::Latas)
            audio.stop(levels::canalmaquina); // left over from a plate volley before
        int otros = 0;
        for (int canal = levels::canalmaquina + 1; canal <= platform::Audio::channel_count; ++canal)
            otros += audio.is_playing(canal);
        EXPECT_EQ(audio.is_playing(levels::canalmaquina), c.maquina);
        EXPECT_EQ(otros > 0, c.otros);
    }
}

TEST_F(LatasPlatosTest, CansStandBehindThePlatesGroupWithTheGunAndHudInFront)
{
    entrar("latas_platos", 2);
    std::vector<std::string> nombres;
    for (const auto& o : nivel->bolas)
        nombres.push_back(o->nombre);
    EXPECT_EQ(nombres, (std::vector<std::string>{"LI1", "LI2", "LI3", "LD1", "LD2", "LD3", "I1", "I2", "I3", "D1", "D2", "D3"}));
    const auto& hijos = nivel->view().children();
    auto posicion = [&](const platform::DisplayObject* o) {
        for (std::size_t i = 0; i < hijos.size(); ++i)
            if (hijos[i].get() == o)
                return static_cast<long>(i);
        return -1L;
    };
    const auto* conjunto = h->find([](const platform::DisplayObject& o) { return o.tag == "conjuntobolas"; }).at(0);
    const auto* fondo = h->find([](const platform::DisplayObject& o) { return o.tag == "capafondo"; }).at(0);
    std::vector<long> orden = {posicion(fondo)};
    for (const auto& l : nivel->latas().lista())
        orden.push_back(posicion(l->grupo.get()));
    orden.push_back(posicion(conjunto));
    orden.push_back(posicion(nivel->capadisparo().rect.get()));
    orden.push_back(posicion(h->find_image(levels::armasuperpuesta.imagen)));
    orden.push_back(posicion(nivel->marcador().get()));
    orden.push_back(posicion(nivel->pausa()->grupo().get()));
    EXPECT_TRUE(std::is_sorted(orden.begin(), orden.end()));
    EXPECT_GE(orden.front(), 0);
    EXPECT_EQ(std::count(orden.begin(), orden.end(), -1), 0);
    for (const auto& p : nivel->platos().lista())
        EXPECT_EQ(p->grupo->parent(), conjunto) << p->nombre;
}

TEST_F(LatasPlatosTest, TheClocksEndFadesTheFlyingTargetsAndNoVolleyFollows)
{
    struct Case {
        TipoVolea tipo;
        double desvanecer; // ms
    };
    const Case cases[] = {{TipoVolea::Latas, 250}, {TipoVolea::Platos, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(letra(c.tipo));
        entrar("latas_platos", 2);
        const levels::Objetivo& o = uno(c.tipo, W() / 2, H() / 3);
        const platform::DisplayObject& visto =
            c.tipo == TipoVolea::Latas ? static_cast<const platform::DisplayObject&>(*o.grupo)
                                       : *dynamic_cast<const Plato&>(o).plato;
        auto actualizandose = [&] {
            if (auto* l = dynamic_cast<const Lata*>(&o))
                return l->actualizacion.active();
            return dynamic_cast<const Plato&>(o).actualizacion.active();
        };
        const double puntos = nivel->puntosnivel;
        h->run_ms(agarre + 59000 - h->now_ms());
        platform::LogCapture log;
        while (nivel->apuntando())
            h->frames(1);
        const double fin = h->now_ms();
        EXPECT_NEAR(fin - agarre, 60000, 50);
        EXPECT_GT(visto.alpha, 0);
        h->run_ms(c.desvanecer + 2 * frame);
        EXPECT_EQ(visto.alpha, 0);
        EXPECT_FALSE(actualizandose());
        h->run_ms(fin + 1200 - h->now_ms());
        ASSERT_TRUE(entrega.has_value());
        EXPECT_NEAR(entregams - fin, 1050, 2 * frame);
        h->run_ms(3000);
        EXPECT_EQ(log.count("bolassimultaneas: "), 0);
        EXPECT_EQ(log.count("Bolas simultaneas: "), 0);
        EXPECT_EQ(*entrega, static_cast<long long>(puntos));
    }
}

} // namespace
