// What the software renderer does for big outputs and fades: the darkening pass, a faded scene drawn
// opaque and darkened, big fitted copies made in bands of rows, the memory mapped in ahead for
// pictures of the output's size, and the mixer's calls run off the frame.
#include "platform/audio/mixer_calls.h"
#include "platform/drawing/mapped_blocks.h"
#include "platform/drawing/renderer.h"
#include "platform/drawing/software_pictures.h"
#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include "support/temp.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::uint32_t at(SDL_Surface* s, int x, int y)
{
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch)[x];
}

// Each colour channel scaled by alpha / 255, rounded to the nearest; the top byte kept.
std::uint32_t darkened(std::uint32_t p, int alpha)
{
    std::uint32_t out = p & 0xff000000u;
    for (int shift : {0, 8, 16}) {
        const long c = (p >> shift) & 0xff;
        out |= static_cast<std::uint32_t>(std::lround(c * alpha / 255.0)) << shift;
    }
    return out;
}

} // namespace

// Every channel value under every alpha, on rows whose width is not a multiple of four (the last pixels
// take the one-at-a-time path), in place and into another buffer, and on a picture big enough to be
// shared among threads.
TEST(Darkening, EveryChannelUnderEveryAlphaRoundsToTheNearest)
{
    struct Case {
        int width, height;
        bool in_place;
    };
    for (const Case& c : {Case{259, 256, false}, Case{259, 256, true}, Case{1283, 1000, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.in_place ? " in place" : ""));
        std::vector<std::uint32_t> from(static_cast<std::size_t>(c.width) * c.height), to(from.size());
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) // blue, green and red walk the 256 values in different orders
                from[static_cast<std::size_t>(y) * c.width + x] = (static_cast<std::uint32_t>((x * 7 + y) & 0xff) << 24) |
                                                                   (static_cast<std::uint32_t>((x + y) & 0xff) << 16) |
                                                                   (static_cast<std::uint32_t>(x & 0xff) << 8) |
                                                                   static_cast<std::uint32_t>((255 - x) & 0xff);
        for (int alpha : {0, 1, 2, 64, 127, 128, 200, 254, 255}) {
            std::vector<std::uint32_t> source = from;
            std::uint32_t* out = c.in_place ? source.data() : to.data();
            platform::software::darken(source.data(), c.width * 4, out, c.width * 4, c.width, c.height, static_cast<Uint8>(alpha));
            int wrong = 0;
            for (std::size_t i = 0; i < from.size(); ++i)
                wrong += out[i] != darkened(from[i], alpha);
            EXPECT_EQ(wrong, 0) << "alpha " << alpha;
        }
    }
}

namespace {

// A scene as the scene manager fades it: a group over black holding an opaque backdrop, a half
// transparent band over it and a rounded panel; beside it, drawn after it, a banner that does not fade.
struct FadedTree {
    std::shared_ptr<platform::Group> root = platform::Group::create();
    std::shared_ptr<platform::Group> scene = platform::Group::create(root.get());
    std::shared_ptr<platform::Rect> band, banner;

    FadedTree()
    {
        auto rect = [](platform::Group* parent, double x, double y, double w, double h, platform::Color fill) {
            auto r = platform::Rect::create(parent, w, h);
            r->set_anchor(0, 0);
            r->set_position(x, y);
            r->fill = fill;
            return r;
        };
        rect(scene.get(), 0, 0, 960, 640, platform::Color::rgb(40, 120, 200));
        band = rect(scene.get(), 0, 200, 960, 100, platform::Color{1, 0.9, 0.2, 0.5});
        auto panel = rect(scene.get(), 300, 150, 300, 300, platform::Color::rgb(180, 60, 30));
        panel->corner_radius = 30;
        banner = rect(root.get(), 50, 500, 200, 60, platform::Color::rgb(250, 250, 250));
    }
};

} // namespace

