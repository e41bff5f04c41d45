/*
 * Turns a text book of named command lists into sound files. load_sound_book gathers each
 * section's commands into one newline-separated string; make_sound looks a section up, fills in
 * its placeholder words and runs the lines in order inside a scratch directory, stopping at the
 * first failure. sound_sources reads the same strings to list the assets a recipe names, without
 * running anything.
 */
#include "sound.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace resgen {

bool load_sound_book(const std::string& path, SoundBook& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line, current;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        if (line[first] == '[') {
            auto close = line.find(']');
            if (close == std::string::npos) {
                error = path + ":" + std::to_string(number) + ": unclosed section";
                return false;
            }
            current = line.substr(first + 1, close - first - 1);
            // Creates the entry even if no command follows, so an empty section can still be
            // found. A repeated header adds to the commands already there.
            out[current];
            continue;
        }
        if (current.empty()) {
            error = path + ":" + std::to_string(number) + ": command outside a section";
            return false;
        }
        out[current] += line.substr(first) + "\n";
    }
    return true;
}

namespace {

// Splits on whitespace alone: quotes have no meaning, so an argument cannot contain a space.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// No shell is involved, so pipes and wildcards reach the program as plain text. Returns 127 if the
// directory or program cannot be entered or started, 128 if a signal ended it.
int run(const std::vector<std::string>& argv, const fs::path& cwd) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

constexpr const char* assets_prefix = "ASSETS/";

bool allowed_program(const std::string& name) {
    return name == "sox" || name == "lame" || name == "abc2midi" || name == "fluidsynth";
}

} // namespace

// Keeps order and duplicates; "ASSETS/a/b.wav" yields "a/b.wav".
std::vector<std::string> sound_sources(const std::string& recipe_lines) {
    std::vector<std::string> sources;
    std::istringstream lines(recipe_lines);
    std::string line;
    while (std::getline(lines, line))
        for (const auto& w : words(line))
            if (w.rfind(assets_prefix, 0) == 0) sources.push_back(w.substr(std::string(assets_prefix).size()));
    return sources;
}

bool make_sound(const SoundBook& book, const std::string& recipe, const fs::path& out, const fs::path& assets,
                const fs::path& scratch_root, std::string& error) {
    auto it = book.find(recipe);
    if (it == book.end()) {
        error = "no sound recipe [" + recipe + "]";
        return false;
    }
    fs::path scratch = scratch_root / recipe;
    // A failed command leaves its scratch files behind, so they are cleared before the next
    // attempt.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // Commands run with scratch as their working directory, where a relative path would point
    // elsewhere.
    fs::path absolute_out = fs::absolute(out);
    std::istringstream lines(it->second);
    std::string line;
    while (std::getline(lines, line)) {
        auto argv = words(line);
        if (argv.empty()) continue;
        if (!allowed_program(argv[0])) {
            error = "[" + recipe + "] runs only sox, lame, abc2midi and fluidsynth, not " + argv[0];
            return false;
        }
        for (auto& a : argv) {
            // Only a whole word matches: "OUT.wav" stays as written.
            if (a == "OUT") a = absolute_out.string();
            else if (a == "SOUNDFONT") a = sound_font;
            else if (a.rfind(assets_prefix, 0) == 0) a = (fs::absolute(assets) / a.substr(std::string(assets_prefix).size())).string();
        }
        // -R makes sox's dither repeatable between runs; -V1 limits its messages to failures.
        if (argv[0] == "sox") argv.insert(argv.begin() + 1, {"-R", "-V1"});
        if (run(argv, scratch) != 0) {
            error = "[" + recipe + "] failed: " + line;
            return false;
        }
    }
    fs::remove_all(scratch);
    // Commands can all return 0 without writing OUT, so the file itself is checked.
    if (!fs::exists(out) || fs::file_size(out) == 0) {
        error = "[" + recipe + "] made nothing";
        return false;
    }
    return true;
}

} // namespace resgen
