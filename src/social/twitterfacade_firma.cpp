#include "social/twitterfacade.h"

#include "platform/network/crypto.h"
#include "platform/runtime/url.h"

#include <algorithm>

namespace social {

std::string encode_parameter(const std::string& text)
{
    return platform::percent_encode(text);
}

OAuthFirma oAuthSign(const std::string& consumer_secret, const std::string& token_secret, const std::string& method,
                     const std::string& url, const ParametrosOAuth& parameters, bool header)
{
    ParametrosOAuth encoded;
    encoded.reserve(parameters.size());
    for (const auto& [key, value] : parameters)
        encoded.emplace_back(encode_parameter(key), encode_parameter(value));
    // Sorting comes after encoding because OAuth orders the encoded names, and equal names by
    // their encoded values.
    std::sort(encoded.begin(), encoded.end());

    std::string joined;
    for (const auto& [key, value] : encoded)
        joined += (joined.empty() ? "" : "&") + key + "=" + value;

    OAuthFirma firma;
    // joined is encoded a second time here: a value "a b" is a%20b in joined and a%2520b in the
    // base string.
    firma.base_string = method + "&" + encode_parameter(url) + "&" + encode_parameter(joined);
    // The & stays even when the token secret is empty.
    const std::string key = encode_parameter(consumer_secret) + "&" + encode_parameter(token_secret);
    firma.signature = platform::base64_encode(platform::hmac_sha1(key, firma.base_string));
    if (header) {
        std::string text = "OAuth ";
        bool first = true;
        for (const auto& [k, v] : encoded) {
            text += (first ? "" : ", ") + k + "=\"" + v + "\"";
            first = false;
        }
        firma.text = text + ", oauth_signature=\"" + encode_parameter(firma.signature) + "\"";
    } else {
        firma.text = joined + "&oauth_signature=" + encode_parameter(firma.signature);
    }
    return firma;
}

std::map<std::string, std::string> dividirrespuesta(const std::string& text)
{
    std::map<std::string, std::string> pairs;
    std::size_t start = 0;
    // With <= an empty rest still reaches the break: "a=1&" yields one pair. A repeated key keeps
    // its last value.
    while (start <= text.size()) {
        const auto end = text.find('&', start);
        const std::string pair = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto equals = pair.find('=');
        if (!pair.empty())
            pairs[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pairs;
}

} // namespace social
