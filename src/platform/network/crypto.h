#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Digests over OpenSSL (opened when first needed) and encodings. Inputs and outputs are byte strings.

// The raw 20-byte HMAC-SHA1 of `data` under `key`.
std::string hmac_sha1(std::string_view key, std::string_view data);
// The raw 20-byte SHA-1 digest.
std::string sha1(std::string_view data);
// The raw 32-byte SHA-256 digest.
std::string sha256(std::string_view data);
// `count` bytes from the operating system's random source (never the game's seedable one); empty when it
// cannot give them.
std::string random_bytes(std::size_t count);

// Ed25519 signatures (raw 32-byte keys, 64-byte signatures). The private key is the 32-byte seed.
struct Ed25519Pair {
    std::string private_key;
    std::string public_key;
};
// A new key pair from the system's random source; empty keys when it cannot be made.
Ed25519Pair ed25519_generate();
// The public key of a 32-byte private key; empty when the key is not one.
std::string ed25519_public_key(std::string_view private_key);
// The signature of `message`; empty when the key is not one.
std::string ed25519_sign(std::string_view private_key, std::string_view message);
bool ed25519_verify(std::string_view public_key, std::string_view message, std::string_view signature);

// Lower-case hexadecimal, two digits per byte.
std::string to_hex(std::string_view bytes);
// Standard Base64 with "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes);
// Standard Base64 read back; nothing when the text is not Base64 (padding optional).
std::optional<std::string> base64_decode(std::string_view text);
// Base64 cut into lines of `width` characters, each line (the last one too) ended by CRLF.
std::string base64_lines(std::string_view bytes, std::size_t width = 76);

} // namespace platform
