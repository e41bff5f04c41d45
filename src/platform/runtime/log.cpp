/*
 * Sends each diagnostic line to one process-wide sink or, without a sink, to standard output, and
 * shapes text and numbers for such lines. A capture installs itself as the sink and puts the
 * earlier one back when destroyed, so nested captures must end in reverse order of creation. The
 * mutex stays held while the sink runs, so a sink must not call log_line itself.
 */
#include "platform/runtime/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace platform {

namespace {
LogSink& current_sink()
{
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogSink sink;
    return sink;
}

// Lines may come from several threads (workers, a server's threads beside a verification that captures
// its log): one at a time, so that a sink and standard output see whole lines.
std::mutex& log_mutex()
{
    static std::mutex m;
    return m;
}
} // namespace

void log_line(std::string_view line)
{
    const std::lock_guard<std::mutex> lock(log_mutex());
    if (auto& sink = current_sink()) {
        sink(line);
        return;
    }
    std::cout << line << '\n' << std::flush;
}

std::string log_excerpt(std::string_view text, std::size_t limit)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    const std::size_t kept = std::min(text.size(), limit);
    for (std::size_t i = 0; i < kept; ++i) {
        // Where char is signed, bytes from 0x80 up would otherwise be negative and pass the
        // control test below.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    // The limit counts source bytes, so 200 control bytes still yield 800 characters.
    if (kept < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

LogCapture::LogCapture(bool echo) : echo_(echo)
{
    const std::lock_guard<std::mutex> lock(log_mutex());
    previous_ = current_sink();
    current_sink() = [this](std::string_view line) {
        text_.append(line);
        text_.push_back('\n');
        if (echo_)
            std::cout << line << '\n';
    };
}

LogCapture::~LogCapture()
{
    const std::lock_guard<std::mutex> lock(log_mutex());
    current_sink() = previous_;
}

std::string LogCapture::snapshot() const
{
    const std::lock_guard<std::mutex> lock(log_mutex());
    return text_;
}

int LogCapture::count(std::string_view fragment) const
{
    if (fragment.empty())
        return 0;
    int n = 0;
    // Matches do not overlap: "aa" occurs once in "aaa".
    for (auto pos = text_.find(fragment); pos != std::string::npos; pos = text_.find(fragment, pos + fragment.size()))
        ++n;
    return n;
}

std::string format_number(double value)
{
    // Whole values need their own format, as %.6g would turn 1234567 into 1.23457e+06.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", value);
    return buf;
}

} // namespace platform
