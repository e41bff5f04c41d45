/*
 * Reads a picture's pixel size out of its header bytes. The first two bytes choose the PNG or the
 * JPEG reader, which carries on with the same open stream and seeks to where its own parsing
 * starts. A resource name is first resolved through App and then read in the same way. A file that
 * cannot be opened, an unknown format and a truncated header all end as an empty optional.
 */
#include "platform/app/imagesize.h"

#include "platform/app/app.h"

#include <fstream>
#include <string>
#include <algorithm>

namespace platform {

namespace {
unsigned be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
unsigned be32(const unsigned char* p) { return (unsigned(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

std::optional<ImageSize> png_size(std::ifstream& in)
{
    // Just enough to reach the end of the height: 8 bytes of signature, 4 of length, 4 of type,
    // then width at 16 and height at 20.
    unsigned char h[24];
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(h), sizeof h))
        return std::nullopt;
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
        return std::nullopt;
    return ImageSize{double(be32(h + 16)), double(be32(h + 20))};
}

std::optional<ImageSize> jpeg_size(std::ifstream& in)
{
    in.seekg(2);
    unsigned char m[9];
    // Walk the segments up to a start-of-frame marker, which holds height then width.
    while (in.read(reinterpret_cast<char*>(m), 4)) {
        if (m[0] != 0xFF)
            return std::nullopt;
        const unsigned marker = m[1], length = be16(m + 2);
        // C4, C8 and CC fall inside the range but do not start a frame, so they are skipped like
        // other segments.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (!in.read(reinterpret_cast<char*>(m), 5))
                return std::nullopt;
            return ImageSize{double(be16(m + 3)), double(be16(m + 1))};
        }
        // The length counts its own two bytes, already read here: a length of 16 leaves 14 to
        // skip, and one below 2 would make the skip negative.
        if (length < 2)
            return std::nullopt;
        in.seekg(length - 2, std::ios::cur);
    }
    return std::nullopt;
}
} // namespace

std::optional<ImageSize> image_size(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char start[2];
    if (!in.read(reinterpret_cast<char*>(start), 2))
        return std::nullopt;
    if (start[0] == 0x89)
        return png_size(in);
    if (start[0] == 0xFF && start[1] == 0xD8)
        return jpeg_size(in);
    return std::nullopt;
}

std::optional<ImageSize> image_size(const App& app, const std::string& name)
{
    const auto path = app.resource_path(name);
    return path ? image_size(*path) : std::nullopt;
}

} // namespace platform
