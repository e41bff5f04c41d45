#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Diagnostics are single lines on standard output. Tests can divert them to a sink to read them back.
void log_line(std::string_view line);

// Outside text fit for one log line: control bytes written as \xNN, and at most `limit` bytes of the text
// kept, followed by "... (N bytes)" when it was longer, so that no input can flood the log or the terminal.
std::string log_excerpt(std::string_view text, std::size_t limit = 200);

using LogSink = std::function<void(std::string_view)>;

// Replaces the sink for the lifetime of the returned guard; the previous sink comes back afterwards.
// While a sink is set, lines go to it instead of standard output (echo keeps them on stdout too).
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const { return text_; }
    // A copy of the text so far, taken under the log's lock, for when other threads may be logging.
    std::string snapshot() const;
    bool contains(std::string_view fragment) const { return text_.find(fragment) != std::string::npos; }
    int count(std::string_view fragment) const;
    void clear() { text_.clear(); }

private:
    std::string text_;
    LogSink previous_;
    bool echo_;
};

// Formats a number as the game's log lines show it: whole values without decimals, others with up to
// six significant decimals and no trailing zeros.
std::string format_number(double value);

} // namespace platform
