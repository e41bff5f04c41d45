/*
 * Runs web requests over libcurl without holding up a frame, and builds multipart form bodies. A
 * request is first checked for method, scheme and host; one that passes becomes a transfer on a
 * shared multi handle, and one that fails is queued with its reason. Each poll moves the transfers
 * on, takes the finished ones and the queued refusals out of the tables, and only then calls their
 * listeners. The table of libcurl functions is filled on first use, and the code that touches a
 * transfer relies on that having succeeded.
 */
#include "platform/network/http.h"

#include "platform/network/crypto.h"
#include "platform/runtime/log.h"
#include "platform/runtime/shared_library.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <type_traits>

namespace platform {

namespace {

constexpr std::size_t kMaxAnswerBytes = 8 * 1024 * 1024; // no API answer the game reads comes near this

// The libcurl entry points the client uses. libcurl, with the TLS, Kerberos, LDAP and SSH libraries under
// it, is opened when the first address is looked at rather than when the game starts: most runs share
// nothing, and loading them took about a sixth of a headless start to its first frame.
struct Curl {
    // The operand of decltype is not evaluated, so each pointer takes the exact signature from the
    // curl headers without the program calling the function by name.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

// The soname the game is built against (Debian's libcurl4).
constexpr const char* kCurlLibrary = "libcurl.so.4";

// libcurl, opened and started once (thread-safe); null, logged once, when it cannot be, so that every
// request is refused with a reason instead.
const Curl* curl()
{
    // A failed opening is remembered too: the static keeps the null, and later calls return it
    // without trying again.
    static const Curl* const opened = []() -> const Curl* {
        SharedLibrary library("HTTP", kCurlLibrary);
        static Curl c;
        library.bind(c.global_init, "curl_global_init");
        library.bind(c.url, "curl_url");
        library.bind(c.url_set, "curl_url_set");
        library.bind(c.url_get, "curl_url_get");
        library.bind(c.url_cleanup, "curl_url_cleanup");
        library.bind(c.free, "curl_free");
        library.bind(c.multi_init, "curl_multi_init");
        library.bind(c.multi_cleanup, "curl_multi_cleanup");
        library.bind(c.multi_add_handle, "curl_multi_add_handle");
        library.bind(c.multi_remove_handle, "curl_multi_remove_handle");
        library.bind(c.multi_perform, "curl_multi_perform");
        library.bind(c.multi_info_read, "curl_multi_info_read");
        library.bind(c.easy_init, "curl_easy_init");
        library.bind(c.easy_cleanup, "curl_easy_cleanup");
        library.bind(c.easy_setopt, "curl_easy_setopt");
        library.bind(c.easy_getinfo, "curl_easy_getinfo");
        library.bind(c.easy_strerror, "curl_easy_strerror");
        library.bind(c.slist_append, "curl_slist_append");
        library.bind(c.slist_free_all, "curl_slist_free_all");
        if (!library.complete())
            return nullptr;
        // libcurl wants its global set-up done before its other functions are used, so it happens
        // here, ahead of handing out the table.
        c.global_init(CURL_GLOBAL_DEFAULT);
        return &c;
    }();
    return opened;
}

std::string lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct Target {
    std::string scheme, host;
};

std::optional<Target> parse_target(const Curl& c, const std::string& url)
{
    CURLU* parts = c.url();
    if (parts == nullptr)
        return std::nullopt;
    std::optional<Target> target;
    if (c.url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        // Both start as null because either lookup can fail, and curl_free accepts null. Target
        // holds its own copies, so the strings can be freed straight after.
        char* scheme = nullptr;
        char* host = nullptr;
        if (c.url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            c.url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK)
            target = Target{lower(scheme), lower(host)};
        c.free(scheme);
        c.free(host);
    }
    c.url_cleanup(parts);
    return target;
}

// Why a request may not go out, or "" when it may.
std::string refusal(const HttpRequest& request)
{
    // The comparison is exact, so "get" is refused. It comes before curl(), so a wrong method does
    // not cause the library to be opened.
    if (request.method != "GET" && request.method != "POST")
        return "unsupported method " + request.method;
    const Curl* c = curl();
    if (c == nullptr)
        return std::string("the HTTP library ") + kCurlLibrary + " is missing";
    const auto target = parse_target(*c, request.url);
    if (!target)
        return "not a web address";
    if (target->scheme == "https")
        return {};
    if (target->scheme == "http" && is_loopback_host(target->host))
        return {};
    return "only https is allowed beyond this machine";
}

// Write callback of a transfer, with user pointing at its received string. The limit counts the
// bytes held so far plus the new block: with 8388600 held, a block of 8 still fits and one of 9
// ends the transfer. Compressed answers arrive here already decoded, so the decoded size is what
// counts.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* received = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (received->size() + bytes > kMaxAnswerBytes)
        return 0; // aborts the transfer with CURLE_WRITE_ERROR
    received->append(data, bytes);
    return bytes;
}

// Text parts end their lines with CRLF, whatever the text used.
std::string with_crlf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line feed gets a carriage return only when none precedes it, so text that already uses
        // CRLF is not doubled. The test for i == 0 keeps the lookup of the previous character
        // inside the text.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace


struct HttpClient::Impl {
    // curl keeps raw pointers to body, received, error and the Transfer itself, so the object must
    // stay at one address while it runs; hence the unique_ptr in the map. Destroying it frees no
    // curl handle: release() has to come first.
    struct Transfer {
        HttpId id = 0;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string body; // curl reads the request body from here while the transfer runs
        std::string received;
        HttpListener listener;
        char error[CURL_ERROR_SIZE] = {};
    };
    // A request that is over, with all that is needed to call its listener after its table entry
    // has gone.
    struct Ready {
        HttpId id = 0;
        HttpListener listener;
        HttpResponse response;
    };

