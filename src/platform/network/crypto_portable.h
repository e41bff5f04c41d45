#pragma once

// SHA-256, SHA-512 and Ed25519 in plain C++, for the builds without OpenSSL (the browser). Inputs and
// outputs are byte strings, as in crypto.h; keys are raw 32 bytes, the private key the 32-byte seed.

#include <string>
#include <string_view>

namespace platform::portable {

std::string sha256(std::string_view data);
std::string sha512(std::string_view data);
// Empty when the key is not 32 bytes.
std::string ed25519_public_key(std::string_view private_key);
std::string ed25519_sign(std::string_view private_key, std::string_view message);
bool ed25519_verify(std::string_view public_key, std::string_view message, std::string_view signature);

} // namespace platform::portable
