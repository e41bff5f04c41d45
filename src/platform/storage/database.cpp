/*
 * Wraps one SQLite connection; a Database sends its statements through the single prepare, bind,
 * step and finalize path in run(). Before that, check_database can test an existing file and move
 * it aside, and make_private sets its mode ahead of the lasting open. Neither a new file nor the
 * database in memory has tables yet, so the caller creates them through execute(). Failures come
 * back as false, nullopt or nullptr.
 */
#include "platform/storage/database.h"

#include "platform/runtime/log.h"
#include "platform/storage/files.h"

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct Database::Handle {
    sqlite3* db = nullptr;
};

namespace {

// Creates the file private when missing and narrows it when it is wider, before SQLite touches it;
// SQLite gives its journal files the database file's mode.
bool make_private(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        log_line("Database " + file.filename().string() + ": cannot open: " + std::strerror(errno));
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // The mode given to open counts only for a file it creates, so one that was already there
    // needs fchmod.
    if (ok && (info.st_mode & 0777) != 0600 && fchmod(fd, 0600) != 0) {
        log_line("Database " + file.filename().string() + ": cannot make it private: " + std::strerror(errno));
        ok = false;
    }
    ::close(fd);
    return ok;
}

// Extended codes keep the primary code in their low byte: 261 & 0xFF is 5, which is SQLITE_BUSY.
bool busy(int rc)
{
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// The first problem found with an existing database: nothing when it is sound, "in use" when locked.
std::optional<std::string> problem(sqlite3* db, const std::string& schema, const std::string& probe)
{
    sqlite3_stmt* stmt = nullptr;
    const auto error = [&](int rc) -> std::optional<std::string> {
        sqlite3_finalize(stmt);
        return busy(rc) ? "in use" : sqlite3_errmsg(db);
    };
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return error(rc);
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW)
        return error(rc);
    const auto* verdict = sqlite3_column_text(stmt, 0);
    const std::string answer = verdict ? reinterpret_cast<const char*>(verdict) : "";
    sqlite3_finalize(stmt);
    // Cleared because `error` finalizes `stmt` again on the paths below.
    stmt = nullptr;
    if (answer != "ok")
        return "integrity check: " + answer.substr(0, 80);
    char* message = nullptr;
    // Runs the schema for real: a sound file without the table gains it, and the probe then finds
    // it.
    rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        return error(rc);
    // Compiling the probe is enough to find a missing table or column, so it is not stepped.
    rc = sqlite3_prepare_v2(db, probe.c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return busy(rc) ? error(rc) : std::optional<std::string>("another table layout: " + std::string(sqlite3_errmsg(db)));
    sqlite3_finalize(stmt);
    return std::nullopt;
}

} // namespace

DatabaseCheck check_database(const std::filesystem::path& file, const std::string& schema, const std::string& probe)
{
    std::error_code ec;
    // SQLite takes an empty file as a new database, so it is left for open(). The schema is not
    // run on this path.
    if (!std::filesystem::exists(file, ec) || std::filesystem::file_size(file, ec) == 0)
        return DatabaseCheck::Usable;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    std::optional<std::string> found;
    if (rc != SQLITE_OK) {
        found = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    } else {
        sqlite3_busy_timeout(db, 100);
        found = problem(db, schema, probe);
    }
    // `found` already holds a copy of the message, which belongs to the connection closed here. A
    // failed open may still leave a handle, and closing null does nothing.
    sqlite3_close(db);
    if (!found)
        return DatabaseCheck::Usable;
    // The exact text "in use" is what `problem` returns for a lock; changed in one place alone, it
    // would have a locked but sound file moved aside.
    if (*found == "in use") {
        log_line(file.filename().string() + " is in use by another program; it is left alone for this run");
        return DatabaseCheck::InUse;
    }
    set_aside_damaged(file, *found, "a fresh database is started");
    return DatabaseCheck::SetAside;
}

std::unique_ptr<Database> Database::open_checked(const std::filesystem::path& file, const std::string& schema,
                                                 const std::string& probe)
{
    if (check_database(file, schema, probe) != DatabaseCheck::InUse)
        return open(file);
    // file() still gives the real path for this database, but what it stores is gone once it is
    // closed.
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<Database>(new Database(file, new Handle{db}));
}

std::unique_ptr<Database> Database::open(const std::filesystem::path& file)
{
    if (!make_private(file))
        return nullptr;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                   nullptr);
    if (rc != SQLITE_OK) {
        log_line("Database " + file.filename().string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 200);
    return std::unique_ptr<Database>(new Database(file, new Handle{db}));
}

Database::Database(std::filesystem::path file, Handle* handle) : file_(std::move(file)), handle_(handle) {}

Database::~Database()
{
    sqlite3_close(handle_->db);
    delete handle_;
}

// With `rows` null, the rows are stepped over. After a failure `rows` can hold those read so far,
// which query() drops.
bool Database::run(const std::string& sql, const std::vector<std::string>& parameters, std::vector<DbRow>* rows)
{
    sqlite3_stmt* stmt = nullptr;
    const auto fail = [&](const char* what) {
        // The SQL is ours and holds no values; the values are never written out.
        log_line("Database " + file_.filename().string() + ": " + what + ": " + sqlite3_errmsg(handle_->db));
        sqlite3_finalize(stmt);
        return false;
    };
    if (sqlite3_prepare_v2(handle_->db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return fail("cannot prepare a statement");
    // SQLite would take an unbound `?` as NULL, so a count that differs is refused before anything
    // runs.
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(parameters.size())) {
        log_line("Database " + file_.filename().string() + ": wrong number of values for a statement");
        sqlite3_finalize(stmt);
        return false;
    }
    // SQLite numbers parameters from 1: parameters[0] goes to the first `?`. SQLITE_TRANSIENT
    // makes it copy each value.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (sqlite3_bind_text(stmt, static_cast<int>(i + 1), parameters[i].data(),
                              static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT) != SQLITE_OK)
            return fail("cannot bind a value");
    int rc = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows == nullptr)
            continue;
        DbRow row;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            // The text call comes before the size call, since it may convert the value and so
            // change its byte count. Passing the size keeps embedded zero bytes.
            const auto* text = sqlite3_column_text(stmt, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        }
        rows->push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        return fail("statement failed");
    sqlite3_finalize(stmt);
    return true;
}

bool Database::execute(const std::string& sql, const std::vector<std::string>& parameters)
{
    const bool ok = run(sql, parameters, nullptr);
    if (ok)
        flush_stored_files();
    return ok;
}

std::optional<std::vector<DbRow>> Database::query(const std::string& sql, const std::vector<std::string>& parameters)
{
    std::vector<DbRow> rows;
    if (!run(sql, parameters, &rows))
        return std::nullopt;
    return rows;
}

bool Database::transaction(const std::vector<std::pair<std::string, std::vector<std::string>>>& statements)
{
    // Takes the write lock at the start, so a database locked by another writer fails here, before
    // any statement has run.
    if (!execute("BEGIN IMMEDIATE"))
        return false;
    for (const auto& [sql, parameters] : statements)
        if (!execute(sql, parameters)) {
            execute("ROLLBACK");
            return false;
        }
    if (execute("COMMIT"))
        return true;
    // A COMMIT that fails can leave the transaction open, and the next BEGIN would then fail.
    execute("ROLLBACK");
    return false;
}

} // namespace platform
