#pragma once

#include <map>
#include <string>
#include <vector>

// The resource manifest: one line per output file (or numbered series of files).
//
//   languages spanish english ...          the language folders, once, before any entry
//   WHERE NAME SIZE RECIPE [key=value ...]  an entry
//
// WHERE is `root` (resource folder), `lang` (one copy per language folder) or `lang:NAME` (that language
// folder only, for pictures whose size differs by language). SIZE is `WxH` in pixels for
// images, `Nms` for sounds (their length) and `-` for copied files. NAME may hold one series `{A..B}` or
// `{A..B..STEP}`; every `{}` in the arguments is then replaced by the number. Argument values starting with
// `@` name a text of the language files. `#` starts a comment. Any picture may carry `stretch_x=F` and
// `stretch_y=F` when the game shows it F times wider or taller than its pixels: it is then drawn in the
// proportions it is shown at and squeezed into its size.
namespace resgen {

enum class Place { Root, Language };

struct Entry {
    Place place = Place::Root;
    std::string only_language;     // `lang:NAME` entries
    std::string name;              // file name inside the root or language folder
    int width = 0, height = 0;     // images
    int duration_ms = 0;           // sounds
    std::string recipe;
    std::map<std::string, std::string> args;
    std::string source_line;       // the line as written after series expansion, for change detection
    int line = 0;

    std::string arg(const std::string& key, const std::string& fallback = "") const;
    double number(const std::string& key, double fallback) const;
    bool is_image() const;
    bool is_sound() const;
};

struct Manifest {
    std::vector<std::string> languages;
    std::vector<Entry> entries;

    // Output paths relative to the resource folder, in manifest order, with language copies expanded.
    struct Output { const Entry* entry; std::string language; std::string path; };
    std::vector<Output> outputs() const;
};

// Parses the manifest text. On a bad line fills `error` (with the line number) and returns false.
bool parse_manifest(const std::string& text, Manifest& out, std::string& error);
bool load_manifest(const std::string& path, Manifest& out, std::string& error);

// A language file: `key = value` lines, `#` comments, `\n` in a value for a line break.
using Texts = std::map<std::string, std::string>;
bool load_texts(const std::string& path, Texts& out, std::string& error);

} // namespace resgen
