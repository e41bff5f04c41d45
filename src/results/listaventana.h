#pragma once

#include "widgets/libscrollView.h"

namespace results {

// The scroll list of a result or ranking window: a flat translucent black base of `opacidad`, rows on a
// clear background, a white bar, and the round mask over its ends.
inline widgets::DefinicionScroll deflistaventana(double izquierda, double origeny, double ancho, double alto,
                                                 double opacidad)
{
    widgets::DefinicionScroll def;
    def.origenx = izquierda;
    def.origeny = origeny;
    def.anchoscroll = ancho;
    def.altoscroll = alto;
    def.colorfondobase = {0, 0, 0, opacidad};
    def.fondobasedegradado = false;
    def.colorfondotexto = {0, 0, 0, 0};
    def.colorscrollbar = {1, 1, 1, 0.75};
    def.mascara = "circlemask2.png";
    def.anchomascara = 200;
    def.altomascara = 200;
    return def;
}

} // namespace results
