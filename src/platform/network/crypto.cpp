#include "platform/network/crypto.h"

#include "platform/runtime/shared_library.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// The OpenSSL digests the signatures use. libcrypto is opened the first time a digest is asked for rather
// than when the game starts: most runs sign nothing, and its eager relocations were about a millisecond of
// every start.
struct Crypto {
    decltype(&::HMAC) hmac = nullptr;
    decltype(&::EVP_sha1) sha1 = nullptr;
    decltype(&::EVP_Digest) digest = nullptr;
};

// The soname the game is built against (Debian's libssl3).
constexpr const char* kCryptoLibrary = "libcrypto.so.3";

// libcrypto, opened once (thread-safe); null, logged once, when it cannot be: every digest is then empty,
// which the signing code already treats as a failure.
const Crypto* crypto()
{
    static const Crypto* const opened = []() -> const Crypto* {
        SharedLibrary library("Crypto", kCryptoLibrary);
        static Crypto c;
        library.bind(c.hmac, "HMAC");
        library.bind(c.sha1, "EVP_sha1");
        library.bind(c.digest, "EVP_Digest");
        if (!library.complete())
            return nullptr;
        return &c;
    }();
    return opened;
}

} // namespace

std::string hmac_sha1(std::string_view key, std::string_view data)
{
    const Crypto* c = crypto();
    if (c == nullptr)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC() takes a null key pointer as "no key"; an empty key must still be a valid pointer.
    static const unsigned char empty = 0;
    const auto* key_bytes = key.empty() ? &empty : reinterpret_cast<const unsigned char*>(key.data());
    if (c->hmac(c->sha1(), key_bytes, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
                data.size(), digest, &length) == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string sha1(std::string_view data)
{
    const Crypto* c = crypto();
    if (c == nullptr)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (c->digest(data.data(), data.size(), digest, &length, c->sha1(), nullptr) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string to_hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string base64_encode(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(4 * ((bytes.size() + 2) / 3));
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
        if (left > 1)
            group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        if (left > 2)
            group |= static_cast<unsigned char>(bytes[at + 2]);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += left > 1 ? alphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? alphabet[group & 63] : '=';
    }
    return text;
}

std::string base64_lines(std::string_view bytes, std::size_t width)
{
    const std::string text = base64_encode(bytes);
    if (width == 0)
        width = text.size();
    std::string lines;
    lines.reserve(text.size() + 2 * (text.size() / std::max<std::size_t>(width, 1) + 1));
    for (std::size_t at = 0; at < text.size(); at += width) {
        lines.append(text, at, width);
        lines += "\r\n";
    }
    return lines;
}

} // namespace platform
