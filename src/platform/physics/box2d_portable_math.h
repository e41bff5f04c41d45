#pragma once

// Put before every line of Box2D's sources, and before its headers wherever the game includes them: Box2D's
// trigonometry (its rotations' sinf and cosf, atan2f, the rope's expf) then goes through the portable
// functions, so that a body turns to the same bits on every build (the C libraries' own functions differ in
// the last bit between glibc and musl). The C library's headers come first, so that their declarations are
// read before the names are taken over.

#include <math.h>

#include <cmath>

#include "platform/runtime/portable_math.h"

#define sinf(x) ::platform::portable_sinf(x)
#define cosf(x) ::platform::portable_cosf(x)
#define atan2f(y, x) ::platform::portable_atan2f(y, x)
#define expf(x) ::platform::portable_expf(x)
