// Every file the manifest names exists in the generated folder, decodes, and has the manifest's size.

#include "resource_test_support.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

namespace {

using restest::manifest;
using restest::read_file;
using restest::resource_dir;

// Opens audio once before the first test and closes it after the last. Mix_LoadWAV converts what
// it decodes to the open device's format, so every test that loads a sound depends on this set-up.
class AudioDevice : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        IMG_Quit();
        SDL_Quit();
    }
};
// gtest takes ownership of the environment. The variable exists so that registration runs during
// static initialisation, before the tests start.
const auto* const audio_env = ::testing::AddGlobalTestEnvironment(new AudioDevice);

// The first byte ends up highest: 01 02 gives 258. The unsigned cast stops bytes from 0x80 up from
// sign-extending over the others. at + bytes must lie within s, and eight bytes is the most v can
// hold.
std::uint64_t big_endian(const std::string& s, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Length in ms of a linear-PCM Core Audio file, or -1 when it is not one.
double caf_duration_ms(const std::string& f) {
    if (f.size() < 8 || f.compare(0, 4, "caff") != 0 || big_endian(f, 4, 2) != 1) return -1;
    double rate = 0;
    std::uint64_t bytes_per_packet = 0, data = 0;
    // Chunks follow the 8-byte file header, each with a 4-letter type and an 8-byte size ahead of
    // its body. Types not handled here are stepped over by their size.
    for (std::size_t at = 8; at + 12 <= f.size();) {
        std::string type = f.substr(at, 4);
        std::uint64_t size = big_endian(f, at + 4, 8);
        std::size_t body = at + 12;
        if (type == "desc" && size >= 32) {
            std::uint64_t bits = big_endian(f, body, 8);
            // big_endian has already put the bits in host order, so copying them yields the sample
            // rate as a double.
            std::memcpy(&rate, &bits, sizeof rate);
            if (f.compare(body + 8, 4, "lpcm") != 0) return -1;
            bytes_per_packet = big_endian(f, body + 16, 4);
        } else if (type == "data") {
            // A size of all ones means the data runs to the end of the file. The edit count takes
            // the first 4 bytes of the body, so a size of 88204 leaves 88200 bytes of samples.
            data = (size == ~0ull ? f.size() - body : size) - 4;  // after the edit count
            break;
        }
        at = body + size;
    }
    // The walk stops at the data chunk, so a description that is missing or comes after it leaves
    // rate at 0 and ends here.
    if (rate <= 0 || bytes_per_packet == 0 || data == 0) return -1;
    // A linear-PCM packet is one frame: 88200 bytes at 2 a packet are 44100 frames, which last
    // 1000 ms at 44100 Hz.
    return 1000.0 * static_cast<double>(data / bytes_per_packet) / rate;
}

double decoded_ms(Mix_Chunk* chunk) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    // alen counts bytes in the device's format, not the file's. At 44100 Hz in 16-bit stereo a
    // second takes 44100 * 2 * 2 = 176400 bytes.
    return 1000.0 * chunk->alen / (freq * channels * (SDL_AUDIO_BITSIZE(format) / 8));
}

// Which folder a parameter checks: "" for the resource folder's root, else a language folder.
class ResourceFolder : public ::testing::TestWithParam<std::string> {};

TEST_P(ResourceFolder, EveryManifestFileExistsDecodesAndHasItsSize) {
    const std::string& language = GetParam();
    // Counts the files of this folder, so that a language without any output fails at the end
    // instead of passing with nothing checked.
    int checked = 0;
    for (const auto& out : manifest().outputs()) {
        if (out.language != language) continue;
        ++checked;
        const resgen::Entry& e = *out.entry;
        const auto path = resource_dir() / out.path;
        SCOPED_TRACE(out.path + " (manifest line " + std::to_string(e.line) + ")");
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        ASSERT_GT(std::filesystem::file_size(path), 0u);
        const std::string ext = path.extension().string();
        // Tested before the extension, so a copied picture or sound is compared byte for byte with
        // its source rather than by size or length.
        if (e.recipe == "copy") {
            EXPECT_EQ(read_file(path), read_file(restest::assets_dir() / e.arg("src", e.name)));
        } else if (ext == ".png" || ext == ".jpg") {
            SDL_Surface* s = IMG_Load(path.c_str());
            ASSERT_NE(s, nullptr) << IMG_GetError();
            EXPECT_EQ(s->w, e.width);
            EXPECT_EQ(s->h, e.height);
            SDL_FreeSurface(s);
        } else if (ext == ".mp3") {
            Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
            ASSERT_NE(chunk, nullptr) << Mix_GetError();
            // MP3 frames pad the end: allow a few frames either way.
            EXPECT_NEAR(decoded_ms(chunk), e.duration_ms, 80.0);
            Mix_FreeChunk(chunk);
        } else if (ext == ".caf") {
            EXPECT_NEAR(caf_duration_ms(read_file(path)), e.duration_ms, 20.0);
        } else {
            ADD_FAILURE() << "no check for this kind of file";
        }
    }
    EXPECT_GT(checked, 0) << "the manifest names no file in this folder";
}

