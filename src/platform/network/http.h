#pragma once

#include "platform/display/scheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET"; // "GET" or "POST"
    std::string url;            // https, or plain http to a loopback address only
    HttpHeaders headers;
    std::string body;               // sent with POST
    long timeout_ms = 30000;        // the whole exchange
    long connect_timeout_ms = 10000;
};

struct HttpResponse {
    bool is_error = false; // no answer came: refused address, connection, TLS, timeout, cancelled
    int status = 0;        // the HTTP status when an answer came
    std::string body;
    std::string error; // why no answer came ("" otherwise)
};

using HttpListener = std::function<void(const HttpResponse&)>;
using HttpId = std::uint64_t;

// The asynchronous HTTP client over libcurl. Requests run inside the frame loop: every frame does one
// non-blocking round of transfers, and each finished request's listener is called on that frame, never
// inside request(). TLS peers and host names are always verified, redirects are not followed, and only
// https goes beyond this machine.
class HttpClient {
public:
    // Polls its transfers through a per-frame listener of `frames` (the app's scheduler).
    explicit HttpClient(Scheduler& frames);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpId request(HttpRequest request, HttpListener listener);
    // Drops a request; its listener is never called.
    void cancel(HttpId id);
    // One non-blocking round of transfers, then the listeners of the finished ones. The frame listener
    // calls this; tests without a frame loop may call it themselves.
    void poll();
    std::size_t in_flight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TaskHandle frame_;
};

// A multipart/form-data body whose file parts travel as Base64 text in lines of 76 characters.
class MultipartForm {
public:
    explicit MultipartForm(std::string boundary) : boundary_(std::move(boundary)) {}

    void add_field(std::string name, std::string value);
    void add_file(std::string name, std::string file_name, std::string content_type, std::string bytes);

    const std::string& boundary() const { return boundary_; }
    std::string content_type() const { return "multipart/form-data; boundary=" + boundary_; }
    // The parts in the order they were added, each opened by its delimiter, then the closing delimiter.
    std::string body() const;

private:
    struct Part {
        std::string name, file_name, content_type, value;
        bool file = false;
    };
    std::string boundary_;
    std::vector<Part> parts_;
};

// True for 127.0.0.0/8, ::1 and "localhost" (the host part of a URL, brackets allowed).
bool is_loopback_host(const std::string& host);

} // namespace platform
