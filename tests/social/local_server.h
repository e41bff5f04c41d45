/*
 * Accepts connections on a background thread, parses just enough HTTP to fill a ServedRequest,
 * passes it to the handler and writes back the ServedAnswer. The listener is opened before the
 * thread starts, so port() and base() can be used as soon as the constructor returns. The handler
 * runs on the server's thread, so state it shares with the test needs its own protection, while
 * requests() hands out a copy made under the mutex. percent_decode and form_pairs are there for
 * handlers that need the parameters of a query or form body.
 */
#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for the tests: one thread, one request per connection, answers
// made by a handler the test gives. Every request it read is kept for the test to look at.

#include "support/loopback.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct ServedRequest {
    std::string method;
    std::string target; // path and query as sent
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;

    std::string path() const { return target.substr(0, target.find('?')); }
    std::string query() const
    {
        const auto q = target.find('?');
        return q == std::string::npos ? std::string() : target.substr(q + 1);
    }
    std::string header(const std::string& name) const
    {
        // The name must be given in lower case, as the keys are stored. A missing header and an
        // empty one look the same to the caller.
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

struct ServedAnswer {
    int status = 200;
    std::string body;
    int delay_ms = 0; // wait before answering (a slow server)
};

class LocalServer {
public:
    using Handler = std::function<ServedAnswer(const ServedRequest&)>;

    explicit LocalServer(Handler handler) : handler_(std::move(handler))
    {
        const auto listener = testing_support::listen_on_loopback(16);
        listener_ = listener.socket;
        port_ = listener.port;
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalServer()
    {
        // The order matters: the thread leaves its loop only once stop_ is set, and the socket is
        // closed only when the thread no longer accepts on it. A reply in progress is finished
        // first, its delay included.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::vector<ServedRequest> requests() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    int count(const std::string& path) const
    {
        const auto all = requests();
        return static_cast<int>(
            std::count_if(all.begin(), all.end(), [&](const ServedRequest& r) { return r.path() == path; }));
    }

private:
    void serve()
    {
        while (!stop_) {
            const int connection = testing_support::accept_within(listener_, 20);
            if (connection < 0)
                continue;
            answer(connection);
            ::close(connection);
        }
    }

    static bool read_more(int connection, std::string& data)
    {
        // Two seconds without data count as a failure, so a silent client cannot hold the only
        // thread for good. A closed connection, where recv gives 0, fails too.
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, 2000) <= 0)
            return false;
        char buffer[16384];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    void answer(int connection)
    {
        std::string data;
        std::size_t end = std::string::npos;
        while ((end = data.find("\r\n\r\n")) == std::string::npos)
            if (!read_more(connection, data))
                return;
        ServedRequest request;
        const std::string head = data.substr(0, end);
        std::size_t line_end = head.find("\r\n");
        const std::string first = head.substr(0, line_end);
        const auto space1 = first.find(' ');
        const auto space2 = first.find(' ', space1 + 1);
        request.method = first.substr(0, space1);
        // For GET /a?b=1 HTTP/1.1 the spaces are at 3 and 10, so the target is the 6 characters
        // from position 4.
        request.target = first.substr(space1 + 1, space2 - space1 - 1);
        while (line_end != std::string::npos) {
            // line_end becomes npos on the last header line, which is still parsed before the loop
            // ends. A repeated header keeps its last value.
            const auto start = line_end + 2;
            line_end = head.find("\r\n", start);
            const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string name = line.substr(0, colon);
            // The unsigned char parameter is needed because tolower is undefined for negative
            // values other than EOF.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            const auto value_start = line.find_first_not_of(' ', colon + 1);
            request.headers[name] = value_start == std::string::npos ? "" : line.substr(value_start);
        }
        const std::size_t length = request.headers.count("content-length")
                                       ? std::stoul(request.headers["content-length"])
                                       : 0;
        // The reads that looked for the blank line may have brought in part of the body already,
        // so only the rest is waited for.
        request.body = data.substr(end + 4);
        while (request.body.size() < length)
            if (!read_more(connection, request.body))
                return;
        {
            // Stored before the handler runs, so the test can see a request whose reply is still
            // delayed. The lock is released before the handler is called, so a handler may use
            // requests() itself.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        const ServedAnswer reply = handler_(request);
        if (reply.delay_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delay_ms));
        const std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " Answer\r\nContent-Length: " +
                                 std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        std::size_t sent = 0;
        while (sent < text.size()) {
            // send may take only part of the text, hence the loop. With MSG_NOSIGNAL a client that
            // has hung up gives an error here; without it SIGPIPE would by default end the test
            // program.
            const ssize_t n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<ServedRequest> requests_;
    std::thread thread_;
};

// Undoes percent-encoding (and "+" as a space, as forms may send it).
inline std::string percent_decode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // %2B becomes a plus and a bare plus becomes a space. A percent sign without two hex
        // digits after it is copied as it stands, so 100% stays 100%.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// "a=1&b=%20" into decoded pairs, in order.
inline std::vector<std::pair<std::string, std::string>> form_pairs(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        const auto equals = pair.find('=');
        // Splitting comes before decoding, so an encoded & or = stays inside its value: a=1%262 is
        // one pair, a and 1&2. A name without = gets an empty value, and && yields a pair of empty
        // strings.
        pairs.emplace_back(percent_decode(pair.substr(0, equals)),
                           equals == std::string::npos ? "" : percent_decode(pair.substr(equals + 1)));
        start = end + 1;
    }
    return pairs;
}

} // namespace testing_support
