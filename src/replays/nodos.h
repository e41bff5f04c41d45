#pragma once

// Reading and building the small documents of our own that the replays and the daily round keep.

#include "core/xml.h"

#include <string>

namespace replays {

// The text of a node's child at a 1-based position; "" when there is none.
inline std::string campo(const core::XmlNode& nodo, std::size_t posicion)
{
    const core::XmlNode* n = nodo.child_at(posicion);
    return n ? n->text() : std::string();
}

// A node holding only text.
inline core::XmlNode hoja(std::string nombre, std::string valor)
{
    core::XmlNode n;
    n.name = std::move(nombre);
    n.value = std::move(valor);
    return n;
}

} // namespace replays
