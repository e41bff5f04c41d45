/*
 * Checks SHA-1, HMAC-SHA1 and Base64 against published vectors, then the line-cutting Base64
 * variant against the plain one. Digests come back as raw bytes and pass through to_hex for
 * comparison. The line test relies on base64_encode being right, which the vector test before it
 * establishes.
 */
#include "platform/network/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::base64_encode;
using platform::base64_lines;
using platform::hmac_sha1;
using platform::sha1;
using platform::to_hex;

std::string bytes_of(int count, unsigned char value)
{
    return std::string(static_cast<std::size_t>(count), static_cast<char>(value));
}

std::string counting_key(int count) // 0x01, 0x02, ... as RFC 2202 case 4 uses
{
    // Counting starts at 1, so counting_key(25) ends with byte 0x19.
    std::string key;
    for (int i = 1; i <= count; ++i)
        key += static_cast<char>(i);
    return key;
}

TEST(Crypto, HmacSha1MatchesTheRfc2202Vectors)
{
    struct Case {
        std::string key, data, digest;
    };
    // The two 80-byte keys are longer than SHA-1's 64-byte block, so HMAC must hash them first.
    // The truncation row still compares the full digest.
    const Case cases[] = {
        {bytes_of(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {bytes_of(20, 0xaa), bytes_of(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {counting_key(25), bytes_of(50, 0xcd), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {bytes_of(20, 0x0c), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {bytes_of(80, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {bytes_of(80, 0xaa), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const auto& c : cases) {
        const std::string digest = hmac_sha1(c.key, c.data);
        // The result is 20 raw bytes, not 40 hex characters.
        EXPECT_EQ(digest.size(), 20u);
        EXPECT_EQ(to_hex(digest), c.digest) << c.data;
    }
}

TEST(Crypto, HmacSha1TakesAnEmptyKey)
{
    // A request-token signature is keyed "secret&" and an unsigned one "&": an empty key must work too.
    EXPECT_EQ(to_hex(hmac_sha1("", "")), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
}

TEST(Crypto, Sha1MatchesThePublishedDigests)
{
    struct Case {
        std::string data, digest;
    };
    // The last message is 56 bytes long. With the padding byte and the 8-byte length it no longer
    // fits one 64-byte block, so a second block is needed.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_hex(sha1(c.data)), c.digest) << c.data;
}

TEST(Crypto, Base64MatchesTheRfc4648Vectors)
{
    struct Case {
        std::string bytes, text;
    };
    // The rows cover all three remainders modulo 3, giving two, one or no padding signs. The
    // explicit length 3 keeps the zero byte, which would otherwise end the string.
    const Case cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64_encode(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(base64_encode(std::string("\0\0\0", 3)), "AAAA");
}

TEST(Crypto, Base64LinesCutAt76CharactersEachEndedByCrlf)
{
    struct Case {
        std::size_t bytes;
        // Expected lengths without the CRLF. For 200 bytes, 67 groups of three make 268
        // characters, which is three lines of 76 and one of 40.
        std::vector<std::size_t> line_lengths;
    };
    // 57 bytes make exactly one 76-character line.
    const Case cases[] = {{0, {}}, {3, {4}}, {57, {76}}, {58, {76, 4}}, {200, {76, 76, 76, 40}}};
    for (const auto& c : cases) {
        const std::string bytes(c.bytes, 'x');
        const std::string text = base64_lines(bytes);
        std::vector<std::size_t> lengths;
        std::string joined;
        // Each pass takes one line and jumps past its CRLF. The assertion must stop the test when
        // none is found, because the arithmetic below needs a real position. Empty text skips the
        // loop and gives no lines.
        for (std::size_t at = 0; at < text.size();) {
            const auto end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos) << "every line ends with CRLF";
            lengths.push_back(end - at);
            joined += text.substr(at, end - at);
            at = end + 2;
        }
        EXPECT_EQ(lengths, c.line_lengths) << c.bytes;
        // Cutting may only insert line ends, so the joined lines must equal the uncut encoding.
        EXPECT_EQ(joined, base64_encode(bytes));
    }
}

} // namespace
