#include "platform/storage/stored_merge.h"

#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

namespace {

StoredMerger& merger()
{
    static StoredMerger m;
    return m;
}

// The lines of a text, each with its end of line, so that joining them gives the text back.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

} // namespace

void set_stored_merger(StoredMerger m)
{
    merger() = std::move(m);
}

std::optional<std::string> merge_stored_copies(const StoredCopies& copies)
{
    return merger() ? merger()(copies) : std::nullopt;
}

std::optional<std::string> merge_lines(std::string_view own, std::string_view ours, std::string_view theirs)
{
    const auto o = lines_of(own), u = lines_of(ours), t = lines_of(theirs);
    if (o.size() != u.size() || o.size() != t.size())
        return std::nullopt;
    std::string merged;
    merged.reserve(theirs.size());
    for (std::size_t i = 0; i < o.size(); ++i)
        merged += u[i] != o[i] ? u[i] : t[i];
    return merged;
}

} // namespace platform

#ifdef __EMSCRIPTEN__
// Called by the page (documents.js) inside the store's write transaction when another tab stored the file
// since this one last read it. The merged text, or null to store this tab's copy; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarvexa_merge_stored(const char* name, const char* base, const char* own,
                                                                 const char* ours, const char* theirs)
{
    static std::string merged;
    auto m = platform::merge_stored_copies({name, base, own, ours, theirs});
    if (!m)
        return nullptr;
    merged = std::move(*m);
    return merged.c_str();
}
#endif
