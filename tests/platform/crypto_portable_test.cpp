#include "platform/network/crypto.h"
#include "platform/network/crypto_portable.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>

namespace {

namespace portable = platform::portable;

// SHA-512 from OpenSSL, which the desktop build has no wrapper for.
std::string openssl_sha512(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha512(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

// Messages around the block boundaries of both digests (55/56/64 and 111/112/128 bytes), empty and long.
const std::size_t kLengths[] = {0, 1, 3, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129, 1000, 70000};

std::string message_of(std::size_t length)
{
    std::string m(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        m[i] = static_cast<char>((i * 131 + 7) & 0xff);
    return m;
}

TEST(PortableCrypto, DigestsMatchOpenSsl)
{
    for (const std::size_t length : kLengths) {
        const std::string m = message_of(length);
        EXPECT_EQ(platform::to_hex(portable::sha256(m)), platform::to_hex(platform::sha256(m))) << length;
        EXPECT_EQ(platform::to_hex(portable::sha512(m)), platform::to_hex(openssl_sha512(m))) << length;
    }
}

// Ed25519 is deterministic: the same seed and message give the same key and signature bytes everywhere,
// and each implementation accepts the other's signatures.
TEST(PortableCrypto, Ed25519MatchesOpenSslAndRefusesAlteredSignatures)
{
    for (int round = 0; round < 12; ++round) {
        const std::string seed = platform::random_bytes(32);
        ASSERT_EQ(seed.size(), 32u);
        const std::string message = message_of(kLengths[round % std::size(kLengths)]) + std::to_string(round);
        const std::string public_key = portable::ed25519_public_key(seed);
        ASSERT_EQ(platform::to_hex(public_key), platform::to_hex(platform::ed25519_public_key(seed)));
        const std::string signature = portable::ed25519_sign(seed, message);
        ASSERT_EQ(platform::to_hex(signature), platform::to_hex(platform::ed25519_sign(seed, message)));
        EXPECT_TRUE(platform::ed25519_verify(public_key, message, signature));
        EXPECT_TRUE(portable::ed25519_verify(public_key, message, signature));

        std::string altered = signature;
        altered[static_cast<std::size_t>(round * 5) % 64] ^= 0x04;
        EXPECT_FALSE(portable::ed25519_verify(public_key, message, altered));
        EXPECT_FALSE(portable::ed25519_verify(public_key, message + "x", signature));
    }
    EXPECT_EQ(portable::ed25519_public_key("short"), "");
}

} // namespace
