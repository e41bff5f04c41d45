/*
 * Pins the signing helpers of the Twitter client to fixed results: the base string, the signature,
 * the two ways of writing the signed pairs, percent-encoding and the splitting of answers. The
 * nonce and timestamp are passed in as ordinary parameters, so no clock, random source or network
 * is involved and the expected strings can be constants.
 */
#include "social/twitterfacade.h"

#include <gtest/gtest.h>

namespace {

using social::encode_parameter;
using social::oAuthSign;
using social::ParametrosOAuth;

// The worked example of Twitter's "Creating a signature" guide.
const ParametrosOAuth example_parameters = {
    {"status", "Hello Ladies + Gentlemen, a signed OAuth request!"},
    {"include_entities", "true"},
    {"oauth_consumer_key", "xvz1evFS4wEEPTGEFPHBog"},
    {"oauth_nonce", "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg"},
    {"oauth_signature_method", "HMAC-SHA1"},
    {"oauth_timestamp", "1318622958"},
    {"oauth_token", "379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd"},
    {"oauth_version", "1.0"},
};
constexpr const char* example_consumer_secret = "kAzPIfP79Ty20p7aeg5IA8N2EOpkZ0VliBBeS8T7aCc";
constexpr const char* example_token_secret = "LsukesMgRwP8rfpOu3erTl4C94tRXMEQjU6YOh0gV";
constexpr const char* example_url = "https://api.twitter.com/1.1/statuses/update.json";

TEST(OAuthSign, TwitterWorkedExampleBaseStringAndSignature)
{
    const auto firma =
        oAuthSign(example_consumer_secret, example_token_secret, "POST", example_url, example_parameters, false);
    // The parameters are listed with status first, yet it must come out last, because the pairs
    // are sorted. Values are encoded twice, once as pairs and once as part of the base string: a
    // space becomes %20 and then %2520, a comma %2C and then %252C.
    EXPECT_EQ(firma.base_string,
              "POST&https%3A%2F%2Fapi.twitter.com%2F1.1%2Fstatuses%2Fupdate.json&include_entities%3Dtrue%26oauth_"
              "consumer_key%3Dxvz1evFS4wEEPTGEFPHBog%26oauth_nonce%3DkYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg%26"
              "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1318622958%26oauth_token%3D370773112-"
              "GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb%26oauth_version%3D1.0%26status%3DHello%2520Ladies%2520%"
              "252B%2520Gentlemen%252C%2520a%2520signed%2520OAuth%2520request%2521");
    EXPECT_EQ(firma.signature, "hCtSmYh+iHYCEqBWrE7C7hYmtUk=");
}

TEST(OAuthSign, TheSignedStringAndTheHeaderCarryTheSortedEncodedPairs)
{
    // The repeated a is given as x and then 1 to show that equal names are ordered by value. The
    // signature is added after the sorted pairs, and is itself encoded because base64 may contain
    // +, / and =.
    const ParametrosOAuth parameters = {{"b", "2 2"}, {"a", "x"}, {"a", "1"}, {"oauth_token", "t/k"}};
    const auto plain = oAuthSign("cs", "ts", "GET", "https://h/p", parameters, false);
    const std::string encoded_signature = encode_parameter(plain.signature);
    EXPECT_EQ(plain.text, "a=1&a=x&b=2%202&oauth_token=t%2Fk&oauth_signature=" + encoded_signature);
    const auto header = oAuthSign("cs", "ts", "GET", "https://h/p", parameters, true);
    EXPECT_EQ(header.signature, plain.signature) << "the form does not change what is signed";
    EXPECT_EQ(header.text, "OAuth a=\"1\", a=\"x\", b=\"2%202\", oauth_token=\"t%2Fk\", oauth_signature=\"" +
                               encoded_signature + "\"");
}

TEST(OAuthSign, EverySecretAndTheMethodChangeTheSignature)
{
    // Each line changes one argument against this base, so a failure names the input that was left
    // out of the signature. The empty token secret is the case of a client that has no token yet.
    const auto base = oAuthSign("cs", "ts", "POST", "https://h/p", {{"a", "1"}}, false).signature;
    EXPECT_NE(base, oAuthSign("cs2", "ts", "POST", "https://h/p", {{"a", "1"}}, false).signature);
    EXPECT_NE(base, oAuthSign("cs", "", "POST", "https://h/p", {{"a", "1"}}, false).signature);
    EXPECT_NE(base, oAuthSign("cs", "ts", "GET", "https://h/p", {{"a", "1"}}, false).signature);
    EXPECT_NE(base, oAuthSign("cs", "ts", "POST", "https://h/q", {{"a", "1"}}, false).signature);
    EXPECT_NE(base, oAuthSign("cs", "ts", "POST", "https://h/p", {{"a", "2"}}, false).signature);
}

TEST(OAuthSign, EncodeParameterKeepsOnlyTheUnreservedBytes)
{
    struct Case {
        std::string text, encoded;
    };
    // The case with the zero byte gives its length, 2, because a plain literal would end at that
    // byte and test an empty string.
    const Case cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"}, // a space is %20, never a plus
        {"+", "%2B"},
        {"!*'();:@&=$,/?#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%24%2C%2F%3F%23%5B%5D"},
        {"%", "%25"},
        {"\xc3\xb1", "%C3%B1"}, // UTF-8 bytes, upper-case digits
        {std::string("\0\x7f", 2), "%00%7F"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encode_parameter(c.text), c.encoded) << c.text;
}

TEST(OAuthSign, AnswersSplitIntoPairsWithoutDecoding)
{
    struct Case {
        std::string text;
        std::map<std::string, std::string> pairs;
    };
    // Only the first = separates, so x=1=2 gives 1=2, and the empty piece between && is dropped.
    // a%20b stays encoded, unlike in form_pairs of local_server.h, which decodes.
    const Case cases[] = {
        {"oauth_token=a&oauth_token_secret=b&user_id=1", {{"oauth_token", "a"}, {"oauth_token_secret", "b"}, {"user_id", "1"}}},
        {"screen_name=a%20b&flag", {{"screen_name", "a%20b"}, {"flag", ""}}},
        {"", {}},
        {"x=1=2&&y=", {{"x", "1=2"}, {"y", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(social::dividirrespuesta(c.text), c.pairs) << c.text;
}

} // namespace
