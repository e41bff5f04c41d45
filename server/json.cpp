/*
 * Reads a JSON text into a tree of Valor nodes by recursive descent, and quotes strings for
 * output. leer runs a Lector over the whole text and hands back the tree only if one value was
 * read and nothing but whitespace follows it. The Lector keeps a single forward cursor that its
 * methods share, and the first false from any of them ends the whole reading. Callers then look
 * into objects with campo and its typed variants, which answer a missing member and one of another
 * type alike.
 */
#include "json.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace boards::json {

// The pointer leads into this tree, so it lasts only while the tree lives and the member is not
// removed. A Valor that is not an object gives null too.
const Valor* Valor::campo(std::string_view clave) const
{
    if (tipo != Tipo::Objeto)
        return nullptr;
    const auto it = objeto.find(std::string(clave));
    return it == objeto.end() ? nullptr : &it->second;
}

std::optional<std::string> Valor::textode(std::string_view clave) const
{
    const Valor* v = campo(clave);
    if (!v || v->tipo != Tipo::Texto)
        return std::nullopt;
    return v->texto;
}

// Returns the double, which rounds whole numbers beyond 2^53; a caller that needs those exact must
// take `crudo` from campo instead.
std::optional<double> Valor::numerode(std::string_view clave) const
{
    const Valor* v = campo(clave);
    if (!v || v->tipo != Tipo::Numero)
        return std::nullopt;
    return v->numero;
}

namespace {

// Borrows the text, which must outlive it. tomar and palabra leave the cursor alone when they do
// not match, so one alternative can be tried after another; the other methods may fail halfway,
// leaving both cursor and output unfinished.
class Lector {
public:
    explicit Lector(std::string_view t) : t_(t) {}

    bool valor(Valor& v, int profundidad)
    {
        // The root is at depth 0 and each nesting adds one, so hostile or broken input cannot
        // recurse until the stack runs out.
        if (profundidad > 32)
            return false;
        blancos();
        if (i_ >= t_.size())
            return false;
        const char c = t_[i_];
        if (c == '{') {
            v.tipo = Valor::Tipo::Objeto;
            ++i_;
            blancos();
            // The empty object is settled here, since the loop below demands a member after the
            // brace and after each comma; that is also how `{"a":1,}` is refused.
            if (tomar('}'))
                return true;
            do {
                blancos();
                std::string clave;
                if (!cadena(clave))
                    return false;
                blancos();
                if (!tomar(':'))
                    return false;
                Valor hijo;
                if (!valor(hijo, profundidad + 1))
                    return false;
                // A repeated key overwrites the earlier one, so the last value wins.
                v.objeto[clave] = std::move(hijo);
                blancos();
            } while (tomar(','));
            return tomar('}');
        }
        if (c == '[') {
            v.tipo = Valor::Tipo::Lista;
            ++i_;
            blancos();
            if (tomar(']'))
                return true;
            do {
                Valor hijo;
                if (!valor(hijo, profundidad + 1))
                    return false;
                v.lista.push_back(std::move(hijo));
                blancos();
            } while (tomar(','));
            return tomar(']');
        }
        if (c == '"') {
            v.tipo = Valor::Tipo::Texto;
            return cadena(v.texto);
        }
        if (palabra("true")) {
            v.tipo = Valor::Tipo::Booleano;
            v.booleano = true;
            return true;
        }
        if (palabra("false")) {
            v.tipo = Valor::Tipo::Booleano;
            return true;
        }
        // A fresh Valor is already Nulo, so there is nothing to set.
        if (palabra("null"))
            return true;
        // Whatever is left must be a number. A stray character fails there, as the bracket does in
        // `[1,]`.
        return numero(v);
    }

    bool fin()
    {
        blancos();
        // Without this check a text such as `1 2` would pass as its first value.
        return i_ == t_.size();
    }

private:
    void blancos()
    {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t'))
            ++i_;
    }
    bool tomar(char c)
    {
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool palabra(std::string_view p)
    {
        if (t_.substr(i_, p.size()) != p)
            return false;
        i_ += p.size();
        return true;
    }
    bool numero(Valor& v)
    {
        const std::size_t inicio = i_;
        // Takes every character a number might hold and leaves the grammar to from_chars, which
        // must then use them all: for `1-2` it stops after the 1, so the value is refused. A
        // number out of a double's range, such as 1e999, is refused as well.
        while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '-' || t_[i_] == '+' ||
                                  t_[i_] == '.' || t_[i_] == 'e' || t_[i_] == 'E'))
            ++i_;
        if (i_ == inicio)
            return false;
        const auto r = std::from_chars(t_.data() + inicio, t_.data() + i_, v.numero);
        // 9007199254740993 becomes 9007199254740992 as a double; this copy keeps the digits as
        // written.
        v.crudo = std::string(t_.substr(inicio, i_ - inicio));
        v.tipo = Valor::Tipo::Numero;
        return r.ec == std::errc{} && r.ptr == t_.data() + i_;
    }
    bool hex4(std::uint32_t& u)
    {
        if (i_ + 4 > t_.size())
            return false;
        const auto r = std::from_chars(t_.data() + i_, t_.data() + i_ + 4, u, 16);
        // from_chars stops at the first character that is not a hexadecimal digit, so the end
        // pointer must be checked to be sure all four were read.
        if (r.ec != std::errc{} || r.ptr != t_.data() + i_ + 4)
            return false;
        i_ += 4;
        return true;
    }
    // Splits the code point into groups of 6 bits from the low end, with the length marked in the
    // first byte: 0xE9 becomes C3 A9.
    static void utf8(std::string& out, std::uint32_t u)
    {
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    bool cadena(std::string& out)
    {
        if (!tomar('"'))
            return false;
        while (i_ < t_.size()) {
            const char c = t_[i_++];
            if (c == '"')
                return true;
            // Control characters must come escaped. The cast matters where char is signed: bytes
            // from 0x80 up would otherwise be negative and be refused here.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= t_.size())
                return false;
            const char e = t_[i_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t u = 0;
                if (!hex4(u))
                    return false;
                if (u >= 0xD800 && u < 0xDC00) {
                    std::uint32_t baja = 0;
                    if (!palabra("\\u") || !hex4(baja) || baja < 0xDC00 || baja >= 0xE000)
                        return false;
                    u = 0x10000 + ((u - 0xD800) << 10) + (baja - 0xDC00);
                } else if (u >= 0xDC00 && u < 0xE000) {
                    return false;
                }
                utf8(out, u);
                break;
            }
            default:
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

} // namespace

std::optional<Valor> leer(std::string_view texto)
{
    Lector lector(texto);
    Valor v;
    if (!lector.valor(v, 0) || !lector.fin())
        return std::nullopt;
    return v;
}

std::string cadena(std::string_view s)
{
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static constexpr char cifras[] = "0123456789abcdef";
            out += "\\u00";
            out += cifras[u >> 4];
            out += cifras[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace boards::json
