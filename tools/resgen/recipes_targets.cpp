// What is shot at and what shoots: balls, plates, cans, ducks, birds, guns, bullet holes.

#include "paint_kit.h"

namespace resgen {
namespace {
using namespace kit;
} // namespace
} // namespace resgen
