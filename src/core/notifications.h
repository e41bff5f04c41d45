#pragma once

#include "platform/services/services.h"

namespace core {

inline constexpr int recordatorios = 24;
inline constexpr double intervalorecordatorio_s = 1296000; // 15 days

// Greets an iOS player who comes back to a badged icon, then replaces every pending reminder with
// 24 new ones counted from now.
void programarnotificaciones(platform::SystemServices& servicios);

} // namespace core