    CURLM* multi = nullptr;
    std::map<HttpId, std::unique_ptr<Transfer>> transfers;
    std::vector<Ready> refused; // answered on the next poll, like any other failure
    // Refused requests use up a number as well, so an id points to one request, whichever table
    // holds it.
    HttpId next_id = 1;

    // Transfers exist only once libcurl is open.
    void release(Transfer& transfer)
    {
        // The order matters: the easy handle leaves the multi handle before it is destroyed, and
        // the header list is freed after the handle that refers to it. The map entry is left to
        // the caller.
        const Curl& c = *curl();
        c.multi_remove_handle(multi, transfer.easy);
        c.easy_cleanup(transfer.easy);
        c.slist_free_all(transfer.headers);
    }
};

HttpClient::HttpClient(Scheduler& frames) : impl_(std::make_unique<Impl>())
{
    frame_ = frames.on_frame([this](double) { poll(); });
}

HttpClient::~HttpClient()
{
    // The frame listener captured this, so it is cancelled before anything poll() uses is taken
    // down. Listeners of unfinished requests are dropped without a call.
    frame_.cancel();
    for (auto& [id, transfer] : impl_->transfers)
        impl_->release(*transfer);
    if (impl_->multi != nullptr)
        curl()->multi_cleanup(impl_->multi);
}

// Hands back an id on both paths, so a caller learns of a refusal through the listener, just as it
// would of a failed connection.
HttpId HttpClient::request(HttpRequest request, HttpListener listener)
{
    const HttpId id = impl_->next_id++;
    std::string why = refusal(request);
    auto transfer = std::make_unique<Impl::Transfer>();
    transfer->id = id;
    transfer->listener = std::move(listener);
    const Curl* c = why.empty() ? curl() : nullptr; // refusal() has opened it
    if (c != nullptr && impl_->multi == nullptr)
        impl_->multi = c->multi_init();
    // When why is empty, c is not null. The multi handle is tested first, so no easy handle is
    // made, and none has to be freed, if that one is lacking.
    if (why.empty() && (impl_->multi == nullptr || (transfer->easy = c->easy_init()) == nullptr))
        why = "the HTTP library could not start a transfer";
    if (!why.empty()) {
        log_line("HTTP: request refused: " + why);
        HttpResponse response;
        response.is_error = true;
        response.error = why;
        impl_->refused.push_back({id, std::move(transfer->listener), std::move(response)});
        return id;
    }

    CURL* easy = transfer->easy;
    // Moved to its final place before CURLOPT_POSTFIELDS is set below, because curl keeps that
    // pointer instead of copying the data.
    transfer->body = std::move(request.body);
    // Without this curl waits for a "100 Continue" before sending larger bodies.
    transfer->headers = c->slist_append(transfer->headers, "Expect:");
    for (const auto& [name, value] : request.headers) {
        if (lower(name) == "accept-encoding") {
            // Let curl ask for it, so that it also decodes the answer.
            c->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, value.c_str());
            continue;
        }
        // curl_slist_append copies the text, so the temporary string may go at once.
        transfer->headers = c->slist_append(transfer->headers, (name + ": " + value).c_str());
    }
    c->easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    c->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead to an address refusal() has not looked at. A 302 therefore reaches the
    // listener as an ordinary answer with that status.
    c->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    c->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    c->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which do not mix well with several
    // threads.
    c->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    c->easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeout_ms);
    c->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    c->easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    c->easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    c->easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->received);
    c->easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    // Lets poll() get from a finished easy handle back to its Transfer.
    c->easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (request.method == "POST") {
        c->easy_setopt(easy, CURLOPT_POST, 1L);
        c->easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
        // The explicit size lets the body contain zero bytes; without it curl would measure it as
        // a C string.
        c->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    } else {
        c->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // This only registers the transfer; the exchange itself is driven by multi_perform in poll().
    c->multi_add_handle(impl_->multi, easy);
    impl_->transfers.emplace(id, std::move(transfer));
    return id;
}

