/*
 * Plays the server side of an OAuth 1.0a sign-in and of status posting for a client under test.
 * LocalServer passes each request to answer() on its own thread, which collects the OAuth pairs,
 * finds the secret for the token, recomputes the signature and only then picks a reply by path. A
 * full run goes from request token to the allowed() address, then access token, then status post.
 * The signature is recomputed with social::oAuthSign, so a match shows that the pairs received are
 * the ones signed; oauth_sign_test.cpp pins the algorithm itself.
 */
#pragma once

// A stand-in for the Twitter API on 127.0.0.1: it signs people in with one request token, hands out
// numbered access tokens, checks every request's OAuth signature the way the real service does, and
// keeps the statuses it was sent.

#include "social/local_server.h"
#include "social/twitterfacade.h"

#include <atomic>
#include <mutex>
#include <set>

namespace testing_support {

class FakeTwitter {
public:
    static constexpr const char* consumer_key = "xvz1evFS4wEEPTGEFPHBog0";
    static constexpr const char* consumer_secret = "kAzPIfP79Ty20p7aeg5IA8N2EOpkZ0VliBBeS8T7aCc";
    static constexpr const char* callback = "https://tarvexa.example/fans";
    static constexpr const char* request_token = "RQT0ken";
    static constexpr const char* request_secret = "RQS3cret";
    static constexpr const char* verifier = "V3rifier";

    // Answers the status updates give instead of success (0: success).
    std::atomic<int> post_status{0};
    // Gives a 200 with an empty body, and is looked at only when post_status is 0. The status is
    // not stored in that case.
    std::atomic<bool> post_empty{false};
    std::atomic<int> request_token_status{200};

    std::string base() const { return server.base(); }
    std::string authorise_page() const { return base() + "/oauth/authorize?oauth_token=" + request_token; }
    // Where the sign-in pages send the player who allowed access.
    static std::string allowed(const std::string& with_verifier = verifier)
    {
        // A verifier other than the default makes the access token step answer 401, so a test can
        // play a failed sign-in.
        return std::string(callback) + "?oauth_token=" + request_token + "&oauth_verifier=" + with_verifier;
    }
    // Forgets every access token handed out, as a revoked authorisation.
    void revoke_all()
    {
        // Tests call this while the server's thread may be inside answer(), hence the lock.
        // issued_ is left alone, so a later sign-in gets a new token name and not a forgotten one.
        std::lock_guard<std::mutex> lock(mutex_);
        access_.clear();
    }
    std::vector<std::string> statuses() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return statuses_;
    }
    int bad_signatures() const { return bad_signatures_; }

private:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    static Pairs header_pairs(std::string header)
    {
        // For OAuth a="1", b="x" the prefix is cut, equals is 1 and close is 4, which gives a and
        // 1; at becomes 5 and then skips the comma and space to 7, where b starts. Another scheme
        // or a missing header gives no pairs, and an unclosed quote ends the loop with the pairs
        // read so far.
        Pairs pairs;
        if (header.rfind("OAuth ", 0) != 0)
            return pairs;
        header = header.substr(6);
        std::size_t at = 0;
        while (at < header.size()) {
            const auto equals = header.find("=\"", at);
            const auto close = header.find('"', equals + 2);
            if (equals == std::string::npos || close == std::string::npos)
                break;
            pairs.emplace_back(percent_decode(header.substr(at, equals - at)),
                               percent_decode(header.substr(equals + 2, close - equals - 2)));
            at = close + 1;
            while (at < header.size() && (header[at] == ',' || header[at] == ' '))
                ++at;
        }
        return pairs;
    }

    static std::string take(Pairs& pairs, const std::string& key)
    {
        for (auto it = pairs.begin(); it != pairs.end(); ++it)
            if (it->first == key) {
                std::string value = it->second;
                pairs.erase(it);
                return value;
            }
        return {};
    }
    static std::string find(const Pairs& pairs, const std::string& key)
    {
        for (const auto& [k, v] : pairs)
            if (k == key)
                return v;
        return {};
    }

