#pragma once

// The little JSON the boards speak: a value tree read from request and answer bodies (bounded in depth),
// and the quoting of strings for the answers the server writes.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boards::json {

struct Valor {
    enum class Tipo { Nulo, Booleano, Numero, Texto, Lista, Objeto } tipo = Tipo::Nulo;
    bool booleano = false;
    double numero = 0;
    std::string crudo; // a number as written, for whole numbers beyond a double's exact range
    std::string texto;
    std::vector<Valor> lista;
    std::map<std::string, Valor> objeto;

    // The member `clave` of an object, or nothing.
    const Valor* campo(std::string_view clave) const;
    std::optional<std::string> textode(std::string_view clave) const;
    std::optional<double> numerode(std::string_view clave) const;
};

// The value of a whole JSON text, or nothing when it is not one (or nests deeper than 32).
std::optional<Valor> leer(std::string_view texto);

// `s` as a JSON string, quotes included.
std::string cadena(std::string_view s);

} // namespace boards::json
