/*
 * Computes SHA-1 digests and HMACs with OpenSSL and turns bytes into hex or base64 text. A digest
 * comes back as 20 raw bytes, zeros possible among them, so it needs an encoder where text is
 * expected. A failed OpenSSL call gives an empty string.
 */
#include "platform/crypto.h"

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace platform {

std::string hmac_sha1(std::string_view key, std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC() takes a null key pointer as "no key"; an empty key must still be a valid pointer.
    static const unsigned char empty = 0;
    const auto* key_bytes = key.empty() ? &empty : reinterpret_cast<const unsigned char*>(key.data());
    if (HMAC(EVP_sha1(), key_bytes, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
             data.size(), digest, &length) == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string sha1(std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string to_hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, byte 0xe9 would otherwise shift to a negative index; cast, it
        // gives "e9".
        const auto b = static_cast<unsigned char>(c);
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string base64_encode(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    // Rounds up to whole groups of three: 4 bytes give 4 * (6 / 3) = 8 characters, padding
    // included. The NUL that EVP_EncodeBlock adds lands on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return text;
}

std::string base64_lines(std::string_view bytes, std::size_t width)
{
    const std::string text = base64_encode(bytes);
    // Zero means one unbroken line; for empty input it stays 0, but the loop never runs and no
    // line break is added.
    if (width == 0)
        width = text.size();
    std::string lines;
    // 100 characters at width 76 make lines of 76 and 24: 100 + 2 * (1 + 1) = 104 bytes.
    lines.reserve(text.size() + 2 * (text.size() / std::max<std::size_t>(width, 1) + 1));
    for (std::size_t at = 0; at < text.size(); at += width) {
        lines.append(text, at, width);
        lines += "\r\n";
    }
    return lines;
}

} // namespace platform
