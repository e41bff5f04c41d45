// The open path of the SQLite-backed stores over any file: checked, set aside when damaged, and opened.
#include "platform/services/leaderboard.h"
#include "platform/storage/database.h"
#include "platform/storage/files.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A scratch folder for the two database files, in memory where the system has it (SQLite fsyncs).
struct Carpeta {
    fs::path path;
    Carpeta()
    {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "tarvexa-fuzz-db-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~Carpeta()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Carpeta carpeta;
    const fs::path& folder = carpeta.path;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path accounts = folder / "twitterFacade.sqlite", boards = folder / "leaderboards.sqlite";
    for (const auto& file : {accounts, boards})
        platform::write_file(file, bytes);

    constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS auth (inapp_userid TEXT, access_token TEXT)";
    if (auto db = platform::Database::open_checked(accounts, kSchema, "SELECT inapp_userid, access_token FROM auth"))
        db->query("SELECT inapp_userid FROM auth");
    auto leaderboard = platform::make_desktop_leaderboard(boards, "fuzz", 0);
    if (leaderboard->sign_in(false))
        leaderboard->submit("grp.Tour", 100);

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        fs::remove(entry.path(), ec);
    return 0;
}
