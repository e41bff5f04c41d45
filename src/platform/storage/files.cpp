/*
 * Finds the program's folders and reads, writes and replaces files. Folders turns a folder and a
 * relative name into a path; open_stored_file sorts failures into system errors and refusals of
 * the file itself, and read_stored_file builds on it. replace_with_mode, behind both
 * replace_file_atomically overloads, writes a temporary file, syncs it, renames it over the target
 * and syncs the folder. ScratchFolder objects register paths in a mutex-guarded list that
 * in_scratch_folder consults, and a target under one of them skips both syncs.
 */
#include "platform/storage/files.h"

#include "platform/runtime/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {

WriteFaultHook& write_fault_hook()
{
    static WriteFaultHook hook;
    return hook;
}

std::string errno_text(int error)
{
    return std::strerror(error);
}

// Absolute values of $VAR only: the XDG rules ignore relative ones.
// Creates `folder` (and its parents) when missing; a folder we create gets mode 0700.
bool ensure_folder(const fs::path& folder, bool must_be_ours)
{
    std::error_code ec;
    // Returns false without an error when the folder is already there, so an existing folder keeps
    // its mode. Only the last folder gets 0700 below; parents made on the way keep the default
    // mode.
    const bool created = fs::create_directories(folder, ec);
    if (ec) {
        log_line("Cannot create folder " + folder.string() + ": " + ec.message());
        return false;
    }
    if (created) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) {
            log_line("Cannot set the mode of folder " + folder.string() + ": " + ec.message());
            return false;
        }
    }
    struct stat info {};
    // lstat, not stat: a link to a folder is no S_ISDIR here, so with `must_be_ours` even a link
    // to our own folder is refused.
    if (lstat(folder.c_str(), &info) != 0) {
        log_line("Cannot inspect folder " + folder.string() + ": " + errno_text(errno));
        return false;
    }
    // A shared /tmp lets anybody make our folder first; refuse one that is not ours.
    if (must_be_ours && (!S_ISDIR(info.st_mode) || info.st_uid != getuid())) {
        log_line("Refusing folder " + folder.string() + ": not a folder owned by this user");
        return false;
    }
    return true;
}

// Writes all of `bytes` to `fd`, passing each write through the test hook first.
bool write_all(int fd, std::string_view bytes, std::string& reason)
{
    // 150000 bytes go out as 65536, 65536 and 18928 when each write is complete. A short write
    // only moves `done` as far as it got.
    constexpr std::size_t chunk = 64 * 1024;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t size = std::min(chunk, bytes.size() - done);
        // A hook that returns false stands for a full disk; chunks written earlier are already in
        // the file by then.
        if (const auto& hook = write_fault_hook(); hook && !hook(size)) {
            reason = errno_text(ENOSPC);
            return false;
        }
        const ssize_t written = ::write(fd, bytes.data() + done, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            reason = errno_text(errno);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Guards scratch_folders(); hold it for as long as the list is used.
std::mutex& scratch_mutex()
{
    static std::mutex m;
    return m;
}

std::vector<fs::path>& scratch_folders()
{
    static std::vector<fs::path> folders;
    return folders;
}

// A rename is sure to outlast a power cut only once the folder that holds the name is synced too.
bool fsync_folder(const fs::path& folder, std::string& reason)
{
    flush_stored_files();
    // A bare name such as "save.dat" has an empty parent_path, which stands for the current
    // folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = errno_text(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok)
        reason = errno_text(errno);
    ::close(fd);
    return ok;
}

} // namespace

std::optional<fs::path> absolute_env(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || value[0] != '/')
        return std::nullopt;
    return fs::path(value);
}

// Falls back from $HOME to the user database, then to /tmp, so that callers get a path in every
// case.
fs::path home_folder()
{
    if (auto home = absolute_env("HOME"))
        return *home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/tmp";
}

Folders::Folders(fs::path resource, fs::path documents, fs::path temporary)
    : resource_(std::move(resource)), documents_(std::move(documents)), temporary_(std::move(temporary))
{
}

fs::path Folders::default_documents()
{
    if (auto data_home = absolute_env("XDG_DATA_HOME"))
        return *data_home / "tarvexa";
    return home_folder() / ".local" / "share" / "tarvexa";
}

// The user id keeps users of a shared /tmp apart: uid 1000 gets "/tmp/tarvexa-1000". The folder is
// only named here, not made.
fs::path Folders::default_temporary()
{
    const fs::path base = absolute_env("TMPDIR").value_or("/tmp");
    return base / ("tarvexa-" + std::to_string(getuid()));
}

