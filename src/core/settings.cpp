/*
 * Reads, checks, repairs and writes the settings tree, where each entry keeps its current value in
 * its third child. defectosettings judges the layout and repararsettings the values, so the layout
 * check belongs first: an entry without a third child cannot be repaired. guardarsettings turns
 * the tree into text and replaces the stored file with it.
 */
#include "core/settings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace core {

namespace {

constexpr std::size_t kPosicionActual = 3; // child 3 of an entry holds its current value
constexpr std::size_t kEntradas = 5;

// A current value must name one of these; others are read safely whatever they hold.
constexpr std::array<std::string_view, 11> kIdiomas = {"spanish", "english",  "chino", "indonesio",
                                                      "frances", "portugues", "italiano", "catala",
                                                      "ruso",    "turco",     "aleman"};
// Compared as text, not as numbers: "01" is rejected.
constexpr std::array<std::string_view, 3> kDificultades = {"1", "2", "3"};

template <std::size_t N>
bool entre(const std::array<std::string_view, N>& validos, const std::string& valor)
{
    return std::find(validos.begin(), validos.end(), valor) != validos.end();
}

bool valido(std::size_t entrada, const std::string& valor)
{
    if (entrada == entrada_dificultad)
        return entre(kDificultades, valor);
    if (entrada == entrada_idioma)
        return entre(kIdiomas, valor);
    // Sound, vibration and the pospausa entry pass with any text.
    return true;
}

} // namespace

bool idiomavalido(std::string_view idioma)
{
    return std::find(kIdiomas.begin(), kIdiomas.end(), idioma) != kIdiomas.end();
}

std::optional<std::string> defectosettings(const XmlNode& settings)
{
    if (settings.name != "settings")
        return "its root is " + settings.name + ", not settings";
    // More than five entries are accepted; the extra ones are not examined.
    if (settings.child.size() < kEntradas)
        return "it has " + std::to_string(settings.child.size()) + " entries, not 5";
    // The count check above has to come first: it is what lets child_at(k) be dereferenced here
    // without a null test.
    for (std::size_t k = 1; k <= kEntradas; ++k)
        if (settings.child_at(k)->child.size() < kPosicionActual)
            return "entry " + std::to_string(k) + " lacks its header, options or value";
    return std::nullopt;
}

std::vector<std::size_t> repararsettings(XmlNode& settings, const XmlNode& enviado)
{
    std::vector<std::size_t> reparadas;
    for (const std::size_t k : {std::size_t{entrada_dificultad}, std::size_t{entrada_idioma}}) {
        const std::string defecto = valorsetting(enviado, k);
        // The shipped value must be valid too, otherwise the entry stays as it is and is not
        // reported. A stored difficulty of "7" with "2" shipped becomes "2", and position 1 joins
        // the result.
        if (!valido(k, valorsetting(settings, k)) && valido(k, defecto) && fijarsetting(settings, k, defecto))
            reparadas.push_back(k);
    }
    return reparadas;
}

std::string valorsetting(const XmlNode& settings, std::size_t entrada)
{
    const XmlNode* entry = settings.child_at(entrada);
    const XmlNode* actual = entry != nullptr ? entry->child_at(kPosicionActual) : nullptr;
    return actual != nullptr ? actual->text() : std::string();
}

// Touches only the value of child 3, so the entry's header and option list survive the change.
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
    // A tree without the attribute still gets one, with an empty value.
    if (version != settings.properties.end())
        out += version->second;
    out += "'>\n";
    // The root's tags are written by hand around this call, which appends the entries to the same
    // string.
    escribirnodos(settings, out);
    out += "</settings>\n";
    return out;
}

bool guardarsettings(const XmlNode& settings, const platform::Folders& folders)
{
    return reemplazarfichero(folders, kFicheroSettings, kFicheroSettingsTemporal, textosettings(settings));
}

} // namespace core
