/*
 * Turns recorded rounds into line-based text and back, and computes the digests that tie a
 * recording to its rules and its outcome. The writer does no checks, while the reader tests each
 * line as it comes and then the round as a whole, and returns either the complete structure or a
 * message, not a partial result. Both directions share the header, the character table and the
 * exact number format, so a change on one side needs its match on the other. The reader needs the
 * header, version and fingerprint in that order before the rounds.
 */
#include "replays/repeticion.h"

#include "platform/runtime/log.h"
#include "replays/diaria.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace replays {

namespace {

constexpr std::string_view cabecera = "tarvexa replay ";
// Raise when a level's rules, tables or timing change: replays of the old rules are refused.
constexpr std::string_view revisionreglas = "rules 1";
// Frame steps of 0 to 61 ms take one character each; others are written out in brackets.
constexpr std::string_view cifras = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The length is tested after a step is added, so this is where a line is closed and not its
// maximum: a bracketed step added at 59 characters takes the line past 60.
constexpr std::size_t pasosporlinea = 60;

std::string numero(double v)
{
    return platform::exact_number(v);
}

// The text must be a number from its first character to its last: "12x" and "" are refused, and so
// is an integer too large for T. The reader leans on this to reject trailing junk, so the pointer
// test matters as much as the error code.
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

// Steps of 16, 17 and 61 ms become "ghZ". A fractional or negative step, or one from 62 up, goes
// in brackets through numero, so that it is read back as the same value.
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
    // The loop only writes out full lines, so the remainder is added here. An empty list gives no
    // line at all.
    if (!linea.empty())
        out += "steps " + linea + "\n";
    return out;
}

// Adds to the list and does not replace it, because a long round has several steps lines that make
// up one sequence. The frame limit is tested before each addition, so it holds for the sum of
// those lines and not just for one.
bool leerpasos(std::string_view texto, std::vector<double>& lista)
{
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (lista.size() >= static_cast<std::size_t>(kMaximoFrames))
            return false;
        if (texto[i] == '(') {
            const auto fin = texto.find(')', i);
            double v = 0;
            if (fin == std::string_view::npos || !leernumero(texto.substr(i + 1, fin - i - 1), v) || v < 0 || v > kMaximoPaso)
                return false;
            lista.push_back(v);
            // Leaves i on the closing bracket, and the loop's own increment then moves past it.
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

bool coordenada(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaximoCoordenada;
}

bool numeroentero(int v)
{
    return v >= -1000000 && v <= 1000000;
}

} // namespace

// Goes through the event kinds that carry coordinates, numbers or axis values. A kind not tested
// here, such as a key, passes as it is.
bool entradaenlimites(const platform::InputEvent& evento)
{
    using namespace platform;
    if (const auto* t = std::get_if<TouchInput>(&evento))
        return numeroentero(t->finger) && coordenada(t->x) && coordenada(t->y);
    if (const auto* w = std::get_if<WheelInput>(&evento))
        return coordenada(w->x) && coordenada(w->y) && std::isfinite(w->notches) && std::fabs(w->notches) <= 1000;
    if (const auto* p = std::get_if<PointerInput>(&evento))
        return coordenada(p->x) && coordenada(p->y);
    if (const auto* b = std::get_if<MouseButtonInput>(&evento))
        return coordenada(b->x) && coordenada(b->y);
    if (const auto* pad = std::get_if<PadPlugInput>(&evento))
        return numeroentero(pad->pad);
    if (const auto* boton = std::get_if<PadButtonInput>(&evento))
        return numeroentero(boton->pad);
    if (const auto* eje = std::get_if<PadAxisInput>(&evento))
        return numeroentero(eje->pad) && std::isfinite(eje->value) && eje->value >= -1 && eje->value <= 1;
    return true;
}

// The result is fed back in as `h` for the next change, starting from kAciertosIniciales. The
// digest therefore depends on the order of the changes as well as on their values.
std::uint64_t sumaraciertos(std::uint64_t h, long long frame, double puntos)
{
    // FNV-1a over the frame's and the change's bytes, in a fixed (little-endian) order.
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof puntos);
    // Copies the bits and does not convert the value: as integers, changes of 0.25 and 0.5 would
    // both become 0 and give the same digest.
    std::memcpy(&bits, &puntos, sizeof bits);
    for (const std::uint64_t palabra : {static_cast<std::uint64_t>(frame), bits})
        for (int i = 0; i < 8; ++i) {
            // Taking the bytes by shifting, lowest first, gives the same digest whatever byte
            // order the machine uses in memory.
            h ^= (palabra >> (8 * i)) & 0xff;
            h *= 0x100000001b3ULL;
        }
    return h;
}