// Unlike default_temporary, makes a new folder at each call: mkdtemp replaces the XXXXXX inside
// `pattern` and creates the folder with mode 0700. A failure gives an empty path, which
// ScratchFolder does not register.
fs::path Folders::make_private_temporary()
{
    std::string pattern = default_temporary().string() + "-XXXXXX";
    // A $TMPDIR not made yet is made, as the folders of a run always were.
    std::error_code ec;
    fs::create_directories(default_temporary().parent_path(), ec);
    if (::mkdtemp(pattern.data()) == nullptr) {
        log_line("Cannot make a temporary folder " + pattern + ": " + errno_text(errno));
        return {};
    }
    return pattern;
}

// The first candidate that is a folder wins; the last resort "resources" is relative to the
// working directory, not to the executable.
fs::path Folders::default_resources(const fs::path& executable_folder)
{
    std::error_code ec;
    if (!executable_folder.empty())
        for (const char* relative : {"../share/tarvexa", "../resources"})
            if (fs::is_directory(executable_folder / relative, ec))
                return executable_folder / relative;
    return "resources";
}

const fs::path& Folders::root(Folder folder) const
{
    switch (folder) {
    case Folder::Resource:
        return resource_;
    case Folder::Documents:
        return documents_;
    case Folder::Temporary:
        break;
    }
    return temporary_;
}

bool Folders::ensure_writable_folders() const
{
    // Both calls run before the `&&`, so a failing documents folder does not keep the temporary
    // one from being made.
    const bool documents = ensure_folder(documents_, false);
    const bool temporary = ensure_folder(temporary_, true);
    return documents && temporary;
}

// Works on the text of the name and does not touch the disk: the file need not exist, and links
// are not followed. "a/../b" gives b inside the folder, while "a/../../b" is refused, as the
// second ".." finds `parts` empty.
std::optional<fs::path> Folders::resolve(Folder folder, std::string_view name) const
{
    const fs::path relative(name);
    if (name.empty() || relative.is_absolute()) {
        log_line("Refusing file name \"" + std::string(name) + "\": not a plain name inside its folder");
        return std::nullopt;
    }
    // Lexical walk: each ".." must stay at or below the folder itself.
    std::vector<fs::path> parts;
    for (const auto& part : relative) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty()) {
                log_line("Refusing file name \"" + std::string(name) + "\": it leaves its folder");
                return std::nullopt;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty()) {
        log_line("Refusing file name \"" + std::string(name) + "\": it names the folder itself");
        return std::nullopt;
    }
    fs::path resolved = root(folder);
    for (const auto& part : parts)
        resolved /= part;
    return resolved;
}

// `error` may be null; it gets the path with the system's reason and is left alone on success. No
// size limit applies here, unlike in read_stored_file.
std::optional<std::string> read_file(const fs::path& path, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (error != nullptr)
            *error = path.string() + ": " + errno_text(errno);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which can change errno.
    const int read_errno = errno;
    std::fclose(file);
    if (failed) {
        if (error != nullptr)
            *error = path.string() + ": " + errno_text(read_errno);
        return std::nullopt;
    }
    return bytes;
}

// Each return fills one field: `error` when the system failed, `refusal` when the file itself is
// of no use, or `fd`, which the caller must close. An empty `folder` lets a link lead anywhere.
StoredFile open_stored_file(const fs::path& path, std::uint64_t limit, const fs::path& folder)
{
    StoredFile out;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        out.error = path.string() + ": " + errno_text(errno);
        return out;
    }
    if (S_ISLNK(info.st_mode)) {
        std::error_code ec;
        const fs::path target = fs::canonical(path, ec);
        if (ec) {
            // A link that loops, or leads nowhere: both are as unusable as a damaged file.
            if (ec.value() == ELOOP)
                out.refusal = "a link that loops";
            else if (ec.value() == ENOENT)
                out.refusal = "a link to nothing";
            else
                out.error = path.string() + ": " + ec.message();
            return out;
        }
        if (!folder.empty()) {
            // The folder is resolved as well, since it may itself be reached through a link and
            // `target` is already resolved.
            const fs::path inside = fs::weakly_canonical(folder, ec);
            // Compares whole components: with `inside` /d/docs, the target /d/docs/a reaches the
            // end and passes, while /d/docs2/a stops at docs and is refused.
            const auto end = std::mismatch(inside.begin(), inside.end(), target.begin(), target.end()).first;
            if (ec || end != inside.end()) {
                out.refusal = "a link to " + target.string() + ", outside " + folder.string();
                return out;
            }
        }
    }
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer that never comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP)
            out.refusal = "a link that loops";
        else
            out.error = path.string() + ": " + errno_text(errno);
        return out;
    }
    // Asks the open descriptor, so type and size are those of the file that will be read, whatever
    // the name leads to by now.
    if (::fstat(fd, &info) != 0) {
        out.error = path.string() + ": " + errno_text(errno);
        ::close(fd);
        return out;
    }
    if (!S_ISREG(info.st_mode)) {
        out.refusal = S_ISFIFO(info.st_mode)  ? "a FIFO, not a file"
                      : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device, not a file"
                      : S_ISDIR(info.st_mode) ? "a folder, not a file"
                                              : "not a regular file";
        ::close(fd);
        return out;
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        out.refusal = std::to_string(info.st_size) + " bytes, more than the " + std::to_string(limit) +
                      " such a file can have";
        ::close(fd);
        return out;
    }
    // O_NONBLOCK serves the open alone and is taken off again for whoever reads `fd`.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    out.fd = fd;
    return out;
}

