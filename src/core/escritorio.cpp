/*
 * Holds the table of desktop options and reads and writes their values, kept as text in the game
 * state's preferences. Reading is lenient and falls back to a default, while writing refuses a
 * value the option does not accept. Volumes take any whole number from 0 to 100, the other options
 * only their listed values. cargarpreferencias has to run before the readers can see what the file
 * holds.
 */
#include "core/escritorio.h"

#include "core/game_state.h"
#include "platform/runtime/log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace core {

namespace {
// A stored volume: a whole number from 0 to 100, or one of the words of the music's first choices.
std::optional<int> leervolumen(const std::string& texto)
{
    if (texto == "normal")
        return 100;
    if (texto == "low")
        return 40;
    if (texto == "off")
        return 0;
    // from_chars stops at the first character that is no digit, so the end is checked as well:
    // "80%" is refused, and so are an empty text, "-5" and "101".
    int v = -1;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    if (r.ec != std::errc{} || r.ptr != texto.data() + texto.size() || v < 0 || v > 100)
        return std::nullopt;
    return v;
}

// The steps a volume is chosen in; full, low and off keep the pictures of the music's first choices.
const std::vector<OpcionEscritorio::Valor> pasosvolumen = {
    {"100", "opcion_musica_normal.png"}, {"80", "opcion_volumen_80.png"}, {"60", "opcion_volumen_60.png"},
    {"40", "opcion_musica_baja.png"},    {"20", "opcion_volumen_20.png"}, {"0", "opcion_no.png"}};

// Null for an unknown key. The pointer stays good, since the table is static and const.
const OpcionEscritorio* buscar(const std::string& clave)
{
    const auto& todas = opcionesescritorio();
    auto it = std::find_if(todas.begin(), todas.end(), [&](const OpcionEscritorio& o) { return o.clave == clave; });
    return it == todas.end() ? nullptr : &*it;
}
} // namespace

const std::vector<OpcionEscritorio>& opcionesescritorio()
{
    // Each default must be one of its option's values, because preferencia returns it unchecked;
    // the final true marks a volume.
    static const std::vector<OpcionEscritorio> opciones = {
        {kPrefApuntado, "ajuste_apuntado.png", {{"pointer", "opcion_puntero.png"}, {"drag", "opcion_arrastre.png"}},
         "pointer"},
        {kPrefMusica, "ajuste_musica.png", pasosvolumen, "100", true},
        {kPrefEfectos, "ajuste_efectos.png", pasosvolumen, "100", true},
        {kPrefContraste, "ajuste_contraste.png",
         {{"normal", "opcion_contraste_normal.png"}, {"high", "opcion_contraste_alto.png"}}, "normal"},
    };
    return opciones;
}

void cargarpreferencias(GameState& estado, const platform::Folders& folders)
{
    estado.preferencias.load(folders.root(platform::Folder::Documents) / kFicheroPreferencias);
    // A choice stored with a value it does not have (a file written by hand) is read as its default.
    for (const OpcionEscritorio& opcion : opcionesescritorio()) {
        // This only logs: the stored value stays as it is, and preferencia does the falling back
        // at each read.
        const auto guardado = estado.preferencias.get(opcion.clave);
        if (!guardado || opcion.volumen)
            continue; // a volume says so where it is read
        if (std::none_of(opcion.valores.begin(), opcion.valores.end(),
                         [&](const OpcionEscritorio::Valor& v) { return v.valor == *guardado; }))
            platform::log_line("Preferencia no valida: " + opcion.clave + "=" + *guardado + " (se usa " +
                               opcion.porfalta + ")");
    }
}

std::string preferencia(const GameState& estado, const std::string& clave)
{
    const OpcionEscritorio* opcion = buscar(clave);
    if (!opcion)
        return "";
    const auto guardado = estado.preferencias.get(clave);
    if (opcion->volumen) {
        // Rounding undoes the division by 100, which can leave 28.999... for a stored 29. The
        // nearest step is then shown: 33 gives "40", and 50, as far from 60 as from 40, gives
        // "60", the first in the list.
        const int v = static_cast<int>(std::lround(volumen(estado, clave) * 100));
        const auto cerca = std::min_element(opcion->valores.begin(), opcion->valores.end(), [&](const auto& a, const auto& b) {
            return std::abs(std::stoi(a.valor) - v) < std::abs(std::stoi(b.valor) - v);
        });
        return cerca->valor;
    }
    if (guardado)
        for (const auto& v : opcion->valores)
            if (v.valor == *guardado)
                return *guardado;
    // Reached when nothing is stored or the stored value is not in the list.
    return opcion->porfalta;
}

// False for an unknown key or a refused value, with nothing changed; otherwise the result of the
// store's own set.
bool fijarpreferencia(GameState& estado, const std::string& clave, const std::string& valor)
{
    const OpcionEscritorio* opcion = buscar(clave);
    if (opcion && opcion->volumen) {
        const auto v = leervolumen(valor);
        if (!v)
            return false;
        platform::log_line("Preferencia " + clave + ": " + std::to_string(*v));
        // Words are stored as numbers, "low" as "40", and a volume between steps, such as 33, is
        // kept exactly.
        return estado.preferencias.set(clave, std::to_string(*v));
    }
    if (!opcion || std::none_of(opcion->valores.begin(), opcion->valores.end(),
                                [&](const OpcionEscritorio::Valor& v) { return v.valor == valor; }))
        return false;
    platform::log_line("Preferencia " + clave + ": " + valor);
    return estado.preferencias.set(clave, valor);
}

// A factor from 0 to 1. A missing or unreadable volume plays at full, and an unreadable one is
// logged at every read.
double volumen(const GameState& estado, const std::string& clave)
{
    const auto guardado = estado.preferencias.get(clave);
    if (!guardado)
        return 1;
    const auto v = leervolumen(*guardado);
    if (!v) {
        platform::log_line("Volumen no valido en " + clave + " (se usa 100)");
        return 1;
    }
    return *v / 100.0;
}

platform::Bindings controlesdepreferencias(const GameState& estado)
{
    // Passes all the stored entries, volumes and other choices among them, not just the controls.
    return platform::bindings_of_entries(estado.preferencias.values());
}

bool fijarcontroles(GameState& estado, const platform::Bindings& controles)
{
    platform::log_line("Preferencia: controles");
    // Hands over the whole set of bindings in one call rather than key by key.
    return estado.preferencias.set_all(platform::binding_entries(controles));
}

bool altocontraste(const GameState& estado)
{
    // An invalid stored contrast has already become "normal" in preferencia, so it gives false.
    return preferencia(estado, kPrefContraste) == "high";
}

bool apuntadopuntero(const GameState& estado)
{
    // While the round has its own aiming mode it wins over the stored choice, and any value but
    // "pointer" means false.
    if (estado.apuntadoronda)
        return *estado.apuntadoronda == "pointer";
    return preferencia(estado, kPrefApuntado) == "pointer";
}

} // namespace core
