#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The three folders the game reads and writes.
enum class Folder {
    Resource,  // the generated resource folder, read-only
    Documents, // the player's writable folder ($XDG_DATA_HOME/tarvexa or --data-dir)
    Temporary, // captured pictures (a per-user folder under $TMPDIR or /tmp)
};

class Folders {
public:
    Folders(std::filesystem::path resource, std::filesystem::path documents, std::filesystem::path temporary);

    // Default locations: documents from $XDG_DATA_HOME (or ~/.local/share) + "/tarvexa",
    // temporary from $TMPDIR (or /tmp) + "/tarvexa-<uid>". Resource must be given.
    static std::filesystem::path default_documents();
    static std::filesystem::path default_temporary();
    // A folder of this run's own for its pictures, made with mkdtemp beside where default_temporary()
    // points ("tarvexa-<uid>-XXXXXX", mode 0700), so that two runs at once never share one; empty (logged)
    // when it cannot be made. Whoever makes it removes it at exit.
    static std::filesystem::path make_private_temporary();
    // The resource folder for an executable in `executable_folder`: "../share/tarvexa" of an installed game
    // (any prefix), else "../resources" of a build folder, else "resources" in the working folder.
    static std::filesystem::path default_resources(const std::filesystem::path& executable_folder);

    const std::filesystem::path& root(Folder folder) const;

    // Creates the documents and temporary folders when missing (mode 0700). Returns false and logs on failure.
    bool ensure_writable_folders() const;

    // Resolves a file name (possibly with sub-folders, like "english/boton.png") inside a folder.
    // Absolute names and names whose ".." components leave the folder are refused with a log line.
    std::optional<std::filesystem::path> resolve(Folder folder, std::string_view name) const;

private:
    std::filesystem::path resource_;
    std::filesystem::path documents_;
    std::filesystem::path temporary_;
};

// An environment variable holding an absolute path, or nothing (unset, empty or relative values are ignored).
std::optional<std::filesystem::path> absolute_env(const char* name);
// $HOME, else the password database's home, else /tmp.
std::filesystem::path home_folder();

// Whole-file reads and writes. Errors are reported through the optional / bool and `error` when given;
// they never throw.
std::optional<std::string> read_file(const std::filesystem::path& path, std::string* error = nullptr);

// The largest stored files the game reads: a document (a ranking, a tour, an index, a replay) and the
// settings. Anything larger is no file the game wrote, and is refused before a byte of it is read.
inline constexpr std::uint64_t kMaximoDocumento = 64ull << 20;
inline constexpr std::uint64_t kMaximoAjustes = 1ull << 20;

// A stored file opened for reading, or why not.
struct StoredFile {
    int fd = -1;         // open for reading, to be closed by the caller; -1 when not opened
    std::string refusal; // set when the file is there but is none the game could have stored
    std::string error;   // set when it cannot be opened (missing, no permission)
};

// Opens a stored file for reading without ever waiting on it: a FIFO, a device or a socket is refused
// (checked after a non-blocking open, so nothing blocks), as are a link that loops or leads out of
// `folder` (when given), and a file larger than `limit`, which is refused without being read.
StoredFile open_stored_file(const std::filesystem::path& path, std::uint64_t limit,
                            const std::filesystem::path& folder = {});

// read_file through open_stored_file: the whole of a stored file, or nothing with `error` (and `refused`,
// when given, telling whether the file was refused rather than missing or unreadable).
std::optional<std::string> read_stored_file(const std::filesystem::path& path, std::uint64_t limit,
                                            std::string* error = nullptr, bool* refused = nullptr,
                                            const std::filesystem::path& folder = {});

// Creates or truncates the file and writes the bytes (not atomic: for files nobody depends on).
bool write_file(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Makes stored files durable where the platform keeps them somewhere else than this file system (a
// browser's IndexedDB); a no-op on a desktop, where fsync does it. Every atomic replace calls it.
void flush_stored_files();

// A folder whose files are thrown away with it (a replay verification's own documents): while one of
// these is alive, files replaced anywhere under its path are still written whole and renamed into place,
// but not synced to disk, which costs a disk flush each and outlasts nothing here. Safe from any thread.
class ScratchFolder {
public:
    explicit ScratchFolder(std::filesystem::path folder);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    std::filesystem::path folder_;
};
// Whether `path` lies in a scratch folder alive now.
bool in_scratch_folder(const std::filesystem::path& path);

// Replaces `target` with `bytes` without ever leaving it damaged: writes `temporary` (a sibling file),
// checks every write, flushes and fsyncs it, renames it over `target` (atomic on POSIX) and fsyncs the
// folder. On any failure the old target is left as it was, the temporary file is removed, and the
// reason is logged. Returns true on success.
bool replace_file_atomically(const std::filesystem::path& target, const std::filesystem::path& temporary,
                             std::string_view bytes);
// The same with the new file's permission bits (0600 for a secret: never readable by others, even briefly).
bool replace_file_atomically(const std::filesystem::path& target, const std::filesystem::path& temporary,
                             std::string_view bytes, unsigned mode);

// Moves `file`, found damaged for `reason`, aside with one log line ending in `then` (what the game does
// instead). It is kept as NAME + ".damaged", or NAME + ".damaged.2", ".damaged.3" ... when earlier damaged
// copies are there: a damaged copy is the player's only trace of what the file held and is never
// overwritten. False when it cannot be moved.
bool set_aside_damaged(const std::filesystem::path& file, std::string_view reason, std::string_view then);

// Test hook: when set, called before each low-level write of replace_file_atomically with the number of
// bytes about to be written; returning false makes that write fail as a full disk would (ENOSPC).
using WriteFaultHook = std::function<bool(std::size_t bytes)>;
void set_write_fault_hook(WriteFaultHook hook);

} // namespace platform
