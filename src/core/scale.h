#pragma once

namespace core {

// The factor every size and offset is multiplied by, from the content area against the 960 x 640 design.
// Small screens scale down continuously; larger ones snap to 1 or 2 so images stay crisp, except where that
// would not fit the screen: then the largest factor that fits both axes.
double calcularratiopantalla(double anchopantalla, double altopantalla);

} // namespace core
