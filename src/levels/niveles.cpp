#include "levels/niveles.h"

#include "core/escritorio.h"
#include "levels/bolas.h"
#include "levels/latas.h"
#include "levels/latasplatos.h"
#include "levels/pajaros.h"
#include "levels/patos.h"
#include "levels/platos.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace levels {

namespace {

// What the app's input and frame hooks ask every time, looked up again only when it may have changed: the
// level on screen (when the scene manager's version moves) and the mouse's aim scheme (when the preferences
// change, or a replay's round brings its own).
class EnJuego {
public:
    Nivel* nivel(platform::App& app)
    {
        auto& escenas = app.scenes();
        if (escenas.version() != escenas_) {
            escenas_ = escenas.version();
            nivel_ = dynamic_cast<Nivel*>(escenas.current());
        }
        return escenas.transitioning() ? nullptr : nivel_;
    }

    bool apuntadopuntero(const core::GameState& estado)
    {
        if (estado.preferencias.version() != preferencias_ || estado.apuntadoronda != ronda_) {
            preferencias_ = estado.preferencias.version();
            ronda_ = estado.apuntadoronda;
            puntero_ = core::apuntadopuntero(estado);
        }
        return puntero_;
    }

private:
    std::uint64_t escenas_ = ~std::uint64_t{0}, preferencias_ = ~std::uint64_t{0};
    Nivel* nivel_ = nullptr;
    std::optional<std::string> ronda_;
    bool puntero_ = true;
};

} // namespace

void registrarniveles(platform::App& app, core::GameState& estado)
{
    registrarbolas(app, estado);
    registrarpatos(app, estado);
    registrarpajaros(app, estado);
    registrarbolascielo(app, estado);
    registrarbolasflotantes(app, estado);
    registrarlatasplatos(app, estado);

    // Every input event passes here first: a level on screen takes what aims and fires.
    auto enjuego = std::make_shared<EnJuego>();
    app.on_input([&app, &estado, enjuego](const platform::InputEvent& e) {
        Nivel* nivel = enjuego->nivel(app);
        return nivel && nivel->entrada(e, enjuego->apuntadopuntero(estado));
    });
    // Over a level in play the sight is the cursor (with the pointer scheme) and the focus ring has nothing
    // to show.
    app.on_frame([&app, &estado, enjuego](double) {
        Nivel* nivel = enjuego->nivel(app);
        const bool jugando = nivel && nivel->enjuego();
        app.set_cursor_hidden(jugando && enjuego->apuntadopuntero(estado) && app.has_focus());
        if (jugando)
            app.focus_ring().hide();
    });
}

} // namespace levels