    // The multipart "status" field's text.
    static std::string multipart_field(const std::string& body, const std::string& name)
    {
        // The blank line must come straight after the name, so a part with a filename there does
        // not match. The text runs up to the line break and dashes of the next boundary.
        const std::string marker = "name=\"" + name + "\"\r\n\r\n";
        const auto at = body.find(marker);
        if (at == std::string::npos)
            return {};
        const auto start = at + marker.size();
        return body.substr(start, body.find("\r\n--", start) - start);
    }

    ServedAnswer answer(const ServedRequest& r)
    {
        const bool multipart = r.header("content-type").rfind("multipart/form-data", 0) == 0;
        // OAuth 1.0a does not sign a multipart body, so there the pairs come from the
        // Authorization header alone. Otherwise the OAuth pairs travel among the ordinary
        // parameters, in a GET's query or in the form body, and all of them are signed together.
        Pairs signed_pairs = multipart ? header_pairs(r.header("authorization"))
                                       : form_pairs(r.method == "GET" ? r.query() : r.body);
        const Pairs sent = signed_pairs;
        // The signature cannot cover itself, so it is taken out before the check; sent still has
        // the full list.
        const std::string signature = take(signed_pairs, "oauth_signature");
        const std::string token = find(signed_pairs, "oauth_token");
        std::string token_secret;
        {
            // The block ends the lock early: mutex_ is not recursive, and the branches below take
            // it again.
            std::lock_guard<std::mutex> lock(mutex_);
            if (token == request_token)
                token_secret = request_secret;
            else if (access_.count(token))
                token_secret = access_[token];
        }
        // The address goes in without its query, because a GET's query pairs are already in
        // signed_pairs. An unknown token leaves token_secret empty, so a request signed with some
        // other secret fails here.
        const auto expected = social::oAuthSign(consumer_secret, token_secret, r.method, base() + r.path(),
                                                signed_pairs, false);
        if (signature.empty() || signature != expected.signature || find(sent, "oauth_consumer_key") != consumer_key) {
            ++bad_signatures_;
            return {401, R"({"errors":[{"code":32,"message":"Could not authenticate you."}]})"};
        }
        if (r.path() == "/oauth/request_token") {
            if (request_token_status != 200 || find(sent, "oauth_callback") != callback)
                return {request_token_status, "Failed to validate oauth signature and token"};
            return {200, std::string("oauth_token=") + request_token + "&oauth_token_secret=" + request_secret +
                             "&oauth_callback_confirmed=true"};
        }
        if (r.path() == "/oauth/access_token") {
            if (token != request_token || find(sent, "oauth_verifier") != verifier)
                return {401, "Invalid request token."};
            std::lock_guard<std::mutex> lock(mutex_);
            ++issued_;
            const std::string access = "AccT0ken" + std::to_string(issued_);
            access_[access] = "AccS3cret" + std::to_string(issued_);
            return {200, "oauth_token=" + access + "&oauth_token_secret=" + access_[access] +
                             "&user_id=4242&screen_name=tarvexa_fan"};
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A request with no token, or still using the request token, can pass the signature
            // check, since its secret is empty or request_secret. It is stopped here because only
            // access tokens are in access_.
            if (!access_.count(token))
                return {401, R"({"errors":[{"code":89,"message":"Invalid or expired token."}]})"};
        }
        if (r.path() == "/1.1/statuses/update.json" || r.path() == "/1.1/statuses/update_with_media.json") {
            if (post_status != 0)
                return {post_status, R"({"errors":[{"code":187,"message":"Status is a duplicate."}]})"};
            if (post_empty)
                return {200, ""};
            std::lock_guard<std::mutex> lock(mutex_);
            statuses_.push_back(multipart ? multipart_field(r.body, "status") : find(sent, "status"));
            return {200, R"({"id_str":"1001"})"};
        }
        return {200, R"([{"id_str":"7"}])"};
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::string> access_; // access token -> secret
    std::vector<std::string> statuses_;
    int issued_ = 0;
    std::atomic<int> bad_signatures_{0};

public:
    // Last, so that it stops before anything its thread reads goes away.
    LocalServer server{[this](const ServedRequest& r) { return answer(r); }};
};

} // namespace testing_support
