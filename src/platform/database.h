#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using DbRow = std::vector<std::string>; // the columns of one row, as text ("" for NULL)

// A small SQLite database kept private to the player: the file is created with mode 0600 and set
// back to 0600 when found wider. Every value goes into a statement as a bound parameter.
class Database {
public:
    // nullptr (with a log line that names the file, never its contents) when it cannot be opened.
    static std::unique_ptr<Database> open(const std::filesystem::path& file);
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
