#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using ConfigValues = std::map<std::string, std::string>;

// `key = value` lines and `#` comments; bad lines are logged by number only, as they may hold a secret.
ConfigValues parse_config(std::string_view text, std::string_view origin);
// nullopt when the file cannot be read (logged).
std::optional<ConfigValues> read_config_file(const std::filesystem::path& file);

struct TwitterSecrets {
    std::string consumer_key;
    std::string consumer_secret;
};

// $XDG_CONFIG_HOME/tarvexa/secrets.conf, or ~/.config/tarvexa/secrets.conf.
std::filesystem::path secrets_file();

// From TARVEXA_TWITTER_KEY/_SECRET, else twitter_key/twitter_secret of secrets_file() when it is mode 0600.
std::optional<TwitterSecrets> load_twitter_secrets();

} // namespace platform
