#include "core/scale.h"

#include "platform/runtime/log.h"

#include <algorithm>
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
    // The mean of the two axes overshoots the shorter one on wide or tall screens (1920 x 1080 rounds up to
    // 2, drawing 1280 rows into 1080; 800 x 480 keeps 0.79 for 0.75): there the largest factor that fits
    // both axes is used, so every control of a 960 x 640 layout stays on screen.
    if (anchopantalla > 0 && altopantalla > 0)
        ratio = std::min(ratio, std::min(anchopantalla / 960, altopantalla / 640));
    platform::log_line("Ancho:" + platform::format_number(anchopantalla));
    platform::log_line("Alto:" + platform::format_number(altopantalla));
    platform::log_line("Ratio:" + platform::format_number(ratio));
    return ratio;
}

} // namespace core
