/*
 * Drives the platform layer's file functions against the real file system: resolving names,
 * choosing and creating folders, whole-file reads and writes, replacement through a temporary, and
 * opening stored files within bounds. The fixture gives a test its own folder below the system's
 * temporary one and builds the paths it touches from there. Failures come either from real
 * obstacles, such as a missing folder or a looping link, or from a hook that makes a chosen write
 * fail. That hook is set through a free function and not on an object, so it has to be cleared
 * before the next test writes. Log captures check that a refusal or a failed replacement leaves
 * its message.
 */
#include "platform/storage/files.h"

#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include "support/temp.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Folder;
using platform::Folders;

// A fresh folder per test, removed afterwards.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id plus suite and test name keep two test processes running side by side out of
        // each other's folder.
        dir_ = fs::temp_directory_path() /
               ("tarvexa-files-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // Process ids are reused, so a run that died before TearDown may have left a folder of
        // this name. Removing a path that isn't there is no error.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        // The hooks set below capture locals of the test body by reference, and those are gone by
        // now. Clearing comes first so that a failed assertion can't leave a dangling hook for the
        // next test.
        platform::set_write_fault_hook({});
        fs::remove_all(dir_);
    }

    static void put(const fs::path& path, const std::string& bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file when put returns. The parent folder must exist already, as ofstream creates
        // none.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path dir_;
};

using testing_support::EnvGuard;

TEST_F(FilesTest, ResolveKeepsNamesInsideTheirFolder)
{
    struct Case {
        const char* name;
        const char* expected; // nullptr: refused
    };
    // A name is judged by where it ends up, not by whether it holds dots. a/../settings.xml goes
    // down one and up one and stays inside; english/../../settings.xml goes down one and up two
    // and is refused. The names "." and english/.. lead to the folder itself, which is no file
    // name.
    const Case cases[] = {
        {"settings.xml", "settings.xml"},
        {"english/boton.png", "english/boton.png"},
        {"./english//boton.png", "english/boton.png"},
        {"a/../settings.xml", "settings.xml"},
        {"../settings.xml", nullptr},
        {"english/../../settings.xml", nullptr},
        {"/etc/passwd", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"english/..", nullptr},
    };
    // None of the three folders exists on disk here, so the answers have to come from the names
    // alone.
    const Folders folders(dir_ / "res", dir_ / "doc", dir_ / "tmp");
    for (const auto& c : cases) {
        // One capture per case, so a message from one name can't count for or against the next.
        platform::LogCapture log;
        const auto resolved = folders.resolve(Folder::Resource, c.name);
        if (c.expected == nullptr) {
            EXPECT_FALSE(resolved) << c.name;
            EXPECT_TRUE(log.contains("Refusing file name")) << c.name;
        } else {
            // Asserted, not just expected, because the next line dereferences the result.
            ASSERT_TRUE(resolved) << c.name;
            EXPECT_EQ(*resolved, dir_ / "res" / c.expected) << c.name;
            EXPECT_TRUE(log.text().empty()) << c.name;
        }
    }
}

TEST_F(FilesTest, EachFolderHasItsOwnRoot)
{
    const Folders folders(dir_ / "res", dir_ / "doc", dir_ / "tmp");
    EXPECT_EQ(*folders.resolve(Folder::Resource, "a.xml"), dir_ / "res/a.xml");
    EXPECT_EQ(*folders.resolve(Folder::Documents, "a.xml"), dir_ / "doc/a.xml");
    EXPECT_EQ(*folders.resolve(Folder::Temporary, "a.jpg"), dir_ / "tmp/a.jpg");
}

