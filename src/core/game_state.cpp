/*
 * Holds the setters of the state the scenes share and the readers that turn file text into
 * numbers. Setters overwrite their field and some also log, while two reach further: the
 * difficulty one updates the daily round's saved choice, and the language one calls idiomaenuso.
 * guardarpartida and restaurarpartida copy the same twelve fields out and back around a round that
 * is not the player's. semillamundial derives a seed from the ticket, the mode and the current
 * screen's name, so those must be set before it is asked.
 */
#include "core/game_state.h"

#include "core/tablamundial.h"
#include "platform/runtime/log.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <utility>

namespace core {

std::vector<FilaGC> tablapuntuacionesGC(const std::vector<std::string>& identificadores)
{
    std::vector<FilaGC> filas;
    filas.reserve(categoriasGC.size());
    for (std::size_t i = 0; i < categoriasGC.size(); ++i) {
        FilaGC fila;
        fila.categoria = std::string(categoriasGC[i]);
        if (i < identificadores.size())
            fila.identificador = identificadores[i];
        filas.push_back(std::move(fila));
    }
    return filas;
}

void TwitterCredenciales::iniciar(std::string key, std::string secret, std::string callback_url)
{
    consumer_key = std::move(key);
    consumer_secret = std::move(secret);
    callback = std::move(callback_url);
    platform::log_line(configurado() ? "Twitter: credenciales cargadas" : "Twitter: sin configurar");
}

double anumero(std::string_view texto)
{
    const std::string s(texto);
    const char* inicio = s.c_str();
    char* fin = nullptr;
    // strtod sets errno on a range error but does not clear it, so a leftover ERANGE would turn a
    // good number into 0.
    errno = 0;
    const double valor = std::strtod(inicio, &fin);
    if (fin == inicio || errno == ERANGE)
        return 0;
    // strtod skips leading blanks by itself; the trailing ones are skipped here, so " 12 \n" gives
    // 12 while "12a" stops at the 'a' and gives 0.
    while (*fin == ' ' || *fin == '\t' || *fin == '\n' || *fin == '\r')
        ++fin;
    return *fin == '\0' ? valor : 0;
}

long long apuntos(std::string_view texto)
{
    constexpr auto kBlancos = " \t\n\r";
    const auto inicio = texto.find_first_not_of(kBlancos);
    if (inicio == std::string_view::npos)
        return 0;
    const std::string_view cifra = texto.substr(inicio, texto.find_last_not_of(kBlancos) + 1 - inicio);
    // Whole numbers are read exactly, as far as 64 bits reach; past them they stop at the nearer end.
    long long entero = 0;
    const auto [fin, error] = std::from_chars(cifra.data(), cifra.data() + cifra.size(), entero);
    // Only a text used up to its end counts as whole: "1.5e3" stops at the point and goes on to
    // the reading below, which gives 1500.
    if (fin == cifra.data() + cifra.size()) {
        if (error == std::errc{})
            return entero;
        // On overflow from_chars still moves past all the digits, so the sign alone tells which
        // limit applies.
        if (error == std::errc::result_out_of_range)
            return cifra.front() == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    }
    // Anything else ("1.5e3", "+7", "1e400") through the floating-point reading, limits included.
    const std::string s(cifra);
    char* final = nullptr;
    const double valor = std::strtod(s.c_str(), &final);
    // NaN is the one value that differs from itself; it would pass both limit tests below and
    // reach the cast.
    if (final == s.c_str() || *final != '\0' || valor != valor)
        return 0;
    constexpr double kDosA63 = 9223372036854775808.0;
    // Adding a half and rounding down takes 2.5 to 3 and -2.5 to -2.
    const double redondeado = std::floor(valor + 0.5);
    // The limits are tested on the double, before the cast, because casting one outside the range
    // is undefined. The largest 64-bit integer has no exact double, so the test is against 2^63
    // itself.
    if (redondeado >= kDosA63)
        return std::numeric_limits<long long>::max();
    if (redondeado <= -kDosA63)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(redondeado);
}

void GameState::actualizar_ficheropuntuacion(std::string fichero, std::string pantalla, std::string escena,
                                             double indice)
{
    ficheropuntos = std::move(fichero);
    pantallaenjuego = std::move(pantalla);
    ficpantallaenjuego = std::move(escena);
    indicepuntuacionGC = indice;
}

void GameState::actualizar_ficheropuntuacion(std::string fichero, std::string pantalla, std::string escena,
                                             std::string_view indice)
{
    actualizar_ficheropuntuacion(std::move(fichero), std::move(pantalla), std::move(escena), anumero(indice));
}

void GameState::actualizar_modalidad(std::string valor)
{
    modalidad = std::move(valor);
}

GameState::Partida GameState::guardarpartida() const
{
    // The values follow the order of Partida's fields. Six of them in a row are strings, so two
    // swapped ones would still compile.
    return {dificultad, sonido, vibracion, pospausa, idioma, modalidad, ficheropuntos, pantallaenjuego,
            ficpantallaenjuego, indicepuntuacionGC, diaria, apuntadoronda};
}

void GameState::restaurarpartida(const Partida& p)
{
    // Fields are assigned directly: the setters would also call idiomaenuso and write the restored
    // difficulty into the daily round. The world ticket is not part of the copy and stays as it
    // is.
    dificultad = p.dificultad;
    sonido = p.sonido;
    vibracion = p.vibracion;
    pospausa = p.pospausa;
    idioma = p.idioma;
    modalidad = p.modalidad;
    ficheropuntos = p.ficheropuntos;
    pantallaenjuego = p.pantallaenjuego;
    ficpantallaenjuego = p.ficpantallaenjuego;
    indicepuntuacionGC = p.indicepuntuacionGC;
    diaria = p.diaria;
    apuntadoronda = p.apuntadoronda;
}

void GameState::actualizar_dificultad(double valor)
{
    dificultad = valor;
    if (diaria)
        diaria->dificultadjugador = valor; // the player's choice, for after the daily round
    platform::log_line("dificultad: " + platform::format_number(valor));
}

void GameState::actualizar_sonido(double valor)
{
    sonido = valor;
    platform::log_line("sonido: " + platform::format_number(valor));
}

void GameState::actualizar_vibracion(double valor)
{
    vibracion = valor;
    platform::log_line("vibracion: " + platform::format_number(valor));
}

void GameState::actualizar_pospausa(std::string valor)
{
    pospausa = std::move(valor);
    platform::log_line("pospausa: " + pospausa);
}

void GameState::actualizar_idioma(std::string valor)
{
    idioma = std::move(valor);
    platform::log_line("idioma: " + idioma);
    // Calling an empty std::function throws, so a language set before the callback is installed is
    // only stored.
    if (idiomaenuso)
        idiomaenuso(idioma);
}

void GameState::actualizar_iniciojuego(bool valor)
{
    iniciojuego = valor;
    platform::log_line(std::string("iniciojuego: ") + (valor ? "true" : "false"));
}

std::uint64_t GameState::semillamundial() const
{
    if (!mundial)
        return 0;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (modalidad.rfind("Tour-", 0) != 0)
        return mundial->semilla;
    for (std::size_t i = 0; i < infopantallas.child.size(); ++i) {
        // By name: two screens can share a level scene.
        const XmlNode* nombre = infopantallas.child[i].child_at(1);
        if (nombre && nombre->text() == pantallaenjuego)
            return semillarondatour(mundial->semilla, i);
    }
    // A tour whose current screen is not found in the catalogue falls back to the ticket's own
    // seed.
    return mundial->semilla;
}

} // namespace core
