#include "platform/app.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include "support/temp.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Empty : platform::Scene {
    std::function<void(platform::Group&)> build;
    void create() override { build(view()); }
};

struct RendererTest : ::testing::Test {
    testing_support::TempFolder folder{"tarvexa-render"};
    const fs::path& root = folder.path();
    std::unique_ptr<platform::App> app;

    void SetUp() override
    {
        platform::AppOptions o;
        o.headless = true;
        o.data_dir = root / "docs";
        o.resources = TARVEXA_RESOURCE_DIR;
        app = std::make_unique<platform::App>(o);
        ASSERT_TRUE(app->init());
    }
    void TearDown() override { app.reset(); }
    void scene(const std::string& name, std::function<void(platform::Group&)> build)
    {
        app->scenes().register_scene(name, [build] {
            auto s = std::make_unique<Empty>();
            s->build = build;
            return s;
        });
    }
};

TEST_F(RendererTest, CapturesAGroupAsAJpegAtContentSizeTimesTheScale)
{
    scene("one", [](platform::Group& view) {
        auto red = platform::Rect::create(&view, 960, 640);
        red->set_anchor(0, 0);
        red->fill = platform::Color::rgb(220, 20, 20);
    });
    app->scenes().go_to("one");
    app->step();
    const fs::path full = root / "full.jpg", half = root / "half.jpg";
    ASSERT_TRUE(app->capture_jpeg(app->scenes().current()->view(), full));
    ASSERT_TRUE(app->capture_jpeg(app->scenes().current()->view(), half, 0.5));
    struct Case {
        fs::path file;
        int w, h;
    };
    for (const Case& c : {Case{full, 960, 640}, Case{half, 480, 320}}) {
        SDL_Surface* s = IMG_Load(c.file.c_str());
        ASSERT_NE(s, nullptr) << c.file;
        EXPECT_EQ(s->w, c.w);
        EXPECT_EQ(s->h, c.h);
        // The picture is the red rectangle, not an empty frame.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        const auto* px = static_cast<const Uint8*>(rgb->pixels) + (c.h / 2) * rgb->pitch + (c.w / 2) * 4;
        EXPECT_GT(px[0], 180);
        EXPECT_LT(px[1], 60);
        SDL_FreeSurface(rgb);
        SDL_FreeSurface(s);
    }
}

TEST_F(RendererTest, PicturesGoWithTheSceneThatShowedThem)
{
    scene("a", [](platform::Group& view) { platform::Image::create(&view, "armaperdigones.png", 600, 380); });
    scene("b", [](platform::Group& view) { platform::Image::create(&view, "circlemask2.png", 100, 100); });
    app->scenes().go_to("a");
    app->step();
    ASSERT_TRUE(app->screenshot_png(root / "a.png")); // draws the frame, loading the picture
    const auto with_gun = app->texture_memory();
    EXPECT_GT(with_gun, 0u);
    app->scenes().go_to("b");
    app->scenes().remove_others();
    app->step();
    ASSERT_TRUE(app->screenshot_png(root / "b.png"));
    EXPECT_LT(app->texture_memory(), with_gun);
}

TEST_F(RendererTest, AMissingPictureIsLoggedOnceAndDrawsNothing)
{
    platform::LogCapture log;
    scene("c", [](platform::Group& view) { platform::Image::create(&view, "no_such_picture.png", 10, 10); });
    app->scenes().go_to("c");
    app->step();
    ASSERT_TRUE(app->screenshot_png(root / "c1.png"));
    ASSERT_TRUE(app->screenshot_png(root / "c2.png"));
    EXPECT_EQ(log.count("Imagen no encontrada: no_such_picture.png"), 1);
}

} // namespace
