/*
 * Keeps key=value text in a sorted map and mirrors it to one file. load() names that file and
 * refills the map; until then set() changes memory only. Afterwards set() writes out the whole map
 * and counts the change only once the file has been replaced. Both move version_, by which readers
 * notice changes.
 */
#include "platform/storage/preferences.h"

#include "platform/runtime/log.h"
#include "platform/storage/files.h"

#include <sstream>

namespace platform {

bool Preferences::valid_key(const std::string& key)
{
    if (key.empty() || key.size() > 64)
        return false;
    // unsigned char keeps bytes above 127 from reaching isalnum as negative numbers, which is
    // undefined. Barring '=' and '#' lets a written line be read back as the same pair.
    for (unsigned char c : key)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.')
            return false;
    return true;
}

bool Preferences::load(const std::filesystem::path& file)
{
    file_ = file;
    values_.clear();
    ++version_;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return true;
    std::string error;
    const auto bytes = read_file(file, &error);
    if (!bytes) {
        log_line("Cannot read the preferences " + file.string() + ": " + error);
        return false;
    }
    std::istringstream in(*bytes);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". Without one the
        // key is empty, which valid_key refuses before eq + 1 is used.
        const auto eq = line.find('=');
        const std::string key = eq == std::string::npos ? "" : line.substr(0, eq);
        if (!valid_key(key)) {
            log_line(file.filename().string() + ":" + std::to_string(number) + ": not a preference, skipped");
            continue;
        }
        // A repeated key keeps its last value.
        values_[key] = line.substr(eq + 1);
    }
    return true;
}

std::optional<std::string> Preferences::get(const std::string& key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::string Preferences::choice(const std::string& key, std::initializer_list<const char*> allowed,
                                const std::string& fallback) const
{
    if (auto v = get(key))
        for (const char* a : allowed)
            if (*v == a)
                return *v;
    return fallback;
}

std::string Preferences::text() const
{
    std::string out = "# Tarvexa desktop preferences\n";
    for (const auto& [key, value] : values_)
        out += key + "=" + value + "\n";
    return out;
}

bool Preferences::set(const std::string& key, const std::string& value)
{
    if (!valid_key(key) || value.find_first_of("\r\n") != std::string::npos) {
        log_line("Preference not stored: " + (valid_key(key) ? key : std::string("(bad key)")));
        return false;
    }
    if (file_.empty()) {
        values_[key] = value;
        ++version_;
        return true;
    }
    auto next = values_;
    next[key] = value;
    // text() reads values_, so the new map must be in place before the write; next then holds the
    // old one.
    std::swap(next, values_);
    const bool ok = replace_file_atomically(file_, file_.string() + ".tmp", text());
    if (!ok)
        std::swap(next, values_); // the file keeps the old values, and so does the store
    else
        ++version_;
    return ok;
}

} // namespace platform
