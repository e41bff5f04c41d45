/*
 * Exercises the key=value preferences against real files in a temporary folder. Loading ties an
 * object to a file, each accepted set writes that file at once, and a second object loading it
 * shows what was stored.
 */
#include "platform/storage/files.h"
#include "platform/storage/preferences.h"

#include "support/temp.h"

#include <gtest/gtest.h>

namespace {

TEST(Preferences, KeepsKeyValueLinesAcrossALoadAndSkipsWhatIsNotOne)
{
    testing_support::TempFolder dir;
    const auto file = dir.path() / "prefs.txt";
    // Only aim and music survive: the other lines have no equals sign, a space in the key or an
    // empty key. The carriage return after low is dropped.
    ASSERT_TRUE(platform::write_file(file, "# comment\naim=drag\nbroken line\nbad key=1\nmusic=low\r\n=x\n"));
    platform::Preferences p;
    ASSERT_TRUE(p.load(file));
    EXPECT_EQ(p.values(), (std::map<std::string, std::string>{{"aim", "drag"}, {"music", "low"}}));
    EXPECT_EQ(p.choice("aim", {"pointer", "drag"}, "pointer"), "drag");
    EXPECT_EQ(p.choice("music", {"off", "normal"}, "normal"), "normal"); // not one of the values
    EXPECT_EQ(p.choice("absent", {"a"}, "a"), "a");

    ASSERT_TRUE(p.set("aim", "pointer"));
    platform::Preferences again;
    ASSERT_TRUE(again.load(file));
    EXPECT_EQ(again.values(), (std::map<std::string, std::string>{{"aim", "pointer"}, {"music", "low"}}));

    // A file that does not exist yet loads successfully as an empty set.
    platform::Preferences missing;
    EXPECT_TRUE(missing.load(dir.path() / "none.txt"));
    EXPECT_TRUE(missing.values().empty());
}

TEST(Preferences, RefusesWhatItCannotStoreAndKeepsTheOldFileWhenAWriteFails)
{
    testing_support::TempFolder dir;
    const auto file = dir.path() / "prefs.txt";
    platform::Preferences p;
    ASSERT_TRUE(p.load(file));
    ASSERT_TRUE(p.set("aim", "drag"));
    const auto before = platform::read_file(file);
    EXPECT_FALSE(p.set("aim", "two\nlines"));
    EXPECT_FALSE(p.set("a key", "x"));
    EXPECT_FALSE(p.set("", "x"));
    platform::set_write_fault_hook([](std::size_t) { return false; });
    EXPECT_FALSE(p.set("aim", "pointer"));
    // The hook belongs to no object, so left in place it would fail later writes too.
    platform::set_write_fault_hook({});
    // A failed write must leave memory and file agreeing on the old value.
    EXPECT_EQ(p.get("aim"), "drag");
    EXPECT_EQ(platform::read_file(file), before);
}

} // namespace