std::uint64_t resumen(std::string_view bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // Reading each byte as unsigned keeps values above 127 from being sign-extended, which would
    // flip the upper bits of the digest where char is signed. Empty input returns the starting
    // value.
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Fills the digits from the last to the first and keeps leading zeros, so 255 gives
// "00000000000000ff". The reader depends on the fixed width, since hexadecimal16 refuses any other
// length.
std::string hex16(std::uint64_t value)
{
    char buffer[17];
    for (int i = 15; i >= 0; --i, value >>= 4)
        buffer[i] = "0123456789abcdef"[value & 15];
    buffer[16] = 0;
    return buffer;
}

// The accepted characters include neither a space nor a line break, so a valid ticket stays one
// word on its own line of the replay text.
bool billetevalido(std::string_view billete)
{
    if (billete.empty() || billete.size() > 128 || billete.find_first_not_of('.') == std::string_view::npos)
        return false;
    for (const char c : billete)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

// The digest covers the catalogue byte for byte, so even a change of white space in it gives
// another fingerprint and older replays are refused.
std::string huellajuego(std::string_view pantallas)
{
    return hex16(resumen(std::string(revisionreglas) + "\n" + std::string(pantallas)));
}

// A filled result means refusal and holds the message; the comparison is of the exact text.
std::optional<std::string> comprobarhuella(const Repeticion& r, std::string_view huella)
{
    if (r.huella == huella)
        return std::nullopt;
    return "this replay was recorded with other rules or screens (fingerprint " + r.huella + ", this game has " +
           std::string(huella) + "): it needs " + r.version + " as it was built";
}

// Texts are written to the end of their line, and the reader splits only at the first space, so a
// name with spaces comes back whole. Optional lines are left out when their value is empty or
// false, and the reader's defaults then stand for them.
std::string escribirrepeticion(const Repeticion& r)
{
    std::ostringstream out;
    out << cabecera << r.formato << "\nversion " << r.version << "\nfingerprint " << r.huella << "\n";
    for (const Ronda& ronda : r.rondas) {
        out << "round\n";
        // Must stay directly after "round": the reader refuses a ticket that follows the screen
        // line.
        if (!ronda.billete.empty())
            out << "ticket " << ronda.billete << "\n";
        out << "screen " << ronda.pantalla << "\nscene " << ronda.escena << "\nmode " << ronda.modalidad
            << "\nscores " << ronda.fichero << "\ndifficulty " << numero(ronda.dificultad) << "\nlanguage "
            << ronda.idioma << "\npause " << ronda.pospausa << "\naim " << ronda.apuntado << "\nsound " << numero(ronda.sonido) << "\nvibration "
            << numero(ronda.vibracion) << "\nsize " << ronda.ancho << "x" << ronda.alto << "\nrandom";
        for (const auto s : ronda.azar)
            out << ' ' << hex16(s);
        out << "\n";
        if (!ronda.dia.empty())
            out << "date " << ronda.dia << "\n";
        out << "start " << numero(ronda.inicio) << "\nclock " << (ronda.relojreal ? "real" : "virtual") << "\n";
        if (ronda.autojugador)
            out << "autoplay\n";
        out << "frames " << ronda.frames << "\n";
        // A virtual clock needs no list, because the player rebuilds its equal steps from the
        // frame count alone.
        if (ronda.relojreal)
            out << pasos(ronda.pasos);
        for (const Entrada& e : ronda.entradas)
            out << (e.enmarco ? "in " : "at ") << e.frame << ' ' << platform::input_to_text(e.evento) << "\n";
        out << "score " << ronda.puntos << "\ndisplay " << hex16(ronda.arbol) << "\n";
        // A round read from format 1 has no hits digest. Leaving the line out keeps such a replay
        // readable when it is written again, because the reader refuses "hits" in format 1.
        if (ronda.conaciertos)
            out << "hits " << hex16(ronda.aciertos) << "\n";
        out << "end\n";
    }
    return out.str();
}

namespace {

// The length test is needed beside the parse, which alone would accept a short number such as
// "ff".
bool hexadecimal16(std::string_view texto, std::uint64_t& v)
{
    auto res = std::from_chars(texto.data(), texto.data() + texto.size(), v, 16);
    return texto.size() == 16 && res.ec == std::errc{} && res.ptr == texto.data() + texto.size();
}

// A line's first word and the rest after its space.
struct Linea {
    // These are views into the text being read and are replaced with each new line, so whatever
    // must outlast the line is copied into a string.
    std::string_view texto, clave, resto;
};

} // namespace

// An outer loop finds the rounds and an inner one takes a round's lines up to "end". The first
// fault ends the reading with a message: fallo reports damage with its line number, and
// rechazoversion reports an intact file that needs another game and sets the flag.
std::variant<Repeticion, std::string> leerrepeticion(std::string_view texto, std::string_view version,
                                                      std::string_view huella, bool* otraversion)
{
    // Cleared at the start, so every refusal through fallo, and a successful read, leaves it
    // false.
    if (otraversion)
        *otraversion = false;
    if (texto.size() > kMaximoBytes)
        return "replay damaged: " + std::to_string(texto.size()) + " bytes, more than a replay may have (" +
               std::to_string(kMaximoBytes) + ")";
    Repeticion r;
    std::size_t at = 0;
    int numerolinea = 0;
    auto fallo = [&](const std::string& por) {
        // A last line without its line break is where the file was cut: say so rather than only what broke.
        const bool cortada = !texto.empty() && texto.back() != '\n' && at >= texto.size();
        return std::variant<Repeticion, std::string>("replay damaged at line " + std::to_string(numerolinea) + ": " +
                                                     por + (cortada ? " (the file ends there: truncated?)" : ""));
    };
    auto rechazoversion = [&](std::string mensaje) {
        if (otraversion)
            *otraversion = true;
        return std::variant<Repeticion, std::string>(std::move(mensaje));
    };
    Linea l;
    // The next line, its CR (of a CRLF file) taken off.
    auto siguiente = [&]() {
        if (at >= texto.size())
            return false;
        auto fin = texto.find('\n', at);
        if (fin == std::string_view::npos)
            fin = texto.size();
        l.texto = texto.substr(at, fin - at);
        // After a last line without a line break this is one past the end of the text, which is
        // why the end test above uses >= and not ==.
        at = fin + 1;
        ++numerolinea;
        if (!l.texto.empty() && l.texto.back() == '\r')
            l.texto.remove_suffix(1);
        const auto espacio = l.texto.find(' ');
        // Without a space the position is npos, so the whole line becomes the key and the rest is
        // empty, as with "round", "autoplay" and "end".
        l.clave = l.texto.substr(0, espacio);
        l.resto = espacio == std::string_view::npos ? std::string_view() : l.texto.substr(espacio + 1);
        return true;
    };
    auto citada = [&] { return "\"" + platform::log_excerpt(l.texto, 120) + "\""; };

    if (!siguiente() || l.texto.substr(0, cabecera.size()) != cabecera)
        return fallo("not a Tarvexa replay");
    const std::string_view formato = l.texto.substr(cabecera.size());
    if (formato == "1" || formato == "2") {
        // The text is known to be exactly one digit here, so subtracting '0' gives the number.
        r.formato = formato[0] - '0';
    } else {
        return rechazoversion("this replay is in format " + platform::log_excerpt(formato, 20) +
                              ", which this game cannot read (it reads formats 1 and 2): it needs the game that wrote it");
    }
    if (!siguiente() || l.clave != "version")
        return fallo("expected the version");
    r.version = std::string(l.resto);
    // Tested before the rounds are read, so a replay of another version is reported as such and
    // not as damaged because of lines this version does not know.
    if (r.version != version)
        return rechazoversion("this replay was recorded by " + platform::log_excerpt(r.version, 60) +
                              " and needs that version to play (this is " + std::string(version) + ")");
    if (!siguiente() || l.clave != "fingerprint")
        return fallo("expected the fingerprint");
    r.huella = std::string(l.resto);
    if (!huella.empty())
        if (auto error = comprobarhuella(r, huella))
            return rechazoversion(*error);

    while (siguiente()) {
        // Blank lines are skipped between rounds only. Inside a round they fall through to the
        // unknown-line refusal.
        if (l.clave.empty())
            continue;
        if (l.clave != "round")
            return fallo("expected a round");
        if (r.rondas.size() >= kMaximoRondas)
            return fallo("more than " + std::to_string(kMaximoRondas) + " rounds");
        Ronda ronda;
        // A new Ronda says it has a hits digest, so this is cleared and only a valid "hits" line
        // sets it.
        ronda.conaciertos = false;
        // These record that a line was seen where the value cannot tell: a score of 0 is valid,
        // and the size has a usable default.
        bool terminada = false, conpuntos = false, conazar = false, conarbol = false, contamano = false;
        while (!terminada && siguiente()) {
            bool ok = true;
            const std::string_view clave = l.clave, resto = l.resto;
            // Apart from the ticket, the keys may come in any order. A repeated key replaces the
            // earlier value, while "steps", "at" and "in" lines add to their lists.
            if (clave == "ticket") {
                // Right after `round`, as the client writes it.
                ok = billetevalido(resto) && ronda.billete.empty() && ronda.pantalla.empty();
                ronda.billete = std::string(resto);
            } else if (clave == "screen") ronda.pantalla = std::string(resto);
            else if (clave == "scene") ronda.escena = std::string(resto);
            else if (clave == "mode") ronda.modalidad = std::string(resto);
            else if (clave == "scores") ronda.fichero = std::string(resto);
            else if (clave == "difficulty") ok = leernumero(resto, ronda.dificultad) && (ronda.dificultad == 1 || ronda.dificultad == 2 || ronda.dificultad == 3);
            else if (clave == "language") ronda.idioma = std::string(resto);
            else if (clave == "pause") ronda.pospausa = std::string(resto);
            else if (clave == "aim") {
                ok = resto == "pointer" || resto == "drag";
                ronda.apuntado = std::string(resto);
            }
            else if (clave == "sound") ok = leernumero(resto, ronda.sonido) && (ronda.sonido == 0 || ronda.sonido == 1);
            else if (clave == "vibration") ok = leernumero(resto, ronda.vibracion) && (ronda.vibracion == 0 || ronda.vibracion == 1);
            else if (clave == "size") {
                // "960x640" is split at its first x. A text such as "960x640x2" fails because the
                // second number must use up all that follows.
                const auto x = resto.find('x');
                ok = x != std::string::npos && leernumero(resto.substr(0, x), ronda.ancho) &&
                     leernumero(resto.substr(x + 1), ronda.alto) && ronda.ancho >= 64 && ronda.alto >= 64 &&
                     ronda.ancho <= kMaximoTamano && ronda.alto <= kMaximoTamano;
                contamano = ok;
            } else if (clave == "random") {
                // Exactly four words of 16 digits are needed, 67 characters with their single
                // spaces. `desde` then runs 0, 17, 34, 51 and 68, and 68 ends the loop. The <=
                // lets an empty rest or a trailing space produce an empty word, which is refused.
                std::size_t n = 0, desde = 0;
                bool nulo = true;
                while (ok && desde <= resto.size()) {
                    auto hasta = resto.find(' ', desde);
                    if (hasta == std::string_view::npos)
                        hasta = resto.size();
                    std::uint64_t v = 0;
                    ok = n < 4 && hexadecimal16(resto.substr(desde, hasta - desde), v);
                    if (ok)
                        ronda.azar[n++] = v;
                    // One word other than zero is enough; a state of four zeros is refused below.
                    nulo = nulo && v == 0;
                    desde = hasta + 1;
                }
                ok = ok && n == 4 && !nulo;
                conazar = ok;
            } else if (clave == "date") {
                ok = leerdia(resto).has_value();
                ronda.dia = std::string(resto);
            } else if (clave == "start") ok = leernumero(resto, ronda.inicio) && ronda.inicio >= 0 && ronda.inicio <= kMaximoInicio;
            else if (clave == "clock") {
                ok = resto == "real" || resto == "virtual";
                ronda.relojreal = resto == "real";
            } else if (clave == "autoplay") {
                ok = resto.empty();
                ronda.autojugador = true;
            } else if (clave == "frames") ok = leernumero(resto, ronda.frames) && ronda.frames >= 1 && ronda.frames <= kMaximoFrames;
            else if (clave == "steps") ok = leerpasos(resto, ronda.pasos);
            else if (clave == "at" || clave == "in") {
                Entrada e;
                e.enmarco = clave == "in";
                // Only the first space separates the frame from the event, whose own text may hold
                // more. Frames may repeat but not go back, because the player walks the list once
                // with a single index.
                const auto espacio = resto.find(' ');
                ok = ronda.entradas.size() < kMaximoEntradas && espacio != std::string::npos &&
                     leernumero(resto.substr(0, espacio), e.frame) && e.frame >= 1 && e.frame <= kMaximoFrames &&
                     (ronda.entradas.empty() || e.frame >= ronda.entradas.back().frame);
                if (ok) {
                    auto evento = platform::input_from_text(resto.substr(espacio + 1));
                    ok = evento.has_value() && entradaenlimites(*evento);
                    if (ok)
                        e.evento = *evento;
                }
                if (ok)
                    ronda.entradas.push_back(e);
            } else if (clave == "score") ok = conpuntos = leernumero(resto, ronda.puntos);
            else if (clave == "display") ok = conarbol = hexadecimal16(resto, ronda.arbol);
            else if (clave == "hits") ok = ronda.conaciertos = r.formato >= 2 && hexadecimal16(resto, ronda.aciertos);
            else if (clave == "end") terminada = true;
            else return fallo("unknown line " + citada());
            // Tested before the next line is read, so the line number and the quoted text in the
            // message belong to the faulty line.
            if (!ok)
                return fallo("bad " + platform::log_excerpt(clave, 20) + " line " + citada());
        }
        if (!terminada)
            return fallo("the file ends inside a round (truncated?)");
        // A missing "frames" line is caught by its default of 0. Lines not tested here, such as
        // the language or the sound, may be absent and keep the defaults of Ronda.
        if (ronda.escena.empty() || !conpuntos || !conazar || ronda.frames < 1 || !contamano)
            return fallo("a round lacks its scene, size, random state, frames or score");
        if (!conarbol)
            return fallo("a round lacks its display digest");
        // Format 1 rounds pass without the digest, and the player then leaves out that comparison.
        if (r.formato >= 2 && !ronda.conaciertos)
            return fallo("a round lacks its hits digest");
        // The player takes one step for each frame, so 3 frames with "steps gh" are refused. This
        // can only be tested now, as "frames" may come after the steps.
        if (ronda.relojreal && static_cast<long long>(ronda.pasos.size()) != ronda.frames)
            return fallo("the round has " + std::to_string(ronda.pasos.size()) + " frame steps for " +
                         std::to_string(ronda.frames) + " frames");
        // Inputs are already known to be in frame order, so testing the last one covers them all.
        if (!ronda.entradas.empty() && ronda.entradas.back().frame > ronda.frames)
            return fallo("an input comes after the round's last frame");
        r.rondas.push_back(std::move(ronda));
    }
    if (r.rondas.empty())
        return fallo("no round (truncated?)");
    return r;
}

} // namespace replays
