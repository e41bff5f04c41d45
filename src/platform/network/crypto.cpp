/*
 * Provides hashes, random bytes, Ed25519 keys and signatures, and the hex and base64 text forms
 * used with them. The preprocessor picks one of two backends: portable routines in the browser
 * build, or OpenSSL functions looked up at run time through the shared table that crypto()
 * returns. In the OpenSSL half a failure comes back as an empty string, an empty pair or false, so
 * a caller has to check the result before using it. Keys, digests and signatures are raw bytes in
 * strings; the encoders at the end turn bytes into text and need neither backend.
 */
#include "platform/network/crypto.h"

#ifdef __EMSCRIPTEN__
#include "platform/network/crypto_portable.h"

#include <sys/random.h>
#else
#include "platform/runtime/shared_library.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#endif

#include <algorithm>
#include <cstdint>

namespace platform {

#ifdef __EMSCRIPTEN__
// The browser build has no OpenSSL: the digests and signatures are the portable ones, and the random
// bytes come from the browser's crypto.getRandomValues (behind getentropy).

std::string sha256(std::string_view data)
{
    return portable::sha256(data);
}

std::string random_bytes(std::size_t count)
{
    std::string out(count, '\0');
    // getentropy gives at most 256 bytes per call, so 600 bytes are asked for as 256, 256 and 88.
    for (std::size_t at = 0; at < count; at += 256)
        if (getentropy(out.data() + at, std::min<std::size_t>(256, count - at)) != 0)
            return {};
    return out;
}

Ed25519Pair ed25519_generate()
{
    Ed25519Pair pair;
    pair.private_key = random_bytes(32);
    pair.public_key = ed25519_public_key(pair.private_key);
    // A pair is whole or empty: when no public key can be derived, the private half is dropped
    // too.
    if (pair.public_key.empty())
        pair.private_key.clear();
    return pair;
}

std::string ed25519_public_key(std::string_view private_key)
{
    return portable::ed25519_public_key(private_key);
}

std::string ed25519_sign(std::string_view private_key, std::string_view message)
{
    return portable::ed25519_sign(private_key, message);
}

bool ed25519_verify(std::string_view public_key, std::string_view message, std::string_view signature)
{
    return portable::ed25519_verify(public_key, message, signature);
}

#else

namespace {

// The OpenSSL digests the signatures use. libcrypto is opened the first time a digest is asked for rather
// than when the game starts: most runs sign nothing, and its eager relocations were about a millisecond of
// every start.
struct Crypto {
    // decltype only reads the header's declarations, so each pointer gets its exact signature
    // without making the linker need libcrypto.
    decltype(&::HMAC) hmac = nullptr;
    decltype(&::EVP_sha1) sha1 = nullptr;
    decltype(&::EVP_Digest) digest = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    decltype(&::RAND_bytes) rand_bytes = nullptr;
    decltype(&::EVP_PKEY_new_raw_private_key) new_private = nullptr;
    decltype(&::EVP_PKEY_new_raw_public_key) new_public = nullptr;
    decltype(&::EVP_PKEY_get_raw_public_key) get_public = nullptr;
    decltype(&::EVP_PKEY_free) pkey_free = nullptr;
    decltype(&::EVP_MD_CTX_new) md_new = nullptr;
    decltype(&::EVP_MD_CTX_free) md_free = nullptr;
    decltype(&::EVP_DigestSignInit) sign_init = nullptr;
    decltype(&::EVP_DigestSign) sign = nullptr;
    decltype(&::EVP_DigestVerifyInit) verify_init = nullptr;
    decltype(&::EVP_DigestVerify) verify = nullptr;
};

// The soname the game is built against (Debian's libssl3).
constexpr const char* kCryptoLibrary = "libcrypto.so.3";

// libcrypto, opened once (thread-safe); null, logged once, when it cannot be: every digest is then empty,
// which the signing code already treats as a failure.
const Crypto* crypto()
{
    static const Crypto* const opened = []() -> const Crypto* {
        SharedLibrary library("Crypto", kCryptoLibrary);
        // Static, because the pointer returned here is used for the rest of the run.
        static Crypto c;
        library.bind(c.hmac, "HMAC");
        library.bind(c.sha1, "EVP_sha1");
        library.bind(c.digest, "EVP_Digest");
        library.bind(c.sha256, "EVP_sha256");
        library.bind(c.rand_bytes, "RAND_bytes");
        library.bind(c.new_private, "EVP_PKEY_new_raw_private_key");
        library.bind(c.new_public, "EVP_PKEY_new_raw_public_key");
        library.bind(c.get_public, "EVP_PKEY_get_raw_public_key");
        library.bind(c.pkey_free, "EVP_PKEY_free");
        library.bind(c.md_new, "EVP_MD_CTX_new");
        library.bind(c.md_free, "EVP_MD_CTX_free");
        library.bind(c.sign_init, "EVP_DigestSignInit");
        library.bind(c.sign, "EVP_DigestSign");
        library.bind(c.verify_init, "EVP_DigestVerifyInit");
        library.bind(c.verify, "EVP_DigestVerify");
        // An incomplete table is refused as a whole, so code holding a non-null table does not
        // test its entries.
        if (!library.complete())
            return nullptr;
        return &c;
    }();
    return opened;
}

const unsigned char* bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// An Ed25519 key of OpenSSL's, freed with its scope.
struct Key {
    // The destructor needs the table to free the key, so the reference must outlive it; crypto()
    // returns a static one. Copying a Key would free the handle twice.
    const Crypto& c;
    EVP_PKEY* key = nullptr;
    ~Key()
    {
        if (key != nullptr)
            c.pkey_free(key);
    }
};

// A message-digest context for one signature or check, freed with its scope.
struct Context {
    const Crypto& c;
    // Initialised from `c`, so the order of these two members matters: `c` must be declared first.
    EVP_MD_CTX* context = c.md_new();
    ~Context()
    {
        if (context != nullptr)
            c.md_free(context);
    }
};

constexpr std::size_t kEd25519Key = 32, kEd25519Signature = 64;

} // namespace

std::string sha256(std::string_view data)
{
    const Crypto* c = crypto();
    if (c == nullptr)
        return {};
    // EVP_MAX_MD_SIZE fits whichever digest is chosen; `length` says how much was filled, 32 bytes
    // for SHA-256.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (c->digest(data.data(), data.size(), digest, &length, c->sha256(), nullptr) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string random_bytes(std::size_t count)
{
    const Crypto* c = crypto();
    if (c == nullptr)
        return {};
    std::string out(count, '\0');
    if (c->rand_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
        return {};
    return out;
}

std::string ed25519_public_key(std::string_view private_key)
{
    const Crypto* c = crypto();
    if (c == nullptr || private_key.size() != kEd25519Key)
        return {};
    // The 32 private bytes are the seed from which OpenSSL works out the public key.
    Key key{*c, c->new_private(EVP_PKEY_ED25519, nullptr, bytes(private_key), private_key.size())};
    std::string out(kEd25519Key, '\0');
    // Goes in as the room available and comes back as the bytes written; anything but 32 is a
    // failure.
    std::size_t length = out.size();
    if (key.key == nullptr || c->get_public(key.key, reinterpret_cast<unsigned char*>(out.data()), &length) != 1 ||
        length != kEd25519Key)
        return {};
    return out;
}

Ed25519Pair ed25519_generate()
{
    Ed25519Pair pair;
    pair.private_key = random_bytes(kEd25519Key);
    pair.public_key = ed25519_public_key(pair.private_key);
    if (pair.public_key.empty())
        pair.private_key.clear();
    return pair;
}

std::string ed25519_sign(std::string_view private_key, std::string_view message)
{
    const Crypto* c = crypto();
    if (c == nullptr || private_key.size() != kEd25519Key)
        return {};
    Key key{*c, c->new_private(EVP_PKEY_ED25519, nullptr, bytes(private_key), private_key.size())};
    // Declared after the key, so it is freed first, while the key it uses still exists.
    Context context{*c};
    std::string out(kEd25519Signature, '\0');
    std::size_t length = out.size();
    // Ed25519 signs the message itself: no digest is named, and the whole message goes in one call.
    if (key.key == nullptr || context.context == nullptr ||
        c->sign_init(context.context, nullptr, nullptr, nullptr, key.key) != 1 ||
        c->sign(context.context, reinterpret_cast<unsigned char*>(out.data()), &length, bytes(message), message.size()) != 1 ||
        length != kEd25519Signature)
        return {};
    return out;
}

bool ed25519_verify(std::string_view public_key, std::string_view message, std::string_view signature)
{
    const Crypto* c = crypto();
    if (c == nullptr || public_key.size() != kEd25519Key || signature.size() != kEd25519Signature)
        return false;
    Key key{*c, c->new_public(EVP_PKEY_ED25519, nullptr, bytes(public_key), public_key.size())};
    Context context{*c};
    // OpenSSL answers 0 for a signature that does not match and may answer a negative value for
    // other errors, so only exactly 1 counts. False can also mean that libcrypto did not load.
    return key.key != nullptr && context.context != nullptr &&
           c->verify_init(context.context, nullptr, nullptr, nullptr, key.key) == 1 &&
           c->verify(context.context, bytes(signature), signature.size(), bytes(message), message.size()) == 1;
}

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
    // HMAC returns null on failure, unlike EVP_Digest, which returns 1 on success. The result is
    // 20 bytes long.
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

#endif // __EMSCRIPTEN__

std::string to_hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // char may be signed, and a negative value would index before the table. Byte 0xaf gives
        // "af".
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
        // How many bytes remain decides the padding. The single byte 0x4d gives the values 19 and
        // 16, then two '=': "TQ==".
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

std::optional<std::string> base64_decode(std::string_view text)
{
    // Padding is optional: "TQ" and "TQ==" decode alike.
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    // One character beyond a multiple of four carries 6 bits, too few for a byte, so no whole
    // encoding has that length.
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t group = 0;
    int bits = 0;
    for (const char ch : text) {
        int v = -1;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        if (v < 0)
            return std::nullopt;
        // Old bits run off the top of the unsigned group without harm, because at most 12 of the
        // low bits are still wanted.
        group = (group << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // "TQ" puts 19 * 64 + 16 = 1232 in the group with 12 bits; shifting out the spare 4
            // leaves 77, the byte 0x4d.
            out += static_cast<char>((group >> bits) & 0xff);
        }
    }
    // Spare bits at the end are dropped; empty input gives an empty string, not nullopt.
    return out;
}

std::string base64_lines(std::string_view bytes, std::size_t width)
{
    const std::string text = base64_encode(bytes);
    // A width of 0 means one single line. Empty input then leaves the width at 0, which the
    // maximum below keeps out of the division.
    if (width == 0)
        width = text.size();
    std::string lines;
    lines.reserve(text.size() + 2 * (text.size() / std::max<std::size_t>(width, 1) + 1));
    // The last line ends in CRLF too: 60 bytes make 80 characters, which at width 76 give lines of
    // 76 and 4.
    for (std::size_t at = 0; at < text.size(); at += width) {
        lines.append(text, at, width);
        lines += "\r\n";
    }
    return lines;
}

} // namespace platform
