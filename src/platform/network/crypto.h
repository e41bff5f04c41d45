#pragma once

#include <string>
#include <string_view>

namespace platform {

// Digests over OpenSSL (opened when first needed) and encodings. Inputs and outputs are byte strings.

// The raw 20-byte HMAC-SHA1 of `data` under `key`.
std::string hmac_sha1(std::string_view key, std::string_view data);
// The raw 20-byte SHA-1 digest.
std::string sha1(std::string_view data);
// Lower-case hexadecimal, two digits per byte.
std::string to_hex(std::string_view bytes);
// Standard Base64 with "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes);
// Base64 cut into lines of `width` characters, each line (the last one too) ended by CRLF.
std::string base64_lines(std::string_view bytes, std::size_t width = 76);

} // namespace platform
