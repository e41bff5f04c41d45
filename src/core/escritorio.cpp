#include "core/escritorio.h"

#include "core/game_state.h"
#include "platform/runtime/log.h"

#include <algorithm>

namespace core {

namespace {
const OpcionEscritorio* buscar(const std::string& clave)
{
    const auto& todas = opcionesescritorio();
    auto it = std::find_if(todas.begin(), todas.end(), [&](const OpcionEscritorio& o) { return o.clave == clave; });
    return it == todas.end() ? nullptr : &*it;
}
} // namespace

const std::vector<OpcionEscritorio>& opcionesescritorio()
{
    static const std::vector<OpcionEscritorio> opciones = {
        {kPrefApuntado, "ajuste_apuntado.png", {{"pointer", "opcion_puntero.png"}, {"drag", "opcion_arrastre.png"}},
         "pointer"},
        {kPrefMusica, "ajuste_musica.png",
         {{"normal", "opcion_musica_normal.png"}, {"low", "opcion_musica_baja.png"}, {"off", "opcion_no.png"}},
         "normal"},
    };
    return opciones;
}

void cargarpreferencias(GameState& estado, const platform::Folders& folders)
{
    estado.preferencias.load(folders.root(platform::Folder::Documents) / kFicheroPreferencias);
}

std::string preferencia(const GameState& estado, const std::string& clave)
{
    const OpcionEscritorio* opcion = buscar(clave);
    if (!opcion)
        return "";
    const auto guardado = estado.preferencias.get(clave);
    if (guardado)
        for (const auto& v : opcion->valores)
            if (v.valor == *guardado)
                return *guardado;
    return opcion->porfalta;
}

bool fijarpreferencia(GameState& estado, const std::string& clave, const std::string& valor)
{
    const OpcionEscritorio* opcion = buscar(clave);
    if (!opcion || std::none_of(opcion->valores.begin(), opcion->valores.end(),
                                [&](const OpcionEscritorio::Valor& v) { return v.valor == valor; }))
        return false;
    platform::log_line("Preferencia " + clave + ": " + valor);
    return estado.preferencias.set(clave, valor);
}

bool apuntadopuntero(const GameState& estado)
{
    if (estado.apuntadoronda)
        return *estado.apuntadoronda == "pointer";
    return preferencia(estado, kPrefApuntado) == "pointer";
}

} // namespace core