TEST_F(FilesTest, DefaultFoldersFollowTheEnvironment)
{
    {
        EnvGuard data("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(Folders::default_documents(), fs::path("/data/home/tarvexa"));
    }
    {
        // A relative XDG_DATA_HOME is passed over and the answer falls back to .local/share below
        // HOME. HOME is pinned too, so the expected path doesn't depend on who runs the test.
        EnvGuard data("XDG_DATA_HOME", "relative/ignored");
        EnvGuard home("HOME", "/home/player");
        EXPECT_EQ(Folders::default_documents(), fs::path("/home/player/.local/share/tarvexa"));
    }
    {
        EnvGuard tmp("TMPDIR", "/scratch");
        // The user id in the name keeps users who share one temporary folder apart.
        EXPECT_EQ(Folders::default_temporary(), fs::path("/scratch/tarvexa-" + std::to_string(getuid())));
    }
    {
        EnvGuard tmp("TMPDIR", nullptr);
        EXPECT_EQ(Folders::default_temporary(), fs::path("/tmp/tarvexa-" + std::to_string(getuid())));
    }
}

// An installed game finds share/tarvexa beside its bin folder under any prefix; a build folder keeps its
// resources folder; with neither, the working folder's.
TEST_F(FilesTest, DefaultResourcesAreFoundBesideTheExecutable)
{
    struct Case {
        // The first entry doubles as the executable's folder, so order matters: {"bin",
        // "share/tarvexa"} means the program runs from prefix/bin.
        std::vector<std::string> folders;
        std::string expected; // relative to the prefix; "resources" alone: the working folder's
    };
    // In the third case both candidates exist and share/tarvexa wins over resources. In the
    // fourth, a share folder without tarvexa in it doesn't count.
    const Case cases[] = {
        {{"bin", "share/tarvexa"}, "bin/../share/tarvexa"},
        {{"src", "resources"}, "src/../resources"},
        {{"bin", "share/tarvexa", "resources"}, "bin/../share/tarvexa"},
        {{"bin", "share/other"}, ""},
    };
    for (const Case& c : cases) {
        const fs::path prefix = dir_ / "prefix";
        // The cases share one prefix. Without this, share/tarvexa from the first case would still
        // be there in the second and win over its resources folder.
        fs::remove_all(prefix);
        for (const auto& folder : c.folders)
            fs::create_directories(prefix / folder);
        const fs::path exe_folder = prefix / c.folders.front();
        // The ".." stays in the expected path on purpose: paths compare element by element, so
        // prefix/bin/../share/tarvexa doesn't equal prefix/share/tarvexa.
        const fs::path expected = c.expected.empty() ? fs::path("resources") : prefix / c.expected;
        EXPECT_EQ(Folders::default_resources(exe_folder), expected) << c.folders.back();
    }
    EXPECT_EQ(Folders::default_resources({}), fs::path("resources"));
}

TEST_F(FilesTest, WritableFoldersAreCreatedPrivate)
{
    // The parents share and tmp don't exist yet either, so the call has to make the levels in
    // between.
    const Folders folders(dir_ / "res", dir_ / "share/tarvexa", dir_ / "tmp/tarvexa-me");
    ASSERT_TRUE(folders.ensure_writable_folders());
    for (const auto& folder : {folders.root(Folder::Documents), folders.root(Folder::Temporary)}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask drops the file type bits and leaves the permissions. A plain mkdir under the
        // common umask of 022 would give 0755 and fail here.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_FALSE(fs::exists(dir_ / "res")); // the resource folder is never made
    EXPECT_TRUE(folders.ensure_writable_folders()); // second call: nothing to do
}

TEST_F(FilesTest, TemporaryFolderThatIsAFileIsRefused)
{
    // A path that already exists is fine on a repeated call, but just when it is a folder; here
    // mkdir would find a plain file in the way.
    put(dir_ / "tmp", "not a folder");
    const Folders folders(dir_ / "res", dir_ / "doc", dir_ / "tmp");
    platform::LogCapture log;
    EXPECT_FALSE(folders.ensure_writable_folders());
    EXPECT_FALSE(log.text().empty());
}

TEST_F(FilesTest, ReadAndWriteWholeFilesByteForByte)
{
    // The explicit length of 10 keeps what follows the NUL; without it the string would end after
    // "a". The lone \xE9 is not valid UTF-8 and \r\n would expose any newline translation.
    const std::string bytes("a\0b\xE9\r\n<x/>", 10);
    std::string error;
    ASSERT_TRUE(platform::write_file(dir_ / "f.bin", bytes, &error)) << error;
    // read_file's result is compared as an optional: a failed read is empty and equals no string,
    // so it fails here without being dereferenced.
    EXPECT_EQ(platform::read_file(dir_ / "f.bin"), bytes);

    EXPECT_FALSE(platform::read_file(dir_ / "missing.xml", &error));
    EXPECT_NE(error.find("missing.xml: No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(platform::write_file(dir_ / "no/such/folder.xml", bytes, &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(FilesTest, ReplaceWritesTheNewBytesAndLeavesNoTemporary)
{
    struct Case {
        const char* old_bytes; // nullptr: no old file
        std::string new_bytes;
    };
    // The second case would show a leftover tail if the old file were overwritten without being
    // cut, and the third must leave an empty file, not a missing one. 200 KiB is 204800 bytes:
    // three 64 KiB chunks carry 196608 and a fourth the last 8192.
    const Case cases[] = {
        {nullptr, "<a>1</a>\n"},
        {"<a>old, longer than the new one</a>\n", "<a>2</a>\n"},
        {"<a>3</a>\n", ""},
        {"x", std::string(200 * 1024, 'z')}, // several write chunks
    };
    for (const auto& c : cases) {
        const auto target = dir_ / "puntuaciontour.xml";
        const auto temporary = dir_ / "puntuaciontourtmp.xml";
        // Clears what the previous case wrote, so that a null old_bytes really means there is no
        // file.
        fs::remove(target);
        if (c.old_bytes != nullptr)
            put(target, c.old_bytes);
        EXPECT_TRUE(platform::replace_file_atomically(target, temporary, c.new_bytes));
        EXPECT_EQ(platform::read_file(target), c.new_bytes);
        EXPECT_FALSE(fs::exists(temporary));
    }
}

TEST_F(FilesTest, AScratchFolderHoldsWhatLiesUnderItWhileItLives)
{
    struct Case {
        fs::path path;
        bool inside;
    };
    const fs::path scratch = dir_ / "verify-1";
    const Case cases[] = {
        {scratch / "documents" / "settings.xml", true},
        {scratch / "settings.xml", true},
        {scratch, true},
        {dir_ / "verify-12" / "settings.xml", false}, // a name that only begins like it
        {dir_ / "settings.xml", false},
        {fs::path("settings.xml"), false},
    };
    // The same table runs before, during and after the objects' lives, which shows that the answer
    // depends on them and not on the paths.
    for (const auto& c : cases)
        EXPECT_FALSE(platform::in_scratch_folder(c.path)) << c.path << " before the scratch folder";
    {
        const platform::ScratchFolder held(scratch);
        // The trailing slash gives this path an empty last element, which must not stop
        // other/a.xml from matching. Two scratch folders are held at once, and the second must not
        // displace the first.
        const platform::ScratchFolder slashed(dir_ / "other/");
        for (const auto& c : cases)
            EXPECT_EQ(platform::in_scratch_folder(c.path), c.inside) << c.path;
        EXPECT_TRUE(platform::in_scratch_folder(dir_ / "other" / "a.xml"));
    }
    for (const auto& c : cases)
        EXPECT_FALSE(platform::in_scratch_folder(c.path)) << c.path << " after the scratch folder";
}

TEST_F(FilesTest, ReplacingInAScratchFolderStillWritesWholeOrKeepsTheOld)
{
    // Covers the whole test folder, so target and temporary both count as scratch paths in the
    // calls below.
    const platform::ScratchFolder scratch(dir_);
    const auto target = dir_ / "settings.xml";
    const auto temporary = dir_ / "settingstmp.xml";
    for (const std::string& bytes : {std::string("<a>1</a>\n"), std::string(200 * 1024, 'z'), std::string()}) {
        EXPECT_TRUE(platform::replace_file_atomically(target, temporary, bytes));
        EXPECT_EQ(platform::read_file(target), bytes);
        EXPECT_FALSE(fs::exists(temporary));
    }
    put(target, "old");
    int writes = 0;
    // The hook runs before a write and returns false to make it fail. 150 KiB takes three chunks,
    // so the failure comes when 64 KiB of the new text is already out; the old text survives only
    // if those bytes didn't go into the target.
    platform::set_write_fault_hook([&](std::size_t) { return ++writes != 2; });
    platform::LogCapture log;
    EXPECT_FALSE(platform::replace_file_atomically(target, temporary, std::string(150 * 1024, 'n')));
    EXPECT_EQ(platform::read_file(target), "old");
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(FilesTest, FullDiskKeepsTheOldFileByteIdentical)
{
    struct Case {
        int failing_write; // 1-based write that hits the full disk
        std::size_t new_size;
    };
    // 150 KiB is 153600 bytes, written as 65536, 65536 and 22528, so the third write is the last
    // one.
    const Case cases[] = {
        {1, 100},        // nothing written
        {2, 150 * 1024}, // the first 64 KiB written, then the disk fills up
        {3, 150 * 1024}, // the last chunk fails
    };
    const std::string old_bytes = "<?xml version='1.0'?>\n<tour>\n<orden>1</orden>\n</tour>\n";
    for (const auto& c : cases) {
        const auto target = dir_ / "tourencurso.xml";
        const auto temporary = dir_ / "tourencursotmp.xml";
        put(target, old_bytes);
        int writes = 0;
        platform::set_write_fault_hook([&](std::size_t) { return ++writes != c.failing_write; });
        platform::LogCapture log;

        EXPECT_FALSE(platform::replace_file_atomically(target, temporary, std::string(c.new_size, 'n')));
        // Equal counts show that writing stops at the failure: no retry and no further chunk.
        EXPECT_EQ(writes, c.failing_write);
        EXPECT_EQ(platform::read_file(target), old_bytes) << "write " << c.failing_write;
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_EQ(log.count("Cannot replace"), 1);
        // A false from the hook is reported with the system's text for a full disk.
        EXPECT_TRUE(log.contains("No space left on device")) << log.text();
        // The hook refers to this round's counter, so it must go before the round ends.
        platform::set_write_fault_hook({});
    }
}

TEST_F(FilesTest, FailedOpenOrRenameKeepsTheOldFile)
{
    // The temporary cannot be created: its folder does not exist.
    put(dir_ / "a.xml", "old");
    {
        platform::LogCapture log;
        EXPECT_FALSE(platform::replace_file_atomically(dir_ / "a.xml", dir_ / "missing/atmp.xml", "new"));
        EXPECT_TRUE(log.contains("opening")) << log.text();
    }
    EXPECT_EQ(platform::read_file(dir_ / "a.xml"), "old");

    // The rename cannot replace a non-empty folder: the target stays, the temporary goes.
    fs::create_directories(dir_ / "b.xml");
    put(dir_ / "b.xml" / "inside", "old");
    {
        platform::LogCapture log;
        // The new bytes are already complete in the temporary when the rename fails, so this
        // checks the clean-up after a full write.
        EXPECT_FALSE(platform::replace_file_atomically(dir_ / "b.xml", dir_ / "btmp.xml", "new"));
        EXPECT_TRUE(log.contains("renaming")) << log.text();
    }
    EXPECT_EQ(platform::read_file(dir_ / "b.xml" / "inside"), "old");
    EXPECT_FALSE(fs::exists(dir_ / "btmp.xml"));
}

} // namespace

namespace {

TEST_F(FilesTest, StoredFilesAreOpenedOnlyWhenTheyAreRegularFilesWithinTheirBounds)
{
    const fs::path folder = dir_ / "documents";
    fs::create_directories(folder);
    put(dir_ / "outside.xml", "<a/>");
    put(folder / "plain.xml", "<a/>");
    struct Case {
        std::string name;
        // Puts the thing under test at the given path, which the loop has just emptied.
        std::function<void(const fs::path&)> make;
        std::string refusal; // "" when the file opens
    };
    // A link is judged by where it leads: the one to plain.xml opens, the one to outside.xml
    // doesn't. The looping link points at its own name. With a limit of 1024 bytes, 1025 is the
    // smallest size to be refused.
    std::vector<Case> cases = {
        {"a regular file", [](const fs::path& p) { put(p, "<a/>"); }, ""},
        {"a link inside the folder", [&](const fs::path& p) { fs::create_symlink(folder / "plain.xml", p); }, ""},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "a folder"},
        {"a link that loops", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, "loops"},
        {"a link out of the folder", [&](const fs::path& p) { fs::create_symlink(dir_ / "outside.xml", p); }, "outside"},
        {"a file past the limit", [](const fs::path& p) { put(p, std::string(1025, 'x')); }, "more than the 1024"},
    };
#ifndef __EMSCRIPTEN__
    // The browser's file system in memory has no FIFOs, and no sparse files.
    cases.push_back({"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "a FIFO"});
    // 1ull << 31 is 2147483648, one more than a signed 32-bit size can hold. Resizing sets the
    // length without writing the data.
    cases.push_back({"a sparse file of 2 GiB", [](const fs::path& p) { put(p, ""); fs::resize_file(p, 1ull << 31); },
                     "more than the 1024"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / "doc.xml";
        // Removes a link itself and not what it points to, so plain.xml and outside.xml last
        // through the loop.
        fs::remove_all(path);
        c.make(path);
        // Opening a FIFO for reading normally waits for a writer, and there is none here; the call
        // has to return regardless.
        const platform::StoredFile file = platform::open_stored_file(path, 1024, folder);
        // The descriptor belongs to the caller, so it is closed before the checks.
        if (file.fd >= 0)
            ::close(file.fd);
        EXPECT_EQ(file.fd >= 0, c.refusal.empty());
        EXPECT_NE(file.refusal.find(c.refusal), std::string::npos) << file.refusal;
        EXPECT_TRUE(file.error.empty()) << file.error;
    }
    // A file that isn't there is an error and not a refusal: refusal speaks of what was found at
    // the path, error of a failed system call.
    const platform::StoredFile missing = platform::open_stored_file(folder / "none.xml", 1024, folder);
    EXPECT_EQ(missing.fd, -1);
    EXPECT_TRUE(missing.refusal.empty());
    EXPECT_FALSE(missing.error.empty());
}

} // namespace
