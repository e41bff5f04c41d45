// The resource generator: turns the sources in assets/ into the game's resource folder.
//
//   tarvexa_resgen --assets DIR --out DIR [--manifest FILE] [--jobs N] [--stamp FILE]
//
// The manifest is DIR/manifest.txt unless --manifest names another (the desktop icons have their own).
//
// Every output carries a stamp holding a hash of what made it (the generator itself, its manifest line, the
// texts it draws, the file it copies or the sound recipe it runs); outputs whose stamp matches are kept.
// The rest are made by N worker processes, each with its own SDL_ttf state.

#include "harmony.h"
#include "manifest.h"
#include "recipes.h"
#include "sound.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using namespace resgen;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::uint64_t fnv1a(const std::string& data, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : data) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

struct Job {
    Manifest::Output out;
    std::string hash;
    double cost = 0;
};

struct Options {
    fs::path assets, out, stamp, manifest;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
};

fs::path stamp_path(const fs::path& out, const std::string& path) { return out / ".stamps" / (path + ".hash"); }

// Runs a drawing recipe. A picture the game shows stretched (`stretch_x`, `stretch_y`: how many times wider or
// taller than its pixels) is drawn in the shown proportions at twice the size and squeezed into its pixels,
// so that it looks undistorted once stretched. The hash of the manifest line covers the factors.
Canvas draw_picture(const Recipe& recipe, const Entry& e, const std::string& language,
                    const std::map<std::string, Texts>& texts) {
    const double sx = e.number("stretch_x", 1), sy = e.number("stretch_y", 1);
    if (sx == 1 && sy == 1) return recipe(Context{e, language, texts});
    if (sx < 0.25 || sx > 4 || sy < 0.25 || sy > 4) throw std::runtime_error("stretch factors lie between 0.25 and 4");
    const double m = 2 / std::min({1.0, sx, sy});  // no side drawn smaller than twice its pixels
    Entry shown = e;
    shown.width = static_cast<int>(std::lround(m * e.width * sx));
    shown.height = static_cast<int>(std::lround(m * e.height * sy));
    return recipe(Context{shown, language, texts}).scaled(e.width, e.height);
}

bool make_one(const Job& job, const Options& opt, const std::map<std::string, Texts>& texts, const SoundBook& sounds) {
    const Entry& e = *job.out.entry;
    fs::path target = opt.out / job.out.path;
    fs::create_directories(target.parent_path());
    fs::path tmp = target.parent_path() / (".tmp." + target.filename().string());
    std::string ext = target.extension().string();
    bool ok = false;
    try {
        if (e.recipe == "copy") {
            fs::copy_file(opt.assets / e.arg("src", e.name), tmp, fs::copy_options::overwrite_existing);
            ok = true;
        } else if (e.recipe == "sound") {
            std::string error;
            ok = make_sound(sounds, e.arg("recipe", fs::path(e.name).stem().string()), tmp, opt.assets,
                            opt.out / ".work", error);
            if (!ok) std::cerr << "resgen: " << job.out.path << ": " << error << "\n";
        } else {
            auto it = recipes().find(e.recipe);
            if (it == recipes().end()) {
                std::cerr << "resgen: " << job.out.path << ": unknown recipe '" << e.recipe << "'\n";
                return false;
            }
            Canvas c = draw_picture(it->second, e, job.out.language, texts);
            if (c.width() != e.width || c.height() != e.height) {
                std::cerr << "resgen: " << job.out.path << ": recipe drew " << c.width() << "x" << c.height() << "\n";
                return false;
            }
            ok = ext == ".jpg" ? c.save_jpg(tmp.string(), 90) : c.save_png(tmp.string());
            if (!ok) std::cerr << "resgen: " << job.out.path << ": " << SDL_GetError() << "\n";
        }
    } catch (const std::exception& ex) {
        std::cerr << "resgen: " << job.out.path << " (manifest line " << e.line << "): " << ex.what() << "\n";
        ok = false;
    }
    if (!ok) {
        fs::remove(tmp);
        return false;
    }
    fs::rename(tmp, target);
    fs::path stamp = stamp_path(opt.out, job.out.path);
    fs::create_directories(stamp.parent_path());
    std::ofstream(stamp) << job.hash << "\n";
    return true;
}

// A worker takes job numbers from the shared pipe until it is empty.
int worker(int fd, const std::vector<Job>& jobs, const Options& opt, const std::map<std::string, Texts>& texts,
           const SoundBook& sounds) {
    if (SDL_Init(0) != 0 || TTF_Init() != 0 || (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) & IMG_INIT_PNG) == 0) {
        std::cerr << "resgen: cannot start SDL: " << SDL_GetError() << "\n";
        return 1;
    }
    std::string error;
    if (!fonts_available(error)) {
        std::cerr << "resgen: " << error << "\n";
        return 1;
    }
    int failed = 0;
    std::uint32_t index;
    while (read(fd, &index, sizeof index) == sizeof index) {
        if (!make_one(jobs[index], opt, texts, sounds)) ++failed;
    }
    return failed ? 1 : 0;
}

