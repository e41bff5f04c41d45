/*
 * Looks a key up in one language file at a time, the player's first and English second, keeping
 * nothing between calls.
 */
#include "core/textos.h"

#include "platform/storage/config.h"

namespace core {

namespace {

// An unresolved path, an unreadable file and an absent key all give nullopt, so the caller simply
// tries its next fallback.
std::optional<std::string> buscar(const platform::Folders& folders, const std::string& idioma, const std::string& clave)
{
    const auto ruta = folders.resolve(platform::Folder::Resource, "textos_" + idioma + ".txt");
    const auto textos = ruta ? platform::read_config_file(*ruta) : std::nullopt;
    if (!textos)
        return std::nullopt;
    const auto it = textos->find(clave);
    if (it == textos->end())
        return std::nullopt;
    std::string texto;
    const std::string& escrito = it->second;
    for (std::size_t i = 0; i < escrito.size(); ++i) {
        // At a final lone backslash compare sees one character, finds no match, and the backslash
        // is copied.
        if (escrito.compare(i, 2, "\\n") == 0) {
            texto.push_back('\n');
            ++i;
        } else {
            texto.push_back(escrito[i]);
        }
    }
    return texto;
}

} // namespace

std::string textoidioma(const platform::Folders& folders, const std::string& idioma, const std::string& clave)
{
    if (auto texto = buscar(folders, idioma, clave))
        return *texto;
    if (auto texto = buscar(folders, "english", clave))
        return *texto;
    return clave;
}

} // namespace core
