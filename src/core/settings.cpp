#include "core/settings.h"

#include <utility>

namespace core {

namespace {

constexpr std::size_t kPosicionActual = 3; // child 3 of an entry holds its current value

} // namespace

std::string valorsetting(const XmlNode& settings, std::size_t entrada)
{
    const XmlNode* entry = settings.child_at(entrada);
    const XmlNode* actual = entry != nullptr ? entry->child_at(kPosicionActual) : nullptr;
    return actual != nullptr ? actual->text() : std::string();
}

bool fijarsetting(XmlNode& settings, std::size_t entrada, std::string valor)
{
    XmlNode* entry = settings.child_at(entrada);
    XmlNode* actual = entry != nullptr ? entry->child_at(kPosicionActual) : nullptr;
    if (actual == nullptr)
        return false;
    actual->value = std::move(valor);
    return true;
}

std::string textosettings(const XmlNode& settings)
{
    const auto version = settings.properties.find("numeroversion");
    std::string out = "<?xml version='1.0'?>\n<settings numeroversion='";
    if (version != settings.properties.end())
        out += version->second;
    out += "'>\n";
    escribirnodos(settings, out);
    out += "</settings>\n";
    return out;
}

bool guardarsettings(const XmlNode& settings, const platform::Folders& folders)
{
    return reemplazarfichero(folders, kFicheroSettings, kFicheroSettingsTemporal, textosettings(settings));
}

} // namespace core
