/*
 * Turns the text manifest into entries, and entries into the list of files to make, and also reads
 * the key = value text files of each language. A manifest line is cut at '#', split on blanks,
 * expanded if its name holds a series, and stored as one entry per index. Expansion into output
 * paths happens later and needs both the entries and the languages. The parsers stop at the first
 * error and leave in the result whatever was read before it.
 */
#include "manifest.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace resgen {

namespace {

std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

std::string strip_comment(const std::string& line) {
    auto hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(0, hash);
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, or the loop would not end.
void replace_all(std::string& s, const std::string& what, const std::string& with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// The whole word must match: "640x480" sets width and height, "1500ms" sets the duration, and "-"
// leaves both unset. Zero is refused because is_image and is_sound test for values above zero.
bool parse_size(const std::string& word, Entry& e) {
    std::smatch m;
    if (word == "-") return true;
    if (std::regex_match(word, m, std::regex(R"((\d+)x(\d+))"))) {
        e.width = std::stoi(m[1]);
        e.height = std::stoi(m[2]);
        return e.width > 0 && e.height > 0;
    }
    if (std::regex_match(word, m, std::regex(R"((\d+)ms)"))) {
        e.duration_ms = std::stoi(m[1]);
        return e.duration_ms > 0;
    }
    return false;
}

} // namespace

std::string Entry::arg(const std::string& key, const std::string& fallback) const {
    auto it = args.find(key);
    return it == args.end() ? fallback : it->second;
}

// std::stod throws when the value does not start with a number; make_one catches that while
// drawing and reports the manifest line.
double Entry::number(const std::string& key, double fallback) const {
    auto it = args.find(key);
    return it == args.end() ? fallback : std::stod(it->second);
}

bool Entry::is_image() const { return width > 0; }
bool Entry::is_sound() const { return duration_ms > 0; }

// Each output points into `entries`, so the manifest must outlive the result and its entries must
// not change meanwhile. A root entry gives one path, a language entry one per matching language,
// such as "de/title.png".
std::vector<Manifest::Output> Manifest::outputs() const {
    std::vector<Output> result;
    for (const Entry& e : entries) {
        if (e.place == Place::Root) {
            result.push_back({&e, "", e.name});
        } else {
            for (const std::string& lang : languages)
                if (e.only_language.empty() || e.only_language == lang) result.push_back({&e, lang, lang + "/" + e.name});
        }
    }
    return result;
}

bool parse_manifest(const std::string& text, Manifest& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    const std::regex series(R"(\{(\d+)\.\.(\d+)(?:\.\.(\d+))?\})");
    while (std::getline(in, raw)) {
        ++number;
        auto words = split_words(strip_comment(raw));
        if (words.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "manifest line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (words[0] == "languages") {
            out.languages.assign(words.begin() + 1, words.end());
            continue;
        }
        if (words.size() < 4) return fail("expected WHERE NAME SIZE RECIPE");
        std::string only;
        // The prefix is reduced to plain "lang", so source_line does not show the restriction; the
        // output's language is hashed separately in main.
        if (words[0].rfind("lang:", 0) == 0) {
            only = words[0].substr(5);
            words[0] = "lang";
            if (std::find(out.languages.begin(), out.languages.end(), only) == out.languages.end())
                return fail("unknown language '" + only + "'");
        }
        if (words[0] != "root" && words[0] != "lang") return fail("WHERE must be root, lang or lang:NAME");
        if (words[0] == "lang" && out.languages.empty()) return fail("lang entry before the languages line");

        // -1 marks a name without a series; real indices cannot be negative, as the pattern takes
        // digits only. "{1..6..2}" gives 1, 3 and 5, since the end is included only when a step
        // lands on it.
        std::vector<int> indices{-1};
        std::smatch m;
        if (std::regex_search(words[1], m, series)) {
            int from = std::stoi(m[1]), to = std::stoi(m[2]), step = m[3].matched ? std::stoi(m[3]) : 1;
            if (step <= 0 || to < from) return fail("bad series");
            indices.clear();
            for (int i = from; i <= to; i += step) indices.push_back(i);
        }
        for (int index : indices) {
            std::vector<std::string> w = words;
            if (index >= 0) {
                w[1] = std::regex_replace(w[1], series, std::to_string(index),
                                          std::regex_constants::format_first_only);
                // Only the arguments take the index through "{}"; size and recipe stay the same
                // for the whole series.
                for (std::size_t i = 4; i < w.size(); ++i) replace_all(w[i], "{}", std::to_string(index));
            }
            Entry e;
            e.place = w[0] == "root" ? Place::Root : Place::Language;
            e.only_language = only;
            e.name = w[1];
            e.recipe = w[3];
            e.line = number;
            if (!parse_size(w[2], e)) return fail("bad size '" + w[2] + "'");
            for (std::size_t i = 4; i < w.size(); ++i) {
                auto eq = w[i].find('=');
                if (eq == std::string::npos || eq == 0) return fail("argument '" + w[i] + "' is not key=value");
                e.args[w[i].substr(0, eq)] = w[i].substr(eq + 1);
            }
            // Built from the expanded words, so each index gets its own hash, while edits to
            // comments or spacing do not cause a rebuild.
            for (const std::string& part : w) e.source_line += part + " ";
            if (e.name.find("..") != std::string::npos || e.name.find('/') != std::string::npos)
                return fail("file names stay inside their folder");
            out.entries.push_back(std::move(e));
        }
    }
    return true;
}

bool load_manifest(const std::string& path, Manifest& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parse_manifest(buffer.str(), out, error);
}

bool load_texts(const std::string& path, Texts& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' separates, so a value may contain more of them, and also '#', which
        // starts a comment only at the beginning of a line. A repeated key keeps its last value.
        auto eq = line.find('=');
        if (eq == std::string::npos) {
            error = path + ":" + std::to_string(number) + ": expected key = value";
            return false;
        }
        std::string value = trim(line.substr(eq + 1));
        // Done after trimming, so a line break written at either end of a value survives.
        replace_all(value, "\\n", "\n");
        out[trim(line.substr(0, eq))] = value;
    }
    return true;
}

} // namespace resgen
