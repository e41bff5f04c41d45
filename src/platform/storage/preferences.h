#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform {

// A small store of named text values kept in a file of its own, one "key=value" line each, for the
// choices a platform offers beside the game's own settings. Every change rewrites the whole file through
// replace_file_atomically, so a crash leaves the old file or the new one, never a broken one.
class Preferences {
public:
    // Reads the file; a missing one is an empty store. Lines that are not "key=value" with a valid key
    // are skipped with a log line. False only when the file exists but cannot be read (the store is empty).
    bool load(const std::filesystem::path& file);

    std::optional<std::string> get(const std::string& key) const;
    // The stored value when it is one of `allowed`, otherwise `fallback` (a value a newer or older game
    // wrote, or a hand edit, does not reach the game).
    std::string choice(const std::string& key, std::initializer_list<const char*> allowed,
                       const std::string& fallback) const;
    // Stores the value and rewrites the file; false (logged, the store unchanged) when the key or value is
    // not storable (keys are letters, digits, '_', '-' and '.'; values hold no line break) or the write fails.
    bool set(const std::string& key, const std::string& value);

    const std::filesystem::path& file() const { return file_; }
    // Grows with every load and every stored change: what reads a choice every frame reads it again only
    // when this moved.
    std::uint64_t version() const { return version_; }
    const std::map<std::string, std::string>& values() const { return values_; }

    static bool valid_key(const std::string& key);

private:
    std::string text() const;

    std::filesystem::path file_;
    std::map<std::string, std::string> values_;
    std::uint64_t version_ = 0;
};

} // namespace platform
