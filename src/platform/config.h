#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using ConfigValues = std::map<std::string, std::string>;

// Reads `key = value` lines; `#` starts a comment line, blank lines are skipped. Keys are letters,
// digits, '_', '.' and '-'; a value is the rest of the line, trimmed. A bad line is logged with
// `origin` and its line number (never its text, which may hold a secret) and skipped; a repeated
// key keeps its last value.
ConfigValues parse_config(std::string_view text, std::string_view origin);
// nullopt when the file cannot be read (logged).
std::optional<ConfigValues> read_config_file(const std::filesystem::path& file);

struct TwitterSecrets {
    std::string consumer_key;
    std::string consumer_secret;
};

// $XDG_CONFIG_HOME/tarvexa/secrets.conf, or ~/.config/tarvexa/secrets.conf.
std::filesystem::path secrets_file();

// The Twitter consumer key and secret: from TARVEXA_TWITTER_KEY and TARVEXA_TWITTER_SECRET when both
// are set, else from the keys twitter_key and twitter_secret of secrets_file(), which is refused
// unless only its owner may read it (mode 0600). The values are never logged.
std::optional<TwitterSecrets> load_twitter_secrets();

} // namespace platform
