#include "levels/niveles.h"

#include "levels/bolas.h"
#include "levels/latas.h"
#include "levels/latasplatos.h"
#include "levels/pajaros.h"
#include "levels/patos.h"
#include "levels/platos.h"

namespace levels {

namespace {
constexpr int boton_derecho = 3; // SDL's numbering of mouse buttons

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

    app.on_mouse_button([&app](int boton, bool pulsado, platform::Point) {
        if (boton == boton_derecho && pulsado)
            if (Nivel* nivel = nivelenjuego(app))
                nivel->disparoescritorio();
    });
    app.on_key([&app](platform::Key key) {
        Nivel* nivel = nivelenjuego(app);
        if (!nivel)
            return false;
        if (key == platform::Key::Space) {
            nivel->disparoescritorio();
            return true;
        }
        if (key == platform::Key::Other) {
            nivel->perderfoco();
            return true;
        }
        return false; // Escape goes on to the level's on_back()
    });
}

} // namespace levels
