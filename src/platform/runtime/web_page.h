#pragma once

#include <filesystem>

namespace platform {

// What the browser build asks of the page around it (packaging/web/loader.js); elsewhere these do nothing.

// True while the page is still fetching `file` into the resource folder (the music, fetched after the
// first frame so that it stays out of a first visit's download).
bool file_arriving(const std::filesystem::path& file);

// Tells the page the first frame is drawn: what a visit does not need to start comes now.
void first_frame_drawn();

} // namespace platform
