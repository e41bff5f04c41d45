/*
 * Keeps the boards in one SQLite table with a single row per board and player, holding that
 * player's best score. open() must succeed before anything can be read, and sign_in(), which opens
 * the database itself if needed, before a score can be submitted. The other methods share that
 * connection and prepare their SQL for each call through a small wrapper that turns failures into
 * log lines and empty results.
 */
#include "platform/services/leaderboard.h"

#include "platform/runtime/log.h"
#include "platform/storage/database.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// The primary key does more than index: the ON CONFLICT clause in submit() depends on it to find
// the player's existing row.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores ("
    " board TEXT NOT NULL, player TEXT NOT NULL, value REAL NOT NULL, formatted TEXT NOT NULL,"
    " date INTEGER NOT NULL, PRIMARY KEY (board, player))";
// Returns no rows, but SQLite can prepare it only if the table has every column named here.
constexpr const char* kProbe = "SELECT board, player, value, formatted, date FROM scores LIMIT 0";

// The service's own way of writing a score: whole, with "," between groups of three digits.
std::string service_format(double value)
{
    // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567. Three digits start at i = 0 and get none. The sign is added
    // last so that it is not counted as a digit: -1500 gives -1,500.
    const long long whole = std::llround(value);
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return (whole < 0 ? "-" : "") + digits;
}

// The oldest date a scope admits, in seconds. The windows slide with the clock and do not start at
// midnight: with now at 1000000, Today begins at 913600 and Week at 395200.
std::int64_t since(TimeScope scope, std::int64_t now)
{
    switch (scope) {
    case TimeScope::Today: return now - 24 * 3600;
    case TimeScope::Week: return now - 7 * 24 * 3600;
    case TimeScope::AllTime: break;
    }
    return 0;
}

