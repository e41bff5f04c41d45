#include "replays/repeticion.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace replays {

namespace {

constexpr std::string_view cabecera = "tarvexa replay 1";
// Raise when a level's rules, tables or timing change: replays of the old rules are refused.
constexpr std::string_view revisionreglas = "rules 1";
// Frame steps of 0 to 61 ms take one character each; others are written out in brackets.
constexpr std::string_view cifras = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t pasosporlinea = 60;

std::string numero(double v)
{
    return platform::exact_number(v);
}

template <typename T>
bool leernumero(std::string_view texto, T& v)
{
    if constexpr (std::is_floating_point_v<T>) {
        return platform::parse_exact_number(texto, v);
    } else {
        auto r = std::from_chars(texto.data(), texto.data() + texto.size(), v);
        return r.ec == std::errc{} && r.ptr == texto.data() + texto.size();
    }
}

std::string pasos(const std::vector<double>& lista)
{
    std::string out, linea;
    for (const double p : lista) {
        if (p >= 0 && p < static_cast<double>(cifras.size()) && p == std::floor(p))
            linea += cifras[static_cast<std::size_t>(p)];
        else
            linea += "(" + numero(p) + ")";
        if (linea.size() >= pasosporlinea) {
            out += "steps " + linea + "\n";
            linea.clear();
        }
    }
    if (!linea.empty())
        out += "steps " + linea + "\n";
    return out;
}

bool leerpasos(std::string_view texto, std::vector<double>& lista)
{
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '(') {
            const auto fin = texto.find(')', i);
            double v = 0;
            if (fin == std::string_view::npos || !leernumero(texto.substr(i + 1, fin - i - 1), v) || v < 0 || v > 1000)
                return false;
            lista.push_back(v);
            i = fin;
        } else {
            const auto at = cifras.find(texto[i]);
            if (at == std::string_view::npos)
                return false;
            lista.push_back(static_cast<double>(at));
        }
    }
    return true;
}

} // namespace

