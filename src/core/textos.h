#pragma once

#include "platform/storage/files.h"

#include <string>

namespace core {

// A text of the player's language for what the game shows outside pictures (alerts): `clave` from
// "textos_" + idioma + ".txt" in the resource folder ("key = text", "\n" for a line break), falling back
// to the English file and then to the key itself, so that something readable is always shown.
std::string textoidioma(const platform::Folders& folders, const std::string& idioma, const std::string& clave);

} // namespace core
