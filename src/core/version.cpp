#include "core/version.h"

// TARVEXA_VERSION comes from the CMake project version, the one place the version is defined (the package
// carries the same one).
#ifndef TARVEXA_VERSION
#error "TARVEXA_VERSION is set by the build"
#endif

namespace core {

const char* version_text()
{
    return "Tarvexa " TARVEXA_VERSION;
}

} // namespace core
