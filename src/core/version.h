#pragma once

namespace core {

// The game's version as shown by --version.
const char* version_text();

} // namespace core
