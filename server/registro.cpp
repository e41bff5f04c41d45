/*
 * Builds each log line whole, control bytes turned to '?', then writes it under a lock so threads'
 * lines never mix.
 */
#include "registro.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace boards {

void registrar(std::string_view linea)
{
    static std::mutex m;
    std::string l = "boards: ";
    for (const char c : linea)
        l += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    l += '\n';
    std::lock_guard lock(m);
    std::fwrite(l.data(), 1, l.size(), stderr);
    std::fflush(stderr);
}

} // namespace boards
