#pragma once

#include "core/game_state.h"
#include "platform/runtime/random.h"

namespace core {

// Places the two bullet holes of the main menu's opening shots on its panel (panel coordinates).
// New holes are drawn only while estado.iniciojuego is true; otherwise the last ones come back unchanged.
Agujeros obtenercoordenadas(GameState& estado, platform::Random& azar, double ancho, double alto,
                            double margenancho, double margenalto, double radio);

} // namespace core