// An id that is unknown or already answered matches neither table and changes nothing.
void HttpClient::cancel(HttpId id)
{
    auto& refused = impl_->refused;
    refused.erase(std::remove_if(refused.begin(), refused.end(), [id](const Impl::Ready& r) { return r.id == id; }),
                  refused.end());
    const auto found = impl_->transfers.find(id);
    if (found == impl_->transfers.end())
        return;
    impl_->release(*found->second);
    impl_->transfers.erase(found);
}

void HttpClient::poll()
{
    std::vector<Impl::Ready> ready = std::move(impl_->refused);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly. Refusals added
    // by the listeners below then wait for the next poll.
    impl_->refused.clear();
    if (!impl_->transfers.empty()) {
        const Curl& c = *curl();
        int running = 0;
        c.multi_perform(impl_->multi, &running);
        int left = 0;
        // The message belongs to curl and is not valid once its handle is removed, so the result
        // code is read before release().
        while (CURLMsg* message = c.multi_info_read(impl_->multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Impl::Transfer* transfer = nullptr;
            c.easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (transfer == nullptr)
                continue;
            HttpResponse response;
            const CURLcode code = message->data.result;
            // This means an answer came, whatever its status: a 404 arrives with is_error false
            // and status 404.
            if (code == CURLE_OK) {
                long status = 0;
                c.easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
                response.status = static_cast<int>(status);
                response.body = std::move(transfer->received);
            } else {
                response.is_error = true;
                // The error buffer holds the more detailed text, but curl may leave it empty; the
                // general text for the code then stands in.
                response.error = transfer->error[0] != '\0' ? transfer->error : c.easy_strerror(code);
            }
            // Copied out because erasing the entry destroys the Transfer that holds it.
            const HttpId id = transfer->id;
            ready.push_back({id, std::move(transfer->listener), std::move(response)});
            impl_->release(*transfer);
            impl_->transfers.erase(id);
        }
    }
    // Listeners may start or cancel requests; every finished one is already out of the tables.
    for (auto& r : ready)
        if (r.listener)
            r.listener(r.response);
}

std::size_t HttpClient::in_flight() const
{
    // A refused request counts until the poll that answers it.
    return impl_->transfers.size() + impl_->refused.size();
}

void MultipartForm::add_field(std::string name, std::string value)
{
    parts_.push_back({std::move(name), {}, {}, std::move(value), false});
}

void MultipartForm::add_file(std::string name, std::string file_name, std::string content_type, std::string bytes)
{
    // The bytes are kept as given; body() encodes them, and the final true is what selects that
    // path.
    parts_.push_back({std::move(name), std::move(file_name), std::move(content_type), std::move(bytes), true});
}

// With boundary "B" and one field a = 1, the lines are "--B", the disposition with name="a", an
// empty line, "1" and "--B--", joined by CRLF with none at the end.
std::string MultipartForm::body() const
{
    static constexpr const char* crlf = "\r\n";
    std::string out;
    bool first = true;
    for (const Part& part : parts_) {
        // A delimiter is CRLF "--" boundary; only the very first one may leave out the CRLF.
        if (!first)
            out += crlf;
        first = false;
        out += "--" + boundary_ + crlf;
        out += "Content-Disposition: form-data; name=\"" + part.name + "\"";
        if (!part.file) {
            // The first CRLF ends the disposition line and the second makes the empty line that
            // separates headers from the value.
            out += std::string(crlf) + crlf + with_crlf(part.value);
            continue;
        }
        out += "; filename=\"" + part.file_name + "\"" + crlf;
        out += "Content-Type: " + part.content_type + crlf;
        out += std::string("Content-Transfer-Encoding: base64") + crlf + crlf;
        // The Base64 alphabet has no hyphen, so encoded file data cannot be mistaken for a
        // delimiter.
        const std::string text = base64_lines(part.value);
        out += text;
    }
    out += std::string(crlf) + "--" + boundary_ + "--";
    return out;
}

} // namespace platform
