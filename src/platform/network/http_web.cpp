// The HTTP client of the browser build: the same asynchronous client as the desktop's, over the page's
// fetch. A request starts a fetch in JavaScript and returns at once; the answer waits in a table on the
// JavaScript side until the next frame's poll() copies it out and calls the listener, so nothing blocks a
// frame and listeners are never called inside request(). Only https, or plain http to a loopback address,
// is fetched; redirects are not followed.

#include "platform/network/http.h"

#include "platform/runtime/log.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

// clang-format off
EM_JS(void, tarvexa_fetch_start, (double id, const char* method, const char* url, const char* headers,
                                  const char* body, int body_length, double timeout_ms), {
    const table = Module.tarvexaFetches || (Module.tarvexaFetches = new Map());
    const key = id;
    const init = { method: UTF8ToString(method), headers: new Headers(), redirect: "manual", credentials: "omit" };
    for (const line of UTF8ToString(headers).split("\n")) {
        const colon = line.indexOf(":");
        if (colon > 0) init.headers.append(line.slice(0, colon), line.slice(colon + 1).trim());
    }
    if (init.method === "POST") init.body = HEAPU8.slice(body, body + body_length);
    const abort = new AbortController();
    init.signal = abort.signal;
    const timer = setTimeout(() => abort.abort(), timeout_ms);
    const entry = { done: false, status: 0, bytes: new Uint8Array(0), error: "", abort };
    table.set(key, entry);
    fetch(UTF8ToString(url), init)
        .then(async (response) => {
            if (response.type === "opaqueredirect") throw new Error("a redirect, which is not followed");
            entry.bytes = new Uint8Array(await response.arrayBuffer());
            entry.status = response.status;
        })
        .catch((e) => { entry.error = abort.signal.aborted ? "timed out" : String(e && e.message || e); })
        .finally(() => { clearTimeout(timer); entry.done = true; });
});

// -1 while the fetch runs, 0 when it failed without an answer, else the HTTP status.
EM_JS(int, tarvexa_fetch_state, (double id), {
    const entry = Module.tarvexaFetches && Module.tarvexaFetches.get(id);
    if (!entry || !entry.done) return -1;
    if (entry.error) entry.bytes = new TextEncoder().encode(entry.error);
    return entry.error ? 0 : entry.status;
});

// The answer's body (or the reason none came) once done: its length, then its bytes copied out.
EM_JS(int, tarvexa_fetch_length, (double id), {
    return Module.tarvexaFetches.get(id).bytes.length;
});

EM_JS(void, tarvexa_fetch_copy, (double id, char* out), {
    HEAPU8.set(Module.tarvexaFetches.get(id).bytes, out);
});

// Forgets a fetch, aborting it when it still runs.
EM_JS(void, tarvexa_fetch_drop, (double id), {
    const table = Module.tarvexaFetches;
    const entry = table && table.get(id);
    if (!entry) return;
    if (!entry.done) entry.abort.abort();
    table.delete(id);
});
// clang-format on

namespace platform {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Why a request is not sent ("" when it may be): the scheme and host of its address.
std::string refusal(const HttpRequest& request)
{
    if (request.method != "GET" && request.method != "POST")
        return "only GET and POST are sent";
    const auto scheme_end = request.url.find("://");
    if (scheme_end == std::string::npos)
        return "not an address: " + request.url;
    const std::string scheme = lower(request.url.substr(0, scheme_end));
    std::string authority = request.url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.find('@') != std::string::npos)
        return "addresses with user names are not sent";
    std::string host = authority;
    if (!host.empty() && host.front() == '[')
        host = host.substr(0, host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    if (host.empty())
        return "no host in " + request.url;
    if (scheme == "https")
        return {};
    if (scheme == "http" && is_loopback_host(host))
        return {};
    return "only https is allowed beyond this machine";
}

} // namespace


struct HttpClient::Impl {
    struct Ready {
        HttpId id = 0;
        HttpListener listener;
        HttpResponse response;
    };
    std::map<HttpId, HttpListener> fetches; // started, by id, in the order they were made
    std::vector<Ready> refused;              // answered on the next poll, like any other failure
    HttpId next_id = 1;
};

HttpClient::HttpClient(Scheduler& frames) : impl_(std::make_unique<Impl>())
{
    frame_ = frames.on_frame([this](double) { poll(); });
}

HttpClient::~HttpClient()
{
    frame_.cancel();
    for (const auto& [id, listener] : impl_->fetches)
        tarvexa_fetch_drop(static_cast<double>(id));
}

HttpId HttpClient::request(HttpRequest request, HttpListener listener)
{
    const HttpId id = impl_->next_id++;
    if (const std::string why = refusal(request); !why.empty()) {
        log_line("HTTP: request refused: " + why);
        HttpResponse response;
        response.is_error = true;
        response.error = why;
        impl_->refused.push_back({id, std::move(listener), std::move(response)});
        return id;
    }
    std::string headers;
    for (const auto& [name, value] : request.headers) {
        // The browser asks for and decodes compressed answers itself, and refuses to be told to.
        if (lower(name) == "accept-encoding" || name.find_first_of("\r\n:") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos)
            continue;
        headers += name + ": " + value + "\n";
    }
    tarvexa_fetch_start(static_cast<double>(id), request.method.c_str(), request.url.c_str(), headers.c_str(),
                        request.body.data(), static_cast<int>(request.body.size()),
                        static_cast<double>(request.timeout_ms));
    impl_->fetches.emplace(id, std::move(listener));
    return id;
}

void HttpClient::cancel(HttpId id)
{
    auto& refused = impl_->refused;
    refused.erase(std::remove_if(refused.begin(), refused.end(), [id](const Impl::Ready& r) { return r.id == id; }),
                  refused.end());
    if (impl_->fetches.erase(id) != 0)
        tarvexa_fetch_drop(static_cast<double>(id));
}

void HttpClient::poll()
{
    std::vector<Impl::Ready> ready = std::move(impl_->refused);
    impl_->refused.clear();
    for (auto it = impl_->fetches.begin(); it != impl_->fetches.end();) {
        const double key = static_cast<double>(it->first);
        const int state = tarvexa_fetch_state(key);
        if (state < 0) {
            ++it;
            continue;
        }
        std::string bytes(static_cast<std::size_t>(tarvexa_fetch_length(key)), '\0');
        if (!bytes.empty())
            tarvexa_fetch_copy(key, bytes.data());
        tarvexa_fetch_drop(key);
        HttpResponse response;
        if (state == 0) {
            response.is_error = true;
            response.error = bytes.empty() ? "no answer" : bytes;
        } else {
            response.status = state;
            response.body = std::move(bytes);
        }
        ready.push_back({it->first, std::move(it->second), std::move(response)});
        it = impl_->fetches.erase(it);
    }
    // Listeners may start or cancel requests; every finished one is already out of the table.
    for (auto& r : ready)
        if (r.listener)
            r.listener(r.response);
}

std::size_t HttpClient::in_flight() const
{
    return impl_->fetches.size() + impl_->refused.size();
}

} // namespace platform
