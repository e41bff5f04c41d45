#include "core/version.h"

namespace core {

const char* version_text()
{
    return "Tarvexa 0.1.0";
}

} // namespace core
