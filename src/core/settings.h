#pragma once

#include "core/xml.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr std::string_view kFicheroSettings = "settings.xml";
inline constexpr std::string_view kFicheroSettingsTemporal = "settingstmp.xml";

// Positions of the five entries under the settings root, counted from 1.
enum EntradaSettings : std::size_t {
    entrada_dificultad = 1,
    entrada_sonido = 2,
    entrada_vibracion = 3,
    entrada_pospausa = 4,
    entrada_idioma = 5,
};

// Whether a language setting names one of the game's languages.
bool idiomavalido(std::string_view idioma);

// Entry k's current value (the value of child 3 of child k); "" when the tree has no such value.
std::string valorsetting(const XmlNode& settings, std::size_t entrada);

// Sets entry k's current value in the tree. False, and the tree unchanged, when the entry has no child 3.
bool fijarsetting(XmlNode& settings, std::size_t entrada, std::string valor);

// Why a parsed settings.xml cannot be used at all (a root other than `settings`, fewer than five entries,
// an entry without its header, option list and current value), or nothing when its layout is sound.
std::optional<std::string> defectosettings(const XmlNode& settings);

// Entries whose current value would make the game unusable or read past a table (a difficulty other than
// 1 to 3, a language without a folder) take the value of the same entry in `enviado`, the shipped copy.
// Other values are left as they are: the game reads any of them safely. Returns the entries' positions.
std::vector<std::size_t> repararsettings(XmlNode& settings, const XmlNode& enviado);

// settings.xml as guardarsettings writes it: declaration, root with numeroversion, the entries, end tag.
std::string textosettings(const XmlNode& settings);

// Rewrites settings.xml in the documents folder from the tree, through settingstmp.xml, so that a crash
// or a full disk mid-write leaves the previous file whole. Returns true when the new file is in place.
bool guardarsettings(const XmlNode& settings, const platform::Folders& folders);

} // namespace core
