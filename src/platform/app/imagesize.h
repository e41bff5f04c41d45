#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class App;

struct ImageSize {
    double width = 0;
    double height = 0;
};

// Pixel size of a picture file, read from its header (PNG, JPEG) without decoding it; nothing when the
// file is missing or not a picture we know.
std::optional<ImageSize> image_size(const std::filesystem::path& file);

// The same for a resource-folder name ("english/back_no_sel.png").
std::optional<ImageSize> image_size(const App& app, const std::string& name);

} // namespace platform