std::uint64_t resumen(std::string_view bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string hex16(std::uint64_t value)
{
    char buffer[17];
    for (int i = 15; i >= 0; --i, value >>= 4)
        buffer[i] = "0123456789abcdef"[value & 15];
    buffer[16] = 0;
    return buffer;
}

bool billetevalido(std::string_view billete)
{
    if (billete.empty() || billete.size() > 128 || billete.find_first_not_of('.') == std::string_view::npos)
        return false;
    for (const char c : billete)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

std::string huellajuego(std::string_view pantallas)
{
    return hex16(resumen(std::string(revisionreglas) + "\n" + std::string(pantallas)));
}

std::optional<std::string> comprobarhuella(const Repeticion& r, std::string_view huella)
{
    if (r.huella == huella)
        return std::nullopt;
    return "this replay was recorded with other rules or screens (fingerprint " + r.huella + ", this game has " +
           std::string(huella) + "): it needs " + r.version + " as it was built";
}

std::string escribirrepeticion(const Repeticion& r)
{
    std::ostringstream out;
    out << cabecera << "\nversion " << r.version << "\nfingerprint " << r.huella << "\n";
    for (const Ronda& ronda : r.rondas) {
        out << "round\n";
        if (!ronda.billete.empty())
            out << "ticket " << ronda.billete << "\n";
        out << "screen " << ronda.pantalla << "\nscene " << ronda.escena << "\nmode " << ronda.modalidad
            << "\nscores " << ronda.fichero << "\ndifficulty " << numero(ronda.dificultad) << "\nlanguage "
            << ronda.idioma << "\npause " << ronda.pospausa << "\naim " << ronda.apuntado << "\nsound " << numero(ronda.sonido) << "\nvibration "
            << numero(ronda.vibracion) << "\nsize " << ronda.ancho << "x" << ronda.alto << "\nrandom";
        for (const auto s : ronda.azar)
            out << ' ' << hex16(s);
        out << "\nstart " << numero(ronda.inicio) << "\nclock " << (ronda.relojreal ? "real" : "virtual")
            << "\nframes " << ronda.frames << "\n";
        if (ronda.relojreal)
            out << pasos(ronda.pasos);
        for (const Entrada& e : ronda.entradas)
            out << (e.enmarco ? "in " : "at ") << e.frame << ' ' << platform::input_to_text(e.evento) << "\n";
        out << "score " << ronda.puntos << "\ndisplay " << hex16(ronda.arbol) << "\nend\n";
    }
    return out.str();
}

std::variant<Repeticion, std::string> leerrepeticion(std::string_view texto, std::string_view version,
                                                      std::string_view huella)
{
    Repeticion r;
    std::istringstream in{std::string(texto)};
    std::string linea;
    int numerolinea = 0;
    auto fallo = [&](const std::string& por) {
        // A last line without its line break is where the file was cut: say so rather than only what broke.
        const bool cortada = !texto.empty() && texto.back() != '\n' && in.peek() == std::char_traits<char>::eof();
        return std::variant<Repeticion, std::string>("replay damaged at line " + std::to_string(numerolinea) + ": " +
                                                     por + (cortada ? " (the file ends there: truncated?)" : ""));
    };
    auto siguiente = [&](std::string& clave, std::string& resto) {
        if (!std::getline(in, linea))
            return false;
        ++numerolinea;
        if (!linea.empty() && linea.back() == '\r')
            linea.pop_back();
        const auto espacio = linea.find(' ');
        clave = linea.substr(0, espacio);
        resto = espacio == std::string::npos ? std::string() : linea.substr(espacio + 1);
        return true;
    };
    std::string clave, resto;
    if (!std::getline(in, linea) || (++numerolinea, linea != cabecera))
        return fallo("not a Tarvexa replay");
    if (!siguiente(clave, resto) || clave != "version")
        return fallo("expected the version");
    r.version = resto;
    if (r.version != version)
        return "this replay was recorded by " + r.version + " and needs that version to play (this is " +
               std::string(version) + ")";
    if (!siguiente(clave, resto) || clave != "fingerprint")
        return fallo("expected the fingerprint");
    r.huella = resto;
    if (!huella.empty())
        if (auto error = comprobarhuella(r, huella))
            return *error;

    while (siguiente(clave, resto)) {
        if (clave.empty())
            continue;
        if (clave != "round")
            return fallo("expected a round");
        Ronda ronda;
        bool terminada = false, conpuntos = false, conazar = false;
        while (!terminada && siguiente(clave, resto)) {
            bool ok = true;
            if (clave == "ticket") ok = billetevalido(resto) && (ronda.billete = resto, true);
            else if (clave == "screen") ronda.pantalla = resto;
            else if (clave == "scene") ronda.escena = resto;
            else if (clave == "mode") ronda.modalidad = resto;
            else if (clave == "scores") ronda.fichero = resto;
            else if (clave == "difficulty") ok = leernumero(resto, ronda.dificultad) && ronda.dificultad >= 1 && ronda.dificultad <= 3;
            else if (clave == "language") ronda.idioma = resto;
            else if (clave == "pause") ronda.pospausa = resto;
            else if (clave == "aim") {
                ok = resto == "pointer" || resto == "drag";
                ronda.apuntado = resto;
            }
            else if (clave == "sound") ok = leernumero(resto, ronda.sonido);
            else if (clave == "vibration") ok = leernumero(resto, ronda.vibracion);
            else if (clave == "size") {
                const auto x = resto.find('x');
                ok = x != std::string::npos && leernumero(std::string_view(resto).substr(0, x), ronda.ancho) &&
                     leernumero(std::string_view(resto).substr(x + 1), ronda.alto) && ronda.ancho >= 64 &&
                     ronda.alto >= 64 && ronda.ancho <= 16384 && ronda.alto <= 16384;
            } else if (clave == "random") {
                std::istringstream palabras(resto);
                std::string p;
                std::size_t n = 0;
                bool nulo = true;
                while (ok && palabras >> p) {
                    std::uint64_t v = 0;
                    auto res = std::from_chars(p.data(), p.data() + p.size(), v, 16);
                    ok = n < 4 && p.size() == 16 && res.ec == std::errc{} && res.ptr == p.data() + p.size();
                    if (ok)
                        ronda.azar[n++] = v;
                    nulo = nulo && v == 0;
                }
                ok = ok && n == 4 && !nulo;
                conazar = ok;
            } else if (clave == "start") ok = leernumero(resto, ronda.inicio) && ronda.inicio >= 0;
            else if (clave == "clock") {
                ok = resto == "real" || resto == "virtual";
                ronda.relojreal = resto == "real";
            } else if (clave == "frames") ok = leernumero(resto, ronda.frames) && ronda.frames >= 0 && ronda.frames < 100000000;
            else if (clave == "steps") ok = leerpasos(resto, ronda.pasos);
            else if (clave == "at" || clave == "in") {
                Entrada e;
                e.enmarco = clave == "in";
                const auto espacio = resto.find(' ');
                ok = espacio != std::string::npos && leernumero(std::string_view(resto).substr(0, espacio), e.frame) &&
                     e.frame >= 1 && (ronda.entradas.empty() || e.frame >= ronda.entradas.back().frame);
                if (ok) {
                    auto evento = platform::input_from_text(std::string_view(resto).substr(espacio + 1));
                    ok = evento.has_value();
                    if (ok)
                        e.evento = *evento;
                }
                if (ok)
                    ronda.entradas.push_back(e);
            } else if (clave == "score") ok = conpuntos = leernumero(resto, ronda.puntos);
            else if (clave == "display") {
                auto res = std::from_chars(resto.data(), resto.data() + resto.size(), ronda.arbol, 16);
                ok = resto.size() == 16 && res.ec == std::errc{} && res.ptr == resto.data() + resto.size();
            } else if (clave == "end") terminada = true;
            else return fallo("unknown line \"" + linea + "\"");
            if (!ok)
                return fallo("bad " + clave + " line \"" + linea + "\"");
        }
        if (!terminada)
            return fallo("the file ends inside a round (truncated?)");
        if (ronda.escena.empty() || !conpuntos || !conazar || ronda.frames < 1)
            return fallo("a round lacks its scene, random state, frames or score");
        if (ronda.relojreal && static_cast<long long>(ronda.pasos.size()) != ronda.frames)
            return fallo("the round has " + std::to_string(ronda.pasos.size()) + " frame steps for " +
                         std::to_string(ronda.frames) + " frames");
        if (!ronda.entradas.empty() && ronda.entradas.back().frame > ronda.frames)
            return fallo("an input comes after the round's last frame");
        r.rondas.push_back(std::move(ronda));
    }
    if (r.rondas.empty())
        return fallo("no round (truncated?)");
    return r;
}

} // namespace replays
