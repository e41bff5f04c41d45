#include "core/scale.h"

#include "platform/runtime/log.h"

#include <string>

namespace core {

double calcularratiopantalla(double anchopantalla, double altopantalla)
{
    double ratio = (anchopantalla / 960 + altopantalla / 640) / 2;
    platform::log_line("Ratio antes:" + platform::format_number(ratio));
    if (ratio >= 1.5)
        ratio = 2;
    else if (ratio > 1)
        ratio = 1;
    platform::log_line("Ancho:" + platform::format_number(anchopantalla));
    platform::log_line("Alto:" + platform::format_number(altopantalla));
    platform::log_line("Ratio:" + platform::format_number(ratio));
    return ratio;
}

} // namespace core
