#pragma once

#include <string>

namespace platform {

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~ (a space becomes %20, never a plus), as URL query
// values and OAuth parameters both want it.
std::string percent_encode(const std::string& text);

// The value of one hexadecimal digit, either case; -1 for any other character.
int hex_value(char c);

} // namespace platform
