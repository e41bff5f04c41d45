#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

struct SDL_Surface;

namespace platform {

// A capture to store as JPEG files: the picture drawn at content resolution times `scale`, and
// optionally a copy of the same pixels scaled to copy_width x copy_height.
struct JpegCapture {
    std::filesystem::path file;
    double scale = 1.0;
    std::filesystem::path copy_file; // empty: no copy
    int copy_width = 0, copy_height = 0;
    int quality = 90;
};

// Encodes and writes captured pictures on a worker thread, one capture after the other, so that the
// frame that captures only draws. Each file is written beside its place and renamed over it: a reader
// (the share flow) finds the previous picture or the new one, never part of one.
class JpegWriter {
public:
    JpegWriter() = default;
    // Waits for the captures still being written; their `written` are not called any more.
    ~JpegWriter();
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    // Takes `pixels` (freed once written; nullptr: a capture that could not be drawn, reported as failed).
    // `written` runs in deliver() once every file of the capture is in place (true) or once one of them
    // could not be written (false; the reason is logged there).
    void write(SDL_Surface* pixels, JpegCapture capture, std::function<void(bool written)> written);
    // Runs `written` for the captures finished by now, in the order they were made; with `wait`, waits
    // for all of them first.
    void deliver(bool wait);

private:
    struct Job {
        std::shared_future<std::vector<std::string>> errors; // empty when every file was written
        std::function<void(bool)> written;
    };
    std::deque<Job> jobs_;
};

} // namespace platform
