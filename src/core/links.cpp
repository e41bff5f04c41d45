/*
 * Maps an action name to one outward link and opens it through the system services. An unknown
 * name returns before anything is logged or opened.
 */
#include "core/links.h"

#include "platform/runtime/log.h"

namespace core {

bool navegacion_enlaces(platform::SystemServices& servicios, const EnlacesJuego& enlaces, std::string_view accion)
{
    // The chain below sets exactly one of these two pointers, so further down a null tienda means
    // that web can be dereferenced.
    const PaginaTienda* tienda = nullptr;
    const std::string* web = nullptr;
    if (accion == "Rate App Actual")
        tienda = &enlaces.juego;
    else if (accion == "Pago Mosaiko")
        tienda = &enlaces.mosaiko;
    else if (accion == "Free Mosaiko")
        tienda = &enlaces.mosaikofree;
    else if (accion == "Facebook App Actual")
        web = &enlaces.fanpagejuego;
    else if (accion == "Facebook Mosaiko")
        web = &enlaces.fanpagemosaiko;
    else
        return false;

    platform::log_line("accion: " + std::string(accion));
    if (tienda)
        servicios.show_store_page(tienda->tienda, tienda->web);
    else
        servicios.open_url(*web);
    return true;
}

} // namespace core