// `refused` tells a file that cannot be accepted from a read that failed: true for a wrong type, a
// wrong size or a bad link, false for a system error and on success. Both pointers may be null.
std::optional<std::string> read_stored_file(const fs::path& path, std::uint64_t limit, std::string* error,
                                            bool* refused, const fs::path& folder)
{
    StoredFile file = open_stored_file(path, limit, folder);
    if (refused != nullptr)
        *refused = !file.refusal.empty();
    if (file.fd < 0) {
        if (error != nullptr)
            *error = file.refusal.empty() ? file.error : path.string() + ": " + file.refusal;
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (error != nullptr)
                *error = path.string() + ": " + errno_text(errno);
            ::close(file.fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // A file that grew past its limit while being read is refused all the same.
        if (bytes.size() > limit) {
            if (refused != nullptr)
                *refused = true;
            if (error != nullptr)
                *error = path.string() + ": more than the " + std::to_string(limit) + " bytes such a file can have";
            ::close(file.fd);
            return std::nullopt;
        }
    }
    ::close(file.fd);
    return bytes;
}

// Empties the file and writes it in place, so a failure can leave it cut short;
// replace_file_atomically keeps the old contents instead.
bool write_file(const fs::path& path, std::string_view bytes, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        if (error != nullptr)
            *error = path.string() + ": " + errno_text(errno);
        return false;
    }
    int failure = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        failure = errno != 0 ? errno : EIO;
    // stdio buffers its output, so a full disk may show only at fclose, which flushes. The first
    // failure is the one kept.
    if (std::fclose(file) != 0 && failure == 0)
        failure = errno != 0 ? errno : EIO;
    if (failure != 0) {
        if (error != nullptr)
            *error = path.string() + ": " + errno_text(failure);
        return false;
    }
    return true;
}

namespace {
bool replace_with_mode(const fs::path& target, const fs::path& temporary, std::string_view bytes,
                       std::optional<unsigned> mode);
}

// `temporary` must be on the same file system as `target`, since rename cannot cross to another.
// With umask 027 a newly created file gets 0644 & ~027, which is 0640.
bool replace_file_atomically(const fs::path& target, const fs::path& temporary, std::string_view bytes)
{
    return replace_with_mode(target, temporary, bytes, std::nullopt);
}

bool replace_file_atomically(const fs::path& target, const fs::path& temporary, std::string_view bytes,
                             unsigned mode)
{
    return replace_with_mode(target, temporary, bytes, mode);
}

