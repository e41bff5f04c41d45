/*
 * Parses `key = value` text into a map and finds the Twitter key pair, first in the environment,
 * then in a secrets file. Both file readers end in parse_config, but secrets come through
 * read_private_file, which refuses a file open to others or owned by another user, while plain
 * configuration comes through read_file. Failures are logged where they are found and come back as
 * nullopt.
 */
#include "platform/storage/config.h"

#include "platform/runtime/log.h"
#include "platform/storage/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view blanks = " \t\r";

// Returns a view into `text`, not a copy, so it lasts only as long as those characters. For "  a
// b\t" first is 2 and last is 4, which gives the three characters "a b"; blanks alone give an
// empty view.
std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool valid_key(std::string_view key)
{
    if (key.empty())
        return false;
    for (const char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string env_value(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(trim(value)) : std::string();
}

std::string octal_mode(mode_t mode)
{
    char text[8];
    // The mask drops the file type bits: a regular file's 0100644 prints as "0644". Four digits
    // and the terminator fit in `text`.
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Reads the secrets file through one descriptor, so the checks and the read concern the same file.
std::optional<std::string> read_private_file(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A missing file is normal and stays quiet here; load_twitter_secrets then logs that it
        // found no secrets.
        if (errno != ENOENT)
            log_line("Twitter secrets: cannot open " + file.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> bytes;
    if (fstat(fd, &info) != 0) {
        log_line("Twitter secrets: cannot inspect " + file.string() + ": " + std::strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        log_line("Twitter secrets: refusing " + file.string() + ": not a regular file");
    } else if ((info.st_mode & 077) != 0) {
        // Any group or other bit leads here: 0640 & 077 is 040. The owner's bits are not looked
        // at, so 0400 passes as well as 0600.
        log_line("Twitter secrets: refusing " + file.string() + ": mode " + octal_mode(info.st_mode) +
                 ", it must be 0600 (chmod 600 " + file.string() + ")");
    } else if (info.st_uid != getuid()) {
        log_line("Twitter secrets: refusing " + file.string() + ": owned by another user");
    } else {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        // An interrupted read goes round again with nothing appended; 0 ends the file, and another
        // error drops what was read so far.
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
        if (n < 0)
            log_line("Twitter secrets: cannot read " + file.string() + ": " + std::strerror(errno));
        else
            bytes = std::move(text);
    }
    ::close(fd);
    return bytes;
}

} // namespace

// The last of several lines with the same key wins. `a = b # c` keeps `b # c`, since `#` starts a
// comment only at the front of a line, and `a =` stores an empty value.
ConfigValues parse_config(std::string_view text, std::string_view origin)
{
    ConfigValues values;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        ++number;
        const auto end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        // Splits at the first `=`, so `k = a=b` gives key `k` and value `a=b`.
        const auto equals = line.find('=');
        const std::string_view key = equals == std::string_view::npos ? line : trim(line.substr(0, equals));
        if (equals == std::string_view::npos || !valid_key(key)) {
            log_line(std::string(origin) + ":" + std::to_string(number) + ": not a `key = value` line, skipped");
            continue;
        }
        values[std::string(key)] = std::string(trim(line.substr(equals + 1)));
    }
    return values;
}

std::optional<ConfigValues> read_config_file(const fs::path& file)
{
    std::string error;
    const auto bytes = read_file(file, &error);
    if (!bytes) {
        log_line("Cannot read configuration " + error);
        return std::nullopt;
    }
    return parse_config(*bytes, file.string());
}

fs::path secrets_file()
{
    const fs::path base = absolute_env("XDG_CONFIG_HOME").value_or(home_folder() / ".config");
    return base / "tarvexa" / "secrets.conf";
}

std::optional<TwitterSecrets> load_twitter_secrets()
{
    TwitterSecrets secrets{env_value("TARVEXA_TWITTER_KEY"), env_value("TARVEXA_TWITTER_SECRET")};
    if (!secrets.consumer_key.empty() && !secrets.consumer_secret.empty())
        return secrets;
    // Half a pair is not completed from the file: the file must then supply both values.
    if (!secrets.consumer_key.empty() || !secrets.consumer_secret.empty())
        log_line("Twitter secrets: TARVEXA_TWITTER_KEY and TARVEXA_TWITTER_SECRET must both be set; ignoring them");

    const fs::path file = secrets_file();
    const auto text = read_private_file(file);
    if (!text) {
        log_line("Twitter secrets: none in the environment or in " + file.string());
        return std::nullopt;
    }
    const ConfigValues values = parse_config(*text, file.string());
    const auto key = values.find("twitter_key");
    const auto secret = values.find("twitter_secret");
    // A blank value counts as missing, as it does in the environment.
    if (key == values.end() || secret == values.end() || key->second.empty() || secret->second.empty()) {
        log_line("Twitter secrets: " + file.string() + " lacks twitter_key or twitter_secret");
        return std::nullopt;
    }
    return TwitterSecrets{key->second, secret->second};
}

} // namespace platform
