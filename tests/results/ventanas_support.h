#pragma once

// A harness with a bare level scene to open result windows in, and readers of what the windows drew.

#include "core/escena.h"
#include "results/ficheropuntuaciones.h"
#include "results/pantallapuntuacionsingle.h"
#include "results/pantallapuntuacionsingle_ventana.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ventanas_support {

// A finished level: nothing but the scene the window goes into.
class NivelPrueba : public core::Escena {
public:
    using core::Escena::Escena;
};

// The harness points TMPDIR into its own folder and removes it: every harness here starts from this one.
// Read when the test program starts, before any harness (of this file or another) has moved it.
inline const std::string kTmpdirOriginal = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
inline const std::string& tmpdir()
{
    return kTmpdirOriginal;
}

class VentanasTest : public ::testing::Test {
protected:
    void SetUp() override { nuevo(); }

    void nuevo()
    {
        h.reset();
        setenv("TMPDIR", tmpdir().c_str(), 1);
        h = std::make_unique<testing_support::Harness>();
        auto& app = h->app();
        auto& estado = h->state();
        app.scenes().register_scene("nivel_prueba",
                                    [&app, &estado] { return std::make_unique<NivelPrueba>(app, estado); });
        entrar();
    }
    // Back to a fresh level scene, once whatever scene change is running has ended.
    void entrar()
    {
        // The loading scene goes on into its level: let it, then leave.
        for (int i = 0; i < 600 && (h->app().scenes().transitioning() || h->current_scene() == "pantalla_transicion");
             ++i)
            h->frames(1);
        h->go_to("nivel_prueba");
        for (int i = 0; i < 600 && (h->app().scenes().transitioning() || h->current_scene() != "nivel_prueba"); ++i)
            h->frames(1);
        h->frames(1);
    }
    core::Escena& escena() { return dynamic_cast<core::Escena&>(*h->app().scenes().current()); }

    // The catalogue entry at position k (from 1): name, scene, score file, board.
    struct Pantalla {
        std::string nombre, escena, fichero, tablero;
    };
    Pantalla pantalla(std::size_t k) const
    {
        const core::XmlNode* e = h->state().infopantallas.child_at(k);
        return {e->child_at(1)->text(), e->child_at(2)->text(), e->child_at(3)->text(), e->child_at(7)->text()};
    }
    void jugando(std::size_t k, const std::string& modalidad)
    {
        const Pantalla p = pantalla(k);
        h->state().actualizar_modalidad(modalidad);
        h->state().actualizar_ficheropuntuacion(p.fichero, p.nombre, p.escena, std::string_view(p.tablero));
    }

    template <class Ventana>
    std::shared_ptr<Ventana> insertar(const platform::GroupPtr& grupo, double ms = 800)
    {
        escena().view().insert(grupo);
        h->run_ms(ms);
        return std::dynamic_pointer_cast<Ventana>(grupo);
    }
    std::shared_ptr<results::VentanaSingle> single(long long puntos, double ms = 800)
    {
        return insertar<results::VentanaSingle>(
            h->results().ventanasingle(escena(), puntos, h->state().ficheropuntos), ms);
    }
    std::shared_ptr<results::VentanaTour> tour(long long puntos, double ms = 800)
    {
        return insertar<results::VentanaTour>(h->results().ventanatour(escena(), puntos, "puntuaciontour.xml"), ms);
    }

    // Texts drawn with a tag, in drawing order.
    std::vector<const platform::Text*> textos(const std::string& tag) const
    {
        std::vector<const platform::Text*> out;
        for (const auto* o : h->find([&](const platform::DisplayObject& d) { return d.tag == tag; }))
            if (auto* t = dynamic_cast<const platform::Text*>(o))
                out.push_back(t);
        return out;
    }
    std::vector<std::string> contenidos(const std::string& tag) const
    {
        std::vector<std::string> out;
        for (const auto* t : textos(tag))
            out.push_back(t->text());
        return out;
    }

    // A per-screen file holding `valores` (best first), dated "1/1/2020".
    void guardarpuntuaciones(const std::string& fichero, const std::vector<long long>& valores)
    {
        results::Puntuaciones p = results::leerpuntuaciones(h->app().folders(), fichero);
        p.entradas.clear();
        for (long long v : valores)
            p = results::conpuntuacion(p, results::rangopuntuacion(p, v), v, "1/1/2020");
        h->write_document(fichero, results::textopuntuaciones(p));
    }

    std::unique_ptr<testing_support::Harness> h;
};

} // namespace ventanas_support
