#include "platform/runtime/url.h"

#include <gtest/gtest.h>

namespace {

TEST(Url, HexValueReadsEitherCaseAndRefusesTheNeighbours)
{
    struct Case {
        char c;
        int value;
    };
    // The characters just outside each digit range are the ones an off-by-one would let through.
    const Case cases[] = {
        {'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'c', 12}, {'D', 13},
        {'/', -1}, {':', -1}, {'`', -1}, {'g', -1}, {'@', -1}, {'G', -1}, {' ', -1}, {'\0', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::hex_value(c.c), c.value) << static_cast<int>(c.c);
}

TEST(Url, PercentEncodingDecodesBackWithHexValue)
{
    // Every byte value: encoded text holds only unreserved bytes and %XX triples that read back to the byte.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string encoded = platform::percent_encode(one);
        if (encoded.size() == 1) {
            EXPECT_EQ(encoded, one);
            continue;
        }
        ASSERT_EQ(encoded.size(), 3u) << b;
        EXPECT_EQ(encoded[0], '%');
        EXPECT_EQ(platform::hex_value(encoded[1]) * 16 + platform::hex_value(encoded[2]), b);
    }
}

} // namespace
