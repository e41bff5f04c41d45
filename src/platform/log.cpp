/*
 * Passes log lines to one replaceable sink shared by the whole program, or to standard output when
 * none is set; a capture installs itself as that sink and restores the previous one when
 * destroyed, so nested captures must end in reverse order.
 */
#include "platform/log.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace platform {

namespace {
LogSink& current_sink()
{
    static LogSink sink;
    return sink;
}
} // namespace

void log_line(std::string_view line)
{
    if (auto& sink = current_sink()) {
        sink(line);
        return;
    }
    std::cout << line << '\n' << std::flush;
}

LogCapture::LogCapture(bool echo) : previous_(current_sink()), echo_(echo)
{
    current_sink() = [this](std::string_view line) {
        text_.append(line);
        text_.push_back('\n');
        if (echo_)
            std::cout << line << '\n';
    };
}

LogCapture::~LogCapture()
{
    current_sink() = previous_;
}

int LogCapture::count(std::string_view fragment) const
{
    if (fragment.empty())
        return 0;
    int n = 0;
    // Matches do not overlap: "aa" counts once in "aaa".
    for (auto pos = text_.find(fragment); pos != std::string::npos; pos = text_.find(fragment, pos + fragment.size()))
        ++n;
    return n;
}

std::string format_number(double value)
{
    // Whole values print in full, so 1234567 does not become 1.23457e+06.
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