// A prepared statement that finalizes itself.
class Statement {
public:
    // If the SQL cannot be prepared, the statement stays null: binds then do nothing and step()
    // returns SQLITE_ERROR, so a caller's row loop ends at once without a check of its own.
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            log_line(std::string("Leaderboard database: ") + sqlite3_errmsg(db));
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as the result of
        // service_format() may be gone before step() runs. Parameters count from 1, columns from
        // 0.
        if (stmt_)
            sqlite3_bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, double value)
    {
        if (stmt_)
            sqlite3_bind_double(stmt_, index, value);
        return *this;
    }
    // Has its own name because a plain int passed to bind() could not choose between a double and
    // a 64-bit overload.
    Statement& bind_int(int index, std::int64_t value)
    {
        if (stmt_)
            sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    // Valid only after step() returned SQLITE_ROW. The text is copied, since SQLite's pointer does
    // not survive the next step; a NULL column reads as "".
    std::string text(int column) const
    {
        const auto* p = sqlite3_column_text(stmt_, column);
        return p ? reinterpret_cast<const char*>(p) : "";
    }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class DesktopLeaderboard : public LeaderboardBackend {
public:
    DesktopLeaderboard(std::filesystem::path database, std::string alias, double latency)
        : path_(std::move(database)), alias_(alias.empty() ? login_name() : std::move(alias)), latency_(latency)
    {
    }
    // Statements live only inside the methods, so none is left open here; closing a null handle
    // does nothing.
    ~DesktopLeaderboard() override { sqlite3_close(db_); }

    std::optional<std::string> open() override
    {
        // Repeated calls are harmless, which sign_in() relies on: it calls open() each time.
        if (db_)
            return std::nullopt;
        // A damaged file is set aside and a fresh one started; one in use by another game is left alone.
        const bool in_use = check_database(path_, kSchema, kProbe) == DatabaseCheck::InUse;
        sqlite3* db = nullptr;
        // When the file is in use the boards live in memory, so scores of this run are not kept.
        // That database starts empty, which is one reason the schema is run below on every open.
        const int rc = sqlite3_open_v2(in_use ? ":memory:" : path_.c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::string error;
        if (rc != SQLITE_OK)
            error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        else if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
            error = sqlite3_errmsg(db);
        if (!error.empty()) {
            // SQLite can hand back a handle even when opening fails, and it must still be closed.
            // The message was copied first because it belongs to the handle. db_ stays null, so a
            // later call can try again.
            sqlite3_close(db);
            const std::string message = "Cannot open " + path_.filename().string() + ": " + error;
            log_line(message);
            return message;
        }
        db_ = db;
        return std::nullopt;
    }

    bool sign_in(bool) override
    {
        // No password or dialog is involved: being able to open the database is all that signing
        // in takes.
        signed_in_ = !open();
        return signed_in_;
    }
    bool signed_in() const override { return signed_in_; }

    std::optional<LocalPlayer> local_player() override
    {
        if (!signed_in_)
            return std::nullopt;
        return LocalPlayer{alias_, "desktop:" + alias_};
    }

    std::optional<ScoreList> load(const std::string& board, PlayerScope player_scope, TimeScope time_scope, int first,
                                  int last) override
    {
        // Needs an open database but no sign-in; the faces check that themselves.
        if (!db_ || first < 1 || last < first)
            return std::nullopt;
        const std::int64_t from = since(time_scope, std::time(nullptr));
        ScoreList list;
        {
            Statement query(db_, "SELECT player, value, formatted, date FROM scores"
                                 " WHERE board = ?1 AND date >= ?2 AND (?3 = 0 OR player = ?4)"
                                 " ORDER BY value DESC, date ASC LIMIT ?5 OFFSET ?6");
            query.bind(1, board).bind_int(2, from).bind_int(3, player_scope == PlayerScope::FriendsOnly ? 1 : 0);
            // Ranks 11 to 20 become LIMIT 10 OFFSET 10, with counting from 11. FriendsOnly narrows
            // the list to the local player's own row.
            query.bind(4, alias_).bind_int(5, last - first + 1).bind_int(6, first - 1);
            int rank = first;
            while (query.step() == SQLITE_ROW)
                list.scores.push_back({rank++, query.text(0), query.real(1), query.text(2), query.integer(3)});
        }
        // Finds the player's entry even outside the requested range. The rank is one more than the
        // number of rows ahead: higher values, or equal ones reached earlier. With 900, 700 and a
        // later 700 of the player's, two are ahead, so the rank is 3.
        Statement own(db_, "SELECT value, formatted, date,"
                           " (SELECT COUNT(*) FROM scores b WHERE b.board = a.board AND b.date >= ?2"
                           "  AND (?4 = 0 OR b.player = a.player)"
                           "  AND (b.value > a.value OR (b.value = a.value AND b.date < a.date)))"
                           " FROM scores a WHERE a.board = ?1 AND a.player = ?3 AND a.date >= ?2");
        own.bind(1, board).bind_int(2, from).bind(3, alias_);
        own.bind_int(4, player_scope == PlayerScope::FriendsOnly ? 1 : 0);
        if (own.step() == SQLITE_ROW)
            list.local_player = LeaderboardScore{static_cast<int>(own.integer(3)) + 1, alias_, own.real(0),
                                                 own.text(1), own.integer(2)};
        // A range past the end of the board still returns a list, with no scores, as long as the
        // player has an entry.
        if (list.scores.empty() && !list.local_player)
            return std::nullopt;
        return list;
    }

    bool submit(const std::string& board, double value) override
    {
        if (!db_ || !signed_in_)
            return false;
        // The player's best stays: a lower score leaves the row as it was.
        Statement upsert(db_, "INSERT INTO scores (board, player, value, formatted, date) VALUES (?1, ?2, ?3, ?4, ?5)"
                              " ON CONFLICT (board, player) DO UPDATE SET value = excluded.value,"
                              " formatted = excluded.formatted, date = excluded.date"
                              " WHERE excluded.value > scores.value");
        upsert.bind(1, board).bind(2, alias_).bind(3, value).bind(4, service_format(value));
        upsert.bind_int(5, std::time(nullptr));
        // A score that does not beat the stored one also ends in SQLITE_DONE and counts as
        // success. An equal score keeps the old date, and with it the place among ties.
        if (upsert.step() != SQLITE_DONE) {
            log_line(std::string("Leaderboard database: ") + sqlite3_errmsg(db_));
            return false;
        }
        return true;
    }

    std::vector<std::string> boards() override
    {
        std::vector<std::string> out;
        if (!db_)
            return out;
        Statement query(db_, "SELECT DISTINCT board FROM scores ORDER BY board");
        while (query.step() == SQLITE_ROW)
            out.push_back(query.text(0));
        return out;
    }

    double latency_ms() const override { return latency_; }

private:
    std::filesystem::path path_;
    std::string alias_;
    double latency_;
    sqlite3* db_ = nullptr;
    bool signed_in_ = false;
};

} // namespace

// Asks the system's user database first, then the USER variable; empty names are passed over, so
// the result is never empty.
std::string login_name()
{
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    return "Player";
}

std::unique_ptr<LeaderboardBackend> make_desktop_leaderboard(std::filesystem::path database, std::string alias,
                                                             double latency_ms)
{
    return std::make_unique<DesktopLeaderboard>(std::move(database), std::move(alias), latency_ms);
}

} // namespace platform
