#pragma once

#include <filesystem>

namespace platform {

// Reads a picture file, scales it to width x height pixels and writes it as a JPEG. False (logged) when
// the source cannot be read or the result cannot be written.
bool save_scaled_jpeg(const std::filesystem::path& source, const std::filesystem::path& target, int width, int height,
                      int quality = 90);

} // namespace platform
