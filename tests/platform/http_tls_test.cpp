/*
 * Proves that the HTTP client gives up on a TLS peer it cannot verify before it sends the request
 * body. A server thread on loopback keeps two flags, one raised when a handshake begins and one
 * when decrypted data has been read. The test posts a form to it, steps the scheduler until the
 * answer arrives, and then checks the flags: the first must be up and the second down.
 */
#include "platform/network/http.h"

#include "platform/display/scheduler.h"
#include "support/frames.h"
#include "support/loopback.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// A TLS server on 127.0.0.1 with a freshly made self-signed certificate: nobody vouches for it, so a
// client that verifies its peer must hang up.
class SelfSignedServer {
public:
    // The thread starts last, because serve() uses listener_ and ctx_ straight away.
    SelfSignedServer()
    {
        key_ = EVP_EC_gen("P-256");
        cert_ = X509_new();
        X509_set_version(cert_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
        // Valid from a minute ago until an hour ahead, so the dates give the client no reason of
        // their own to refuse.
        X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // The subject serves as issuer too, and the signature below is made with the certificate's
        // own key, which is what makes it self-signed.
        X509_set_issuer_name(cert_, name);
        X509_sign(cert_, key_, EVP_sha256());
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx_, cert_);
        SSL_CTX_use_PrivateKey(ctx_, key_);

        const auto listener = testing_support::listen_on_loopback(4);
        listener_ = listener.socket;
        port_ = listener.port;
        thread_ = std::thread([this] { serve(); });
    }
    ~SelfSignedServer()
    {
        // serve() looks at stop_ between connections, so the flag goes up before the join. The
        // join comes before the releases because the thread uses the listener and the context
        // until it returns.
        stop_ = true;
        thread_.join();
        ::close(listener_);
        SSL_CTX_free(ctx_);
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }

    int port() const { return port_; }
    bool handshakes_tried() const { return tried_; }
    bool requests_read() const { return read_; }

private:
    void serve()
    {
        while (!stop_) {
            const int connection = testing_support::accept_within(listener_, 20);
            if (connection < 0)
                continue;
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, connection);
            // Raised before SSL_accept(), since a client that refuses the certificate makes the
            // handshake fail.
            tried_ = true;
            if (SSL_accept(ssl) == 1) {
                char buffer[1024];
                if (SSL_read(ssl, buffer, sizeof buffer) > 0)
                    read_ = true;
            }
            SSL_free(ssl);
            ::close(connection);
        }
    }

    EVP_PKEY* key_ = nullptr;
    X509* cert_ = nullptr;
    SSL_CTX* ctx_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false}, tried_{false}, read_{false};
    std::thread thread_;
};

TEST(HttpTls, AServerNobodyVouchesForIsRefusedBeforeAnythingIsSent)
{
    SelfSignedServer server;
    platform::Scheduler frames;
    platform::HttpClient http(frames);
    std::optional<platform::HttpResponse> answer;
    platform::HttpRequest request;
    request.method = "POST";
    request.url = "https://127.0.0.1:" + std::to_string(server.port()) + "/oauth/request_token";
    request.body = "oauth_consumer_key=secret-enough";
    http.request(request, [&](const platform::HttpResponse& r) { answer = r; });
    double now = 0;
    testing_support::scheduler_frames_until(frames, now, [&] { return answer.has_value(); });
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->is_error);
    // A refused connection would be an error as well, so the text has to name the certificate as
    // the cause.
    EXPECT_NE(answer->error.find("certificate"), std::string::npos) << answer->error;
    EXPECT_TRUE(server.handshakes_tried());
    EXPECT_FALSE(server.requests_read()) << "the body never reached an unverified peer";
}

} // namespace
