/*
 * Exercises the key=value parser, the file reader and the Twitter secrets loader. The parser tests
 * pass text straight in, while the SecretsTest cases work on real files below a temporary
 * directory that XDG_CONFIG_HOME points to. A case typically sets up the environment and
 * secrets.conf, starts a LogCapture, calls the loader and then checks both the result and the
 * messages. The capture has to exist before the call whose messages are checked, and table loops
 * delete the file after each row so that no row inherits it.
 */
#include "platform/storage/config.h"

#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include "support/temp.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::ConfigValues;

using testing_support::EnvGuard;

TEST(Config, ParsesKeyValueLines)
{
    struct Case {
        const char* text;
        ConfigValues expected;
        // Number of log messages containing "skipped", one for each rejected line.
        int bad_lines;
    };
    // The URL row shows that only the first equals sign splits and that a # inside a value is
    // kept. A repeated key takes its last value. The byte order mark is a separate literal because
    // the b of "bom" would otherwise be read as another hex digit of the escape. In the last row a
    // missing equals sign, an empty key and a key with a space make three bad lines, leaving only
    // ok.
    const Case cases[] = {
        {"a = 1\nb=2\n", {{"a", "1"}, {"b", "2"}}, 0},
        {"  spaced.key-1  =   some value with spaces  \r\n", {{"spaced.key-1", "some value with spaces"}}, 0},
        {"# comment\n\n   \n  # indented comment\nx = y", {{"x", "y"}}, 0},
        {"url = https://example.org/a?b=c#frag\n", {{"url", "https://example.org/a?b=c#frag"}}, 0},
        {"empty =\n", {{"empty", ""}}, 0},
        {"k = 1\nk = 2\n", {{"k", "2"}}, 0},
        {"\xEF\xBB\xBF" "bom = yes\n", {{"bom", "yes"}}, 0},
        {"no equals sign\nok = 1\n= value\nbad key = 3\n", {{"ok", "1"}}, 3},
    };
    for (const auto& c : cases) {
        // Created inside the loop so that the count below belongs to this row alone.
        platform::LogCapture log;
        EXPECT_EQ(platform::parse_config(c.text, "test.conf"), c.expected) << c.text;
        EXPECT_EQ(log.count("skipped"), c.bad_lines) << c.text;
    }
}

TEST(Config, BadLinesAreLoggedWithTheirNumberButNotTheirText)
{
    platform::LogCapture log;
    const auto values = platform::parse_config("a = 1\n\nsecretvalue123\n# c\nb c = 2\n", "my.conf");
    EXPECT_EQ(values, (ConfigValues{{"a", "1"}}));
    EXPECT_TRUE(log.contains("my.conf:3:"));
    EXPECT_TRUE(log.contains("my.conf:5:"));
    // A malformed line may hold a mistyped secret, so the message may give its position but not
    // its content.
    EXPECT_FALSE(log.contains("secretvalue123"));
}

// A temporary configuration home with no secrets in the environment.
class SecretsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep test processes that run at the same time out of each
        // other's directory.
        dir_ = fs::temp_directory_path() / ("tarvexa-config-" + std::to_string(getpid()) + "-" + info->name());
        // Clears what an interrupted run with the same name may have left; a missing directory is
        // not an error here.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tarvexa");
        config_home_.emplace("XDG_CONFIG_HOME", dir_.c_str());
        key_.emplace("TARVEXA_TWITTER_KEY", nullptr);
        secret_.emplace("TARVEXA_TWITTER_SECRET", nullptr);
    }
    void TearDown() override
    {
        key_.reset();
        secret_.reset();
        config_home_.reset();
        fs::remove_all(dir_);
    }

    // Writes secrets.conf and gives it exactly this mode. The explicit chmod is needed because the
    // mode at creation depends on the umask. The temporary stream closes at the end of its
    // statement, so the text is on file before the mode changes and before a loader reads it.
    fs::path write_secrets(const std::string& text, mode_t mode)
    {
        const fs::path file = dir_ / "tarvexa" / "secrets.conf";
        std::ofstream(file) << text;
        ::chmod(file.c_str(), mode);
        return file;
    }

    fs::path dir_;
    // Optional, because the guards can only be made in SetUp once dir_ is known, and must end in
    // TearDown before the directory is removed.
    std::optional<EnvGuard> config_home_, key_, secret_;
};

// Distinctive texts, so that a search of the captured log cannot match them by chance.
constexpr const char* key_value = "AbCdEfGhIjKlMnOpQrStU";
constexpr const char* secret_value = "s3xt1nG6CN2Oq9ak9fI2JT0Th5cq8yK4QG8Lw8rm4t";

TEST_F(SecretsTest, FileFollowsTheConfigurationHome)
{
    EXPECT_EQ(platform::secrets_file(), dir_ / "tarvexa" / "secrets.conf");
    // This guard and the next two stay in force to the end of the test, so the last check still
    // sees the HOME set here.
    EnvGuard no_xdg("XDG_CONFIG_HOME", nullptr);
    EnvGuard home("HOME", "/home/someone");
    EXPECT_EQ(platform::secrets_file(), fs::path("/home/someone/.config/tarvexa/secrets.conf"));
    EnvGuard relative_xdg("XDG_CONFIG_HOME", "relative/dir"); // ignored, as the XDG rules say
    EXPECT_EQ(platform::secrets_file(), fs::path("/home/someone/.config/tarvexa/secrets.conf"));
}