int usage() {
    std::cerr << "usage: tarvexa_resgen --assets DIR --out DIR [--manifest FILE] [--jobs N] [--stamp FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        if (a == "--assets") opt.assets = argv[++i];
        else if (a == "--out") opt.out = argv[++i];
        else if (a == "--jobs") opt.jobs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--stamp") opt.stamp = argv[++i];
        else if (a == "--manifest") opt.manifest = argv[++i];
        else return usage();
    }
    if (opt.assets.empty() || opt.out.empty()) return usage();
    auto started = std::chrono::steady_clock::now();

    Manifest manifest;
    std::string error;
    if (!load_manifest((opt.manifest.empty() ? opt.assets / "manifest.txt" : opt.manifest).string(), manifest, error)) {
        std::cerr << "resgen: " << error << "\n";
        return 1;
    }
    std::map<std::string, Texts> texts;
    for (const std::string& lang : manifest.languages) {
        if (!load_texts((opt.assets / "texts" / (lang + ".txt")).string(), texts[lang], error)) {
            std::cerr << "resgen: " << error << "\n";
            return 1;
        }
    }
    SoundBook sounds;
    if (!load_sound_book((opt.assets / "sounds.txt").string(), sounds, error)) {
        std::cerr << "resgen: " << error << "\n";
        return 1;
    }
    // Every tune a recipe renders is checked against its chords before anything is made from it.
    std::set<std::string> tunes;
    for (const auto& [name, lines] : sounds)
        for (const auto& source : sound_sources(lines))
            if (fs::path(source).extension() == ".abc") tunes.insert(source);
    int clashes = 0;
    for (const auto& tune : tunes)
        for (const auto& clash : harmony_clashes(read_all(opt.assets / tune))) {
            std::cerr << "resgen: " << tune << ", " << describe(clash) << "\n";
            ++clashes;
        }
    if (clashes > 0) return 1;

    // What made an output: the generator, the line, its texts and its source.
    const std::uint64_t self = fnv1a(read_all("/proc/self/exe"));
    std::vector<Job> todo;
    std::size_t total = 0;
    for (const auto& out : manifest.outputs()) {
        ++total;
        const Entry& e = *out.entry;
        std::uint64_t h = fnv1a(e.source_line, self);
        h = fnv1a(out.language, h);
        std::string text_lang = e.arg("from", out.language);
        for (const auto& [key, value] : e.args) {
            if (value.size() > 1 && value[0] == '@') {
                auto& t = texts[text_lang];
                auto it = t.find(value.substr(1));
                h = fnv1a(it == t.end() ? std::string("\x01missing") : it->second, h);
            }
        }
        // Pages that draw many texts depend on the whole language file.
        if (e.arg("uses") == "all")
            for (const auto& [key, value] : texts[text_lang]) h = fnv1a(value, fnv1a(key, h));
        if (e.recipe == "copy") h = fnv1a(read_all(opt.assets / e.arg("src", e.name)), h);
        if (e.recipe == "sound") {
            const std::string& lines = sounds[e.arg("recipe", fs::path(e.name).stem().string())];
            h = fnv1a(lines, h);
            for (const auto& source : sound_sources(lines)) h = fnv1a(read_all(opt.assets / source), h);
        }
        std::string hash = hex(h);
        fs::path target = opt.out / out.path;
        if (fs::exists(target) && read_all(stamp_path(opt.out, out.path)) == hash + "\n") continue;
        // A sound costs about a large picture, plus its length (the music takes longest).
        double cost = e.is_image()   ? static_cast<double>(e.width) * e.height
                      : e.is_sound() ? 4e6 + 2e3 * e.duration_ms
                                     : 1;
        todo.push_back({out, hash, cost});
    }
    // Largest first, so that the workers finish together.
    std::stable_sort(todo.begin(), todo.end(), [](const Job& a, const Job& b) { return a.cost > b.cost; });

    int failed = 0;
    if (!todo.empty()) {
        fs::create_directories(opt.out);
        int fds[2];
        if (pipe(fds) != 0) return 1;
        int workers = std::min<int>(opt.jobs, static_cast<int>(todo.size()));
        std::vector<pid_t> pids;
        for (int w = 0; w < workers; ++w) {
            pid_t pid = fork();
            if (pid == 0) {
                close(fds[1]);
                _exit(worker(fds[0], todo, opt, texts, sounds));
            }
            pids.push_back(pid);
        }
        close(fds[0]);
        for (std::uint32_t i = 0; i < todo.size(); ++i) {
            if (write(fds[1], &i, sizeof i) != sizeof i) return 1;
        }
        close(fds[1]);
        for (pid_t pid : pids) {
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
        fs::remove_all(opt.out / ".work");
    }
    // Files the manifest no longer names are removed, so the folder holds exactly what it lists.
    std::set<std::string> named;
    for (const auto& out : manifest.outputs()) named.insert(out.path);
    std::vector<fs::path> stale;
    if (fs::exists(opt.out)) {
        for (const auto& item : fs::recursive_directory_iterator(opt.out)) {
            std::string rel = fs::relative(item.path(), opt.out).string();
            if (item.is_regular_file() && rel.rfind(".stamps", 0) != 0 && !named.count(rel)) stale.push_back(item.path());
        }
    }
    for (const auto& p : stale) {
        std::cout << "resgen: removing " << fs::relative(p, opt.out).string() << "\n";
        fs::remove(p);
        fs::remove(stamp_path(opt.out, fs::relative(p, opt.out).string()));
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "resgen: " << todo.size() << " of " << total << " files made in " << seconds << " s on " << opt.jobs
              << " jobs\n";
    if (failed) {
        std::cerr << "resgen: some files could not be made\n";
        return 1;
    }
    if (!opt.stamp.empty()) std::ofstream(opt.stamp) << "done\n";
    return 0;
}
