#include "levels/niveles.h"

#include "core/escritorio.h"
#include "levels/bolas.h"
#include "levels/latas.h"
#include "levels/latasplatos.h"
#include "levels/pajaros.h"
#include "levels/patos.h"
#include "levels/platos.h"

namespace levels {

namespace {
Nivel* nivelenjuego(platform::App& app)
{
    return app.scenes().transitioning() ? nullptr : dynamic_cast<Nivel*>(app.scenes().current());
}
} // namespace

void registrarniveles(platform::App& app, core::GameState& estado)
{
    registrarbolas(app, estado);
    registrarpatos(app, estado);
    registrarpajaros(app, estado);
    registrarbolascielo(app, estado);
    registrarbolasflotantes(app, estado);
    registrarlatasplatos(app, estado);

    // Every input event's actions pass here first: a level on screen takes what aims and fires.
    app.on_actions([&app, &estado](const std::vector<platform::ActionInput>& acciones) {
        Nivel* nivel = nivelenjuego(app);
        return nivel && nivel->entrada(acciones, core::apuntadopuntero(estado));
    });
    // Over a level in play the sight is the cursor (with the pointer scheme) and the focus ring has nothing
    // to show.
    app.on_frame([&app, &estado](double) {
        Nivel* nivel = nivelenjuego(app);
        const bool jugando = nivel && nivel->enjuego();
        app.set_cursor_hidden(jugando && core::apuntadopuntero(estado) && app.has_focus());
        if (jugando)
            app.focus_ring().hide();
    });
}

} // namespace levels
