/*
 * Tests the SQLite wrapper on real files: private file modes, bound values, failing statements,
 * transactions and recovery from unusable files. Each test opens its databases in a temporary
 * folder of its own and judges a statement by its result and often by querying the table
 * afterwards. The recovery test runs check_database first and open_checked second, because the
 * check itself moves a bad file away and the open then starts from what is left.
 */
#include "platform/storage/database.h"
#include "platform/storage/files.h"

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
    // The mask drops the file type bits, so the result compares directly with values such as 0600.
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
        // Opening once creates a real database, and chmod then widens it. The open below therefore
        // meets an existing file with the wrong mode, which it has to narrow to 0600.
        if (c.existing_mode >= 0) {
            ASSERT_TRUE(Database::open(file));
            ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.existing_mode)), 0);
        }
        auto db = Database::open(file);
        ASSERT_TRUE(db) << c.name;
        // Forces a write, so the mode is checked on a database that is in use and not merely
        // opened.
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
    // Quotes, an SQL fragment, an empty text, a zero byte and non-ASCII text must all come back
    // unchanged. The length 10 covers the three letters, the zero byte and the six letters after
    // it.
    const std::vector<std::string> tricky = {"plain", "it's", "x'); DROP TABLE t; --", "\"quoted\"", "",
                                             std::string("nul\0inside", 10), "ñandú ✓"};
    for (const auto& value : tricky)
        ASSERT_TRUE(db->execute("INSERT INTO t (a, b) VALUES (?, ?)", {value, "mark"}));
    // Every row carries the same mark, and rowid order is insertion order here, so row i belongs
    // to tricky[i].
    const auto rows = db->query("SELECT a FROM t WHERE b = ? ORDER BY rowid", {"mark"});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), tricky.size());
    for (std::size_t i = 0; i < tricky.size(); ++i)
        EXPECT_EQ((*rows)[i][0], tricky[i]);
}

// Covers an unknown table, a wrong number of values in either direction and an unknown column;
// each gives a false result.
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
    // A query without matches succeeds with zero rows, unlike a failed one. It also proves that
    // the rejected inserts stored nothing.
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
    // The DELETE is valid and runs first, so only a rollback after the failing INSERT can bring
    // "old" back.
    EXPECT_FALSE(db->transaction({{"DELETE FROM t", {}}, {"INSERT INTO missing VALUES (?)", {"new"}}}));
    EXPECT_EQ(db->query("SELECT a FROM t"), (std::vector<DbRow>{{"old"}}));
    EXPECT_TRUE(db->transaction({{"DELETE FROM t", {}}, {"INSERT INTO t VALUES (?)", {"new"}}}));
    EXPECT_EQ(db->query("SELECT a FROM t"), (std::vector<DbRow>{{"new"}}));
}

TEST(Database, AFileThatCannotBeMadeIsReportedNotCrashed)
{
    TempFolder folder;
    // Opening does not create missing parent folders.
    EXPECT_FALSE(Database::open(folder / "no" / "such" / "folder.sqlite"));
    std::filesystem::create_directory(folder / "adir");
    EXPECT_FALSE(Database::open(folder / "adir"));
}

} // namespace

namespace {

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS auth (user TEXT, token TEXT)";
// LIMIT 0 returns no rows, but the statement still fails if the table or either column is missing,
// so it tests the schema without reading data.
constexpr const char* kProbe = "SELECT user, token FROM auth LIMIT 0";

// A database that cannot be used is moved aside and a fresh one starts; a sound or locked one is kept.
TEST(Database, DamagedFilesAreSetAsideAndAFreshOneStarts)
{
    TempFolder folder;
    const auto sound = folder / "sound.sqlite";
    {
        // The inner scope closes the database before its bytes are read below.
        auto db = Database::open(sound);
        ASSERT_TRUE(db && db->execute(kSchema) && db->execute("INSERT INTO auth VALUES ('a', 'b')"));
        ASSERT_TRUE(db->execute("CREATE TABLE filler (x TEXT)"));
        // About 20,000 bytes of filler spread the file over several pages, so cutting it to a
        // third really loses content.
        for (int i = 0; i < 200; ++i)
            db->execute("INSERT INTO filler VALUES (?)", {std::string(100, 'x')});
    }
    const std::string good = platform::read_file(sound).value();
    struct Case {
        const char* name;
        std::string bytes;
        platform::DatabaseCheck check;
    };
    // Builds a sound database whose auth table lacks both expected columns. CREATE TABLE IF NOT
    // EXISTS leaves such a table alone, so only the probe can notice. The reset closes the file
    // before it is read.
    const auto wrong_schema = [&] {
        const auto file = folder / "wrong-schema-source.sqlite";
        auto db = Database::open(file);
        db->execute("CREATE TABLE auth (id INTEGER)");
        db.reset();
        return platform::read_file(file).value();
    };
    const Case cases[] = {
        {"sound", good, platform::DatabaseCheck::Usable},
        {"truncated", good.substr(0, good.size() / 3), platform::DatabaseCheck::SetAside},
        {"random bytes", std::string(5000, '\x5a'), platform::DatabaseCheck::SetAside},
        {"text", "not a database\n", platform::DatabaseCheck::SetAside},
        {"wrong schema", wrong_schema(), platform::DatabaseCheck::SetAside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder / (std::string(c.name) + ".sqlite");
        platform::write_file(file, c.bytes);
        // The check acts as well as reports: the .damaged file must already exist before
        // open_checked runs.
        EXPECT_EQ(platform::check_database(file, kSchema, kProbe), c.check);
        const bool aside = c.check == platform::DatabaseCheck::SetAside;
        EXPECT_EQ(std::filesystem::exists(folder / (std::string(c.name) + ".sqlite.damaged")), aside);
        auto db = Database::open_checked(file, kSchema, kProbe);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute(kSchema));
        const auto rows = db->query("SELECT user FROM auth");
        ASSERT_TRUE(rows);
        // The sound file keeps its one user, while a replaced one starts empty.
        EXPECT_EQ(rows->size(), aside ? 0u : 1u);
    }

#ifndef __EMSCRIPTEN__
    // Held by another program: left alone, and this run works on a database in memory. (A browser's
    // in-memory file system has no locks to hold.)
    const auto held = folder / "held.sqlite";
    platform::write_file(held, good);
    auto other = Database::open(held);
    // An exclusive transaction keeps other connections from reading the file until COMMIT, which
    // makes it look in use, not damaged.
    ASSERT_TRUE(other->execute("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(other->execute("INSERT INTO auth VALUES ('c', 'd')"));
    EXPECT_EQ(platform::check_database(held, kSchema, kProbe), platform::DatabaseCheck::InUse);
    auto mine = Database::open_checked(held, kSchema, kProbe);
    ASSERT_TRUE(mine && mine->execute(kSchema) && mine->execute("INSERT INTO auth VALUES ('e', 'f')"));
    EXPECT_TRUE(other->execute("COMMIT"));
    EXPECT_FALSE(std::filesystem::exists(folder / "held.sqlite.damaged"));
    // The two users are 'a' from the copied file and 'c' from this connection; 'e' went elsewhere
    // and must not appear.
    EXPECT_EQ(other->query("SELECT user FROM auth")->size(), 2u);
#endif
}

} // namespace
