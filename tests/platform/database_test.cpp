#include "platform/database.h"

#include "support/temp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using platform::Database;
using platform::DbRow;
using testing_support::TempFolder;

unsigned mode_of(const std::filesystem::path& file)
{
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mode & 0777;
}

TEST(Database, TheFileIsPrivateWhetherNewOrFoundWider)
{
    TempFolder folder;
    struct Case {
        const char* name;
        int existing_mode; // -1: no file before
    };
    const Case cases[] = {{"new.sqlite", -1}, {"wide.sqlite", 0644}, {"open.sqlite", 0666}, {"private.sqlite", 0600}};
    for (const auto& c : cases) {
        const auto file = folder / c.name;
        if (c.existing_mode >= 0) {
            ASSERT_TRUE(Database::open(file));
            ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.existing_mode)), 0);
        }
        auto db = Database::open(file);
        ASSERT_TRUE(db) << c.name;
        EXPECT_TRUE(db->execute("CREATE TABLE IF NOT EXISTS t (a TEXT)"));
        EXPECT_EQ(mode_of(file), 0600u) << c.name;
    }
}

TEST(Database, ValuesAreBoundNeverSpliced)
{
    TempFolder folder;
    auto db = Database::open(folder / "values.sqlite");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->execute("CREATE TABLE t (a TEXT, b TEXT)"));
    const std::vector<std::string> tricky = {"plain", "it's", "x'); DROP TABLE t; --", "\"quoted\"", "",
                                             std::string("nul\0inside", 10), "ñandú ✓"};
    for (const auto& value : tricky)
        ASSERT_TRUE(db->execute("INSERT INTO t (a, b) VALUES (?, ?)", {value, "mark"}));
    const auto rows = db->query("SELECT a FROM t WHERE b = ? ORDER BY rowid", {"mark"});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), tricky.size());
    for (std::size_t i = 0; i < tricky.size(); ++i)
        EXPECT_EQ((*rows)[i][0], tricky[i]);
}

TEST(Database, BadStatementsFailWithoutAnswer)
{
    TempFolder folder;
    auto db = Database::open(folder / "bad.sqlite");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->execute("CREATE TABLE t (a TEXT)"));
    EXPECT_FALSE(db->execute("INSERT INTO nowhere VALUES (?)", {"x"}));
    EXPECT_FALSE(db->execute("INSERT INTO t VALUES (?)", {})) << "too few values";
    EXPECT_FALSE(db->execute("INSERT INTO t VALUES (?)", {"x", "y"})) << "too many values";
    EXPECT_FALSE(db->query("SELECT nothing FROM t"));
    const auto rows = db->query("SELECT a FROM t");
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());
}

TEST(Database, ATransactionKeepsAllOrNone)
{
    TempFolder folder;
    auto db = Database::open(folder / "tx.sqlite");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->execute("CREATE TABLE t (a TEXT)"));
    ASSERT_TRUE(db->execute("INSERT INTO t VALUES (?)", {"old"}));
    EXPECT_FALSE(db->transaction({{"DELETE FROM t", {}}, {"INSERT INTO missing VALUES (?)", {"new"}}}));
    EXPECT_EQ(db->query("SELECT a FROM t"), (std::vector<DbRow>{{"old"}}));
    EXPECT_TRUE(db->transaction({{"DELETE FROM t", {}}, {"INSERT INTO t VALUES (?)", {"new"}}}));
    EXPECT_EQ(db->query("SELECT a FROM t"), (std::vector<DbRow>{{"new"}}));
}

TEST(Database, AFileThatCannotBeMadeIsReportedNotCrashed)
{
    TempFolder folder;
    EXPECT_FALSE(Database::open(folder / "no" / "such" / "folder.sqlite"));
    std::filesystem::create_directory(folder / "adir");
    EXPECT_FALSE(Database::open(folder / "adir"));
}

} // namespace