// A fading scene is the scene drawn opaque, darkened; what is drawn after it is drawn over it as it is.
// Drawn with kept frames or whole, over frames whose fade changes and frames that repeat the last.
TEST(FadingScenes, AFadedSceneIsItsOpaqueFrameDarkenedUnderWhatFollowsIt)
{
    platform::LogCapture quiet;
    FadedTree tree;
    auto none = [](const std::string&) { return std::nullopt; };
    // The opaque frame, without the banner.
    platform::Renderer reference(nullptr, 960, 640, none);
    tree.banner->visible = false;
    reference.render_frame(*tree.root);
    SDL_Surface* opaque = reference.read_frame();
    ASSERT_NE(opaque, nullptr);
    tree.banner->visible = true;

    platform::Renderer kept(nullptr, 960, 640, none), whole(nullptr, 960, 640, none);
    whole.reuse_frames(false);
    // The fade rising, then held (the same drawing again), then rising again.
    const double fades[] = {0.1, 0.2, 0.35, 0.35, 0.35, 0.6, 0.6, 0.9};
    for (double fade : fades) {
        SCOPED_TRACE("fade " + std::to_string(fade));
        tree.scene->alpha = fade;
        const int a = static_cast<int>(std::clamp(fade, 0.0, 1.0) * 255.0 + 0.5);
        for (platform::Renderer* r : {&kept, &whole}) {
            r->render_frame(*tree.root);
            SDL_Surface* frame = r->read_frame();
            ASSERT_NE(frame, nullptr);
            int wrong = 0;
            for (int y = 0; y < 640; y += 3)
                for (int x = 0; x < 960; x += 3) {
                    const bool under_banner = x >= 50 && x < 250 && y >= 500 && y < 560;
                    const std::uint32_t want = under_banner ? 0xfffafafau : darkened(at(opaque, x, y), a);
                    wrong += (at(frame, x, y) & 0xffffff) != (want & 0xffffff);
                }
            EXPECT_EQ(wrong, 0) << (r == &kept ? "kept frames" : "drawn whole");
            SDL_FreeSurface(frame);
        }
    }
    // Once the fade is over the scene is drawn as usual again.
    tree.scene->alpha = 1;
    kept.render_frame(*tree.root);
    SDL_Surface* frame = kept.read_frame();
    EXPECT_EQ(at(frame, 480, 100) & 0xffffff, at(opaque, 480, 100) & 0xffffff);
    SDL_FreeSurface(frame);
    SDL_FreeSurface(opaque);
}

// Something drawn before the fading scene (below it) means it no longer lies over black: each object is
// then blended with the fade, as before, and the darkening is not used.
TEST(FadingScenes, AFadeOverSomethingElseBlendsEachObject)
{
    platform::LogCapture quiet;
    FadedTree tree;
    auto under = platform::Rect::create(tree.root.get(), 960, 640);
    under->set_anchor(0, 0);
    under->fill = platform::Color::rgb(255, 0, 0);
    under->to_back();
    tree.scene->alpha = 0.5;
    platform::Renderer renderer(nullptr, 960, 640, [](const std::string&) { return std::nullopt; });
    renderer.reuse_frames(false);
    renderer.render_frame(*tree.root);
    SDL_Surface* frame = renderer.read_frame();
    ASSERT_NE(frame, nullptr);
    // The backdrop (40, 120, 200) half over red.
    const std::uint32_t p = at(frame, 100, 50);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xff), (255 + 40) / 2, 2);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xff), 120 / 2, 2);
    EXPECT_NEAR(static_cast<int>(p & 0xff), 200 / 2, 2);
    SDL_FreeSurface(frame);
}

namespace {

struct BigPictureTest : ::testing::Test {
    testing_support::TempFolder folder{"tarvexa-big-pictures"};
    static constexpr int stored_w = 1000, stored_h = 750; // drawn at twice that: a 12 MB fitted copy

    // Diagonal stripes of colour; with alpha, transparent holes and half transparent stripes too.
    SDL_Surface* make(bool with_alpha)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, stored_w, stored_h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < stored_h; ++y)
            for (int x = 0; x < stored_w; ++x) {
                Uint8 alpha = 255;
                if (with_alpha)
                    alpha = (x / 50 + y / 40) % 3 == 0 ? 0 : (x / 50 + y / 40) % 3 == 1 ? 128 : 255;
                const Uint32 c = SDL_MapRGBA(s->format, Uint8(x * 3 + y), Uint8(x - y * 2), Uint8(y * 5), alpha);
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = c;
            }
        return s;
    }

    std::optional<fs::path> resolve(const std::string& n) const
    {
        const auto p = folder.path() / n;
        return fs::exists(p) ? std::optional(p) : std::nullopt;
    }
};

} // namespace