// Called while gtest registers the tests, so the manifest is read before any of them runs.
std::vector<std::string> folders() {
    std::vector<std::string> all{""};
    for (const auto& lang : manifest().languages) all.push_back(lang);
    return all;
}

// gtest rejects an empty test name, hence "root" for the empty folder. The other names are used as
// they are and must be unique letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllFolders, ResourceFolder, ::testing::ValuesIn(folders()),
                         [](const auto& info) { return info.param.empty() ? std::string("root") : info.param; });

TEST(ResourceFolder, HoldsNothingTheManifestDoesNotName) {
    std::set<std::string> named;
    for (const auto& out : manifest().outputs()) named.insert(out.path);
    for (const auto& item : std::filesystem::recursive_directory_iterator(resource_dir())) {
        auto rel = std::filesystem::relative(item.path(), resource_dir()).string();
        // rfind at position 0 is a starts-with test. Directories are skipped too, because the
        // manifest's outputs are files.
        if (rel.rfind(".stamps", 0) == 0 || !item.is_regular_file()) continue;
        EXPECT_TRUE(named.count(rel)) << rel << " is not in the manifest";
    }
}

TEST(ResourceFolder, EveryLanguageHasTheSameTexts) {
    std::map<std::string, resgen::Texts> texts;
    for (const auto& lang : manifest().languages) {
        std::string error;
        ASSERT_TRUE(resgen::load_texts((restest::assets_dir() / "texts" / (lang + ".txt")).string(), texts[lang], error))
            << error;
    }
    // at() throws, failing the test, if the manifest has no "english". Keys are then compared in
    // both directions, so neither missing nor extra ones pass; the values are not compared.
    const auto& reference = texts.at("english");
    for (const auto& [lang, t] : texts) {
        for (const auto& [key, value] : reference) EXPECT_TRUE(t.count(key)) << lang << " lacks " << key;
        for (const auto& [key, value] : t) EXPECT_TRUE(reference.count(key)) << lang << " has unknown " << key;
    }
}

// Mean magnitude of 16-bit samples [from, to) of one channel of interleaved stereo.
double mean_level(const Sint16* s, std::size_t from, std::size_t to) {
    double sum = 0;
    // Positions count stereo frames, so 2 * i picks the first channel's sample.
    for (std::size_t i = from; i < to; ++i) sum += std::abs(static_cast<double>(s[2 * i]));
    return to > from ? sum / static_cast<double>(to - from) : 0;
}

TEST(ResourceFolder, NatureLoopRepeatsWithoutAGapOrAClick) {
    // Played over and over behind a level: its ends must hold sound (no encoder silence) and meet smoothly.
    Mix_Chunk* chunk = Mix_LoadWAV((resource_dir() / "naturaleza1.mp3").c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    // The cast to Sint16 and the 4 bytes a frame below hold only for 16-bit stereo.
    ASSERT_EQ(format, AUDIO_S16SYS);
    ASSERT_EQ(channels, 2);
    const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
    const std::size_t frames = chunk->alen / 4, edge = static_cast<std::size_t>(freq / 50);  // 20 ms
    // At 44100 Hz edge is 882 frames, so more than 8820 are needed; the two end windows then
    // cannot overlap.
    ASSERT_GT(frames, 10 * edge);
    const double overall = mean_level(s, 0, frames);
    ASSERT_GT(overall, 100) << "hardly any sound";
    EXPECT_GT(mean_level(s, 0, edge), 0.3 * overall) << "silence at the start";
    EXPECT_GT(mean_level(s, frames - edge, frames), 0.3 * overall) << "silence at the end";
    // The step from the last sample back to the first, against the usual step from one sample to the next.
    double steps = 0;
    for (std::size_t i = 1; i < frames; ++i) steps += std::abs(static_cast<double>(s[2 * i]) - s[2 * (i - 1)]);
    const double usual = steps / static_cast<double>(frames - 1);
    const double wrap = std::abs(static_cast<double>(s[0]) - s[2 * (frames - 1)]);
    // With a usual step of 200 the wrap may reach 1650. The added 50 leaves room when the usual
    // step is tiny.
    EXPECT_LE(wrap, 8 * usual + 50) << "a click where the loop starts again (usual step " << usual << ")";
    // A seam also shows as a jump in loudness: the last and first 20 ms are alike.
    const double head = mean_level(s, 0, edge), tail = mean_level(s, frames - edge, frames);
    // The floor of 1.0 avoids dividing by zero on a silent end. Levels of 900 and 500 give 1.8 and
    // pass; 1200 and 500 give 2.4 and fail.
    EXPECT_LE(std::max(head, tail) / std::max(1.0, std::min(head, tail)), 2.0) << head << " then " << tail;
    Mix_FreeChunk(chunk);
}

} // namespace