// Both sources are complete but hold different values, so the result tells which one was used. The
// empty log shows that ignoring the file is not worth a message.
TEST_F(SecretsTest, EnvironmentComesBeforeTheFile)
{
    write_secrets("twitter_key = filekey\ntwitter_secret = filesecret\n", 0600);
    EnvGuard key("TARVEXA_TWITTER_KEY", key_value);
    EnvGuard secret("TARVEXA_TWITTER_SECRET", secret_value);
    platform::LogCapture log;
    const auto loaded = platform::load_twitter_secrets();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->consumer_key, key_value);
    EXPECT_EQ(loaded->consumer_secret, secret_value);
    EXPECT_EQ(log.text(), "");
}

// Any permission bit for group or others makes the loader refuse the file: 0640 fails on group
// read and 0604 on read by others, while 0400 passes because only the owner has access.
TEST_F(SecretsTest, FileModeDecides)
{
    struct Case {
        mode_t mode;
        bool accepted;
    };
    const Case cases[] = {{0600, true}, {0400, true}, {0640, false}, {0604, false}, {0644, false}, {0660, false}};
    const std::string text = std::string("# Twitter app\ntwitter_key = ") + key_value + "\ntwitter_secret = " +
                             secret_value + "\n";
    for (const auto& c : cases) {
        const fs::path file = write_secrets(text, c.mode);
        platform::LogCapture log;
        const auto loaded = platform::load_twitter_secrets();
        EXPECT_EQ(loaded.has_value(), c.accepted) << std::oct << c.mode;
        if (loaded) {
            EXPECT_EQ(loaded->consumer_key, key_value);
            EXPECT_EQ(loaded->consumer_secret, secret_value);
        } else {
            EXPECT_TRUE(log.contains("refusing " + file.string())) << log.text();
        }
        // Checked for accepted and refused files alike: neither path may log the credentials.
        EXPECT_FALSE(log.contains(key_value));
        EXPECT_FALSE(log.contains(secret_value));
        // The next row needs a new file, since an ordinary user could not reopen the 0400 one for
        // writing.
        fs::remove(file);
    }
}

TEST_F(SecretsTest, IncompleteSourcesGiveNothing)
{
    struct Case {
        const char* env_key;
        const char* env_secret;
        const char* file_text; // nullptr: no file
        bool loaded;
        const char* log_fragment;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false, "none in the environment"},
        {key_value, nullptr, nullptr, false, "must both be set"},
        {"", secret_value, nullptr, false, "must both be set"},
        {key_value, nullptr, "twitter_key = a\ntwitter_secret = b\n", true, "must both be set"},
        {nullptr, nullptr, "twitter_key = a\n", false, "lacks twitter_key or twitter_secret"},
        {nullptr, nullptr, "twitter_key = a\ntwitter_secret =\n", false, "lacks twitter_key or twitter_secret"},
        {nullptr, nullptr, "twitter_key: a\ntwitter_secret = b\n", false, "secrets.conf:1: not a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log_fragment);
        EnvGuard key("TARVEXA_TWITTER_KEY", c.env_key);
        EnvGuard secret("TARVEXA_TWITTER_SECRET", c.env_secret);
        if (c.file_text != nullptr)
            write_secrets(c.file_text, 0600);
        platform::LogCapture log;
        const auto loaded = platform::load_twitter_secrets();
        EXPECT_EQ(loaded.has_value(), c.loaded);
        // The expected "a" and "b" exist only in the file, which proves that a lone key from the
        // environment is not paired with the file's secret.
        if (loaded) {
            EXPECT_EQ(loaded->consumer_key, "a");
            EXPECT_EQ(loaded->consumer_secret, "b");
        }
        EXPECT_TRUE(log.contains(c.log_fragment)) << log.text();
        EXPECT_FALSE(log.contains(key_value));
        EXPECT_FALSE(log.contains(secret_value));
        // Rows without a file pass through here too; removing a missing file only returns false.
        fs::remove(dir_ / "tarvexa" / "secrets.conf");
    }
}

TEST_F(SecretsTest, ReadConfigFile)
{
    const fs::path file = dir_ / "build.conf";
    std::ofstream(file) << "store_ios = 123456\n# fan page\nfan_page = https://example.org/tarvexa\n";
    const auto values = platform::read_config_file(file);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (ConfigValues{{"store_ios", "123456"}, {"fan_page", "https://example.org/tarvexa"}}));

    platform::LogCapture log;
    // A file that cannot be read gives an empty optional, not an empty map, and the log names it.
    EXPECT_FALSE(platform::read_config_file(dir_ / "missing.conf"));
    EXPECT_TRUE(log.contains("missing.conf"));
}

} // namespace