// A picture whose fitted copy is made in bands of rows is drawn as the one copy would be: the bilinear
// copy of the picture blitted where it goes, blended over black where it has transparency.
TEST_F(BigPictureTest, APictureFittedInBandsDrawsAsOneCopyWould)
{
    platform::LogCapture quiet;
    for (bool with_alpha : {false, true}) {
        SCOPED_TRACE(with_alpha ? "with alpha" : "opaque");
        SDL_Surface* picture = make(with_alpha);
        const std::string name = with_alpha ? "alpha.png" : "opaque.png";
        if (!with_alpha) { // stored without an alpha channel, as the game's opaque pictures are
            SDL_Surface* rgb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGB24, 0);
            ASSERT_EQ(IMG_SavePNG(rgb, (folder.path() / name).c_str()), 0);
            SDL_FreeSurface(rgb);
        } else {
            ASSERT_EQ(IMG_SavePNG(picture, (folder.path() / name).c_str()), 0);
        }
        // What the picture should look like: scaled by SDL's bilinear filter, blended over black.
        const Uint32 format = with_alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, 2 * stored_w, 2 * stored_h, 32, format);
        SDL_Surface* decoded = IMG_Load((folder.path() / name).c_str());
        SDL_Surface* source = SDL_ConvertSurfaceFormat(decoded, format, 0);
        ASSERT_EQ(SDL_SoftStretchLinear(source, nullptr, scaled, nullptr), 0);
        SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, 2400, 1600, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(want, nullptr, SDL_MapRGBA(want->format, 0, 0, 0, 255));
        SDL_Rect to{100, 50, 2 * stored_w, 2 * stored_h};
        SDL_SetSurfaceBlendMode(scaled, with_alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_BlitSurface(scaled, nullptr, want, &to);

        platform::Renderer renderer(nullptr, 2400, 1600, [this](const std::string& n) { return resolve(n); });
        auto root = platform::Group::create();
        auto image = platform::Image::create(root.get(), name, 2 * stored_w, 2 * stored_h);
        image->set_anchor(0, 0);
        image->set_position(100, 50);
        renderer.reuse_frames(false);
        renderer.preload(*root); // a worker decodes and fits it, as for a scene being built
        renderer.render_frame(*root);
        renderer.render_frame(*root); // the second frame draws from the copy the first one made
        SDL_Surface* frame = renderer.read_frame();
        ASSERT_NE(frame, nullptr);
        int wrong = 0;
        for (int y = 0; y < 1600; y += 2)
            for (int x = 0; x < 2400; x += 2)
                wrong += (at(frame, x, y) & 0xffffff) != (at(want, x, y) & 0xffffff);
        EXPECT_EQ(wrong, 0);
        for (SDL_Surface* s : {frame, want, source, decoded, scaled, picture})
            SDL_FreeSurface(s);
    }
}

// SDL's allocations of about a reserved size, on the thread that reserved, are served from memory the
// worker mapped in; freed, a block goes back to the pool and serves the next one; grown, its bytes move
// out with it. Other sizes, and other threads, get SDL's own allocator.
TEST(MappedBlocks, ServeSDLsBigAllocationsOnTheirThreadAndComeBack)
{
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build has no worker to map memory in";
#endif
    const std::size_t bytes = 24u << 20;
    const int before = platform::mapped_blocks::kept();
    platform::mapped_blocks::reserve(bytes, 1);
    for (int i = 0; i < 500 && platform::mapped_blocks::kept() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(platform::mapped_blocks::kept(), before + 1);
    const int lent = platform::mapped_blocks::lent();

    void* small = SDL_malloc(4096);
    EXPECT_EQ(platform::mapped_blocks::lent(), lent);
    void* other_thread = nullptr;
    std::thread([&] { other_thread = SDL_malloc(bytes); }).join();
    EXPECT_EQ(platform::mapped_blocks::lent(), lent);
    SDL_free(other_thread);

    auto* block = static_cast<unsigned char*>(SDL_malloc(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(platform::mapped_blocks::lent(), lent + 1);
    std::memset(block, 7, bytes);
    SDL_free(block);
    EXPECT_EQ(platform::mapped_blocks::lent(), lent);
    auto* again = static_cast<unsigned char*>(SDL_malloc(bytes - 1000));
    EXPECT_EQ(again, block); // the same block, mapped in still
    again[0] = 1;
    again[bytes - 1001] = 2;
    auto* grown = static_cast<unsigned char*>(SDL_realloc(again, 2 * bytes));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, again);
    EXPECT_EQ(grown[0], 1);
    EXPECT_EQ(grown[bytes - 1001], 2);
    EXPECT_EQ(platform::mapped_blocks::lent(), lent);
    SDL_free(grown);
    SDL_free(small);
}

// The mixer's calls run in the order they were posted, off the calling thread; draining waits for all.
TEST(MixerCalls, RunInOrderOffTheFrameAndDrainWaitsForThem)
{
    std::vector<int> ran;
    std::thread::id where;
    platform::mixer_calls::post([&] {
        where = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // a decode holding the mixer's lock
    });
    for (int i = 0; i < 200; ++i)
        platform::mixer_calls::post([&ran, i] { ran.push_back(i); });
    platform::mixer_calls::drain();
    ASSERT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
#ifndef __EMSCRIPTEN__
    EXPECT_NE(where, std::this_thread::get_id());
#else
    (void)where; // no threads: each call is made as it is posted
#endif
}
