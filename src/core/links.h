#pragma once

#include "platform/services/services.h"

#include <string>
#include <string_view>

namespace core {

// A store page and the web address the desktop opens in its place.
struct PaginaTienda {
    platform::StorePage tienda;
    std::string web;
};

// The outward links of the game, values of the build read at start-up.
struct EnlacesJuego {
    PaginaTienda juego;
    PaginaTienda mosaiko;
    PaginaTienda mosaikofree;
    std::string fanpagejuego;
    std::string fanpagemosaiko;
    std::string webplataforma;  // the development platform's site, behind the info screen's credit badge
    std::string correosoporte;  // the support e-mail address of the info screen
};

// Performs one outward link ("Rate App Actual", "Facebook App Actual", "Pago Mosaiko", "Free Mosaiko",
// "Facebook Mosaiko"); any other action does nothing. Returns whether the action was recognised.
bool navegacion_enlaces(platform::SystemServices& servicios, const EnlacesJuego& enlaces, std::string_view accion);

} // namespace core
