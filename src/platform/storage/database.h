#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using DbRow = std::vector<std::string>; // the columns of one row, as text ("" for NULL)

enum class DatabaseCheck {
    Usable,  // missing (a fresh one will be made), or a sound database holding the expected table
    SetAside, // damaged (not a database, failing its integrity check, another table layout): moved aside
    InUse,   // locked by another program: left alone, as it may be sound
};

// Looks at `file` before it is opened: a file that is not a SQLite database, fails its integrity check, or
// on which `schema` (CREATE TABLE IF NOT EXISTS ...) or `probe` (a SELECT of the columns the game reads)
// fails is moved aside as NAME.damaged, so that a fresh database is created in its place.
DatabaseCheck check_database(const std::filesystem::path& file, const std::string& schema, const std::string& probe);

// A small SQLite database kept private to the player: the file is created with mode 0600 and set
// back to 0600 when found wider. Every value goes into a statement as a bound parameter.
class Database {
public:
    // nullptr (with a log line that names the file, never its contents) when it cannot be opened.
    static std::unique_ptr<Database> open(const std::filesystem::path& file);
    // Checked first as check_database does; a file in use by another program gives a database in memory
    // for this run, so that the game goes on without touching it.
    static std::unique_ptr<Database> open_checked(const std::filesystem::path& file, const std::string& schema,
                                                  const std::string& probe);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one statement with `?` parameters bound in order; false (logged) on failure.
    bool execute(const std::string& sql, const std::vector<std::string>& parameters = {});
    // Runs one query; every row it yields, or nothing (logged) on failure.
    std::optional<std::vector<DbRow>> query(const std::string& sql, const std::vector<std::string>& parameters = {});
    // Runs the statements as one transaction: all of them or none.
    bool transaction(const std::vector<std::pair<std::string, std::vector<std::string>>>& statements);

    const std::filesystem::path& file() const { return file_; }

private:
    struct Handle;
    Database(std::filesystem::path file, Handle* handle);
    bool run(const std::string& sql, const std::vector<std::string>& parameters, std::vector<DbRow>* rows);

    std::filesystem::path file_;
    Handle* handle_ = nullptr;
};

} // namespace platform
