// Whole-screen pictures: backgrounds, shelves, boards.

#include "paint_kit.h"

namespace resgen {
namespace {
using namespace kit;
} // namespace
} // namespace resgen