namespace {
// Ordinary files are made 0644 under the umask; a mode given is set exactly.
bool replace_with_mode(const fs::path& target, const fs::path& temporary, std::string_view bytes,
                       std::optional<unsigned> mode)
{
    // Arguments are evaluated before the call, so errno_text(errno) is taken before unlink can
    // change errno; where a close comes first, errno is saved by hand.
    const auto fail = [&](const std::string& step, const std::string& reason) {
        ::unlink(temporary.c_str());
        log_line("Cannot replace " + target.string() + " (" + step + " " + temporary.string() + "): " + reason +
                 "; the old file is kept");
        return false;
    };

    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode.value_or(0644)));
    if (fd < 0)
        return fail("opening", errno_text(errno));
    // A temporary file left by an earlier run keeps its mode through O_TRUNC: set it before any byte goes in.
    if (mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0) {
        const int chmod_errno = errno;
        ::close(fd);
        return fail("protecting", errno_text(chmod_errno));
    }
    std::string reason;
    if (!write_all(fd, bytes, reason)) {
        ::close(fd);
        return fail("writing", reason);
    }
    // A scratch folder's files go with it: written whole and renamed into place, but not flushed to disk.
    const bool durable = !in_scratch_folder(target);
    // Must come before the rename: otherwise a crash could leave the target's name on data that
    // never reached the disk.
    if (durable && ::fsync(fd) != 0) {
        const int sync_errno = errno;
        ::close(fd);
        return fail("syncing", errno_text(sync_errno));
    }
    // Some file systems report a failed write only at close, so this still counts as a failure
    // while the old file is in place.
    if (::close(fd) != 0)
        return fail("closing", errno_text(errno));
    // The rename replaces a link itself, never the file it leads to: a stored file is never written
    // through a link, wherever it points.
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        log_line(target.string() + " is a link: it is replaced by the file itself, not written through");
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        return fail("renaming", errno_text(errno));
    // The new file is in place; a folder that cannot be synced only weakens durability.
    if (durable && !fsync_folder(target.parent_path(), reason))
        log_line("Replaced " + target.string() + " but cannot sync its folder: " + reason);
    return true;
}
} // namespace

// Registers the path for the object's lifetime; files under it are then replaced without syncing.
// An empty path registers nothing.
ScratchFolder::ScratchFolder(fs::path folder) : folder_(std::move(folder))
{
    if (folder_.empty())
        return;
    const std::lock_guard<std::mutex> lock(scratch_mutex());
    scratch_folders().push_back(folder_);
}

ScratchFolder::~ScratchFolder()
{
    if (folder_.empty())
        return;
    const std::lock_guard<std::mutex> lock(scratch_mutex());
    auto& all = scratch_folders();
    // Takes out one entry, so two objects for the same folder keep it listed until both are gone.
    // Nothing is deleted from disk.
    if (const auto it = std::find(all.begin(), all.end(), folder_); it != all.end())
        all.erase(it);
}

// Compares the paths as written: links and ".." are not resolved, so a target must be spelled as
// the registered folder was. The folder itself counts as inside.
bool in_scratch_folder(const fs::path& path)
{
    const std::lock_guard<std::mutex> lock(scratch_mutex());
    for (const auto& folder : scratch_folders()) {
        // Component by component, so that "/tmp/a" does not hold "/tmp/ab/file".
        auto f = folder.begin(), p = path.begin();
        for (; f != folder.end() && p != path.end() && *f == *p; ++f, ++p) {
        }
        // A folder written "/tmp/a/" ends in an empty component, where "/tmp/a/f" has "f"; the
        // second test accepts that.
        if (f == folder.end() || (std::next(f) == folder.end() && f->empty()))
            return true;
    }
    return false;
}

void flush_stored_files()
{
#ifdef __EMSCRIPTEN__
    // In a browser the documents folder is a copy of what IndexedDB keeps; send the change there now.
    EM_ASM({
        if (Module['tarvexaFlushDocuments'])
            Module['tarvexaFlushDocuments']();
    });
#endif
}

// Tries "x.damaged", then "x.damaged.2" up to "x.damaged.1000". `then` says in the log what
// happens next, and both outcomes use it.
bool set_aside_damaged(const fs::path& file, std::string_view reason, std::string_view then)
{
    fs::path damaged = file;
    damaged += ".damaged";
    std::error_code error;
    for (int n = 2; fs::exists(damaged, error) && n <= 1000; ++n) {
        damaged = file;
        damaged += ".damaged." + std::to_string(n);
    }
    const std::string head = file.filename().string() + " is damaged (" + std::string(reason) + ")";
    // rename would silently replace an existing file, so the name is tested again after the loop,
    // which can also end with every name taken. A set `error` means the test itself failed, and
    // the file stays where it is.
    if (!fs::exists(damaged, error) && !error && std::rename(file.c_str(), damaged.c_str()) == 0) {
        log_line(head + "; kept as " + damaged.filename().string() + " and " + std::string(then));
        flush_stored_files();
        return true;
    }
    log_line(head + " and cannot be moved to " + damaged.filename().string() + "; " + std::string(then));
    return false;
}

// An empty hook turns the test off, since write_all checks for one before calling.
void set_write_fault_hook(WriteFaultHook hook)
{
    write_fault_hook() = std::move(hook);
}

} // namespace platform
