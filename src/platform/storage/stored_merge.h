#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A stored file written by two copies of the game at once (browser tabs sharing one IndexedDB) made into
// one before it is stored, so that neither copy's change is lost.
struct StoredCopies {
    std::string_view name;   // the file's path inside the documents folder, e.g. "puntuacion_bolas.xml"
    std::string_view base;   // the copy this game last had from the store: what its files showed before its change
    std::string_view own;    // the copy this game itself last wrote (or found at start): what its memory grew from
    std::string_view ours;   // what this game wrote now
    std::string_view theirs; // what the store holds now, written meanwhile by another copy
};

// The merged text, or nothing when the file is not one the merger knows (this game's copy is then stored).
using StoredMerger = std::function<std::optional<std::string>(const StoredCopies&)>;

// The game's merger, set once at start-up; without one every conflict keeps this game's copy.
void set_stored_merger(StoredMerger merger);
std::optional<std::string> merge_stored_copies(const StoredCopies& copies);

// A line-by-line merge for files whose layout never changes (a settings file): each line this game changed
// since `own` is taken from `ours`, every other line from `theirs`. Nothing when the three differ in their
// number of lines, as lines can then no longer be matched by position.
std::optional<std::string> merge_lines(std::string_view own, std::string_view ours, std::string_view theirs);

} // namespace platform
