#include "platform/app/app.h"
#include "platform/app/imagesize.h"
#include "platform/drawing/renderer.h"
#include "platform/runtime/log.h"

#include <gtest/gtest.h>

#include "support/temp.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// First and last column of rows [y0, y1) (and columns [x0, x1)) holding a pixel whose red differs from `background` by more than
// 64: the ink of a text drawn there.
struct Ink {
    // Both columns are inclusive, so 10 to 12 is a width of 3. A left of -1 means no ink was
    // found, which gives a width of 0.
    int left = -1, right = -1;
    int width() const { return left < 0 ? 0 : right - left + 1; }
};

// The copy in RGBA32 puts red in the first of each pixel's four bytes, whatever layout the surface
// came in, and rows are reached by pitch because they may be padded. The bounds are clamped to the
// surface, so the large default for x1 simply means its right edge. The caller keeps ownership of
// the surface passed in.
Ink ink(SDL_Surface* surface, int y0, int y1, int background, int x0 = 0, int x1 = 1 << 20)
{
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    Ink found;
    for (int y = std::max(0, y0); y < std::min(y1, rgb->h); ++y) {
        const auto* row = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch;
        for (int x = std::max(0, x0); x < std::min(x1, rgb->w); ++x) {
            if (std::abs(row[x * 4] - background) <= 64)
                continue;
            found.left = found.left < 0 ? x : std::min(found.left, x);
            found.right = std::max(found.right, x);
        }
    }
    SDL_FreeSurface(rgb);
    return found;
}

// Draws a tree alone, without a game around it, as the headless window does.
SDL_Surface* draw_alone(const platform::DisplayObject& root)
{
    // The lookup finds no file for any name, so this suits trees of text and shapes. The renderer
    // dies on return, but the surface lives on and is the caller's to free.
    platform::Renderer renderer(nullptr, 960, 640, [](const std::string&) { return std::nullopt; });
    return renderer.render_to_surface(root, 1.0, true);
}

struct Empty : platform::Scene {
    // Has to be set before the scene is created: create() calls it unchecked, and an empty
    // function would throw.
    std::function<void(platform::Group&)> build;
    void create() override { build(view()); }
};

struct RendererTest : ::testing::Test {
    testing_support::TempFolder folder{"tarvexa-render"};
    // Refers into the folder above, which therefore has to be declared, and so constructed, first.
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
    // The app goes before the folder, which is removed later with the fixture's members.
    void TearDown() override { app.reset(); }
    void scene(const std::string& name, std::function<void(platform::Group&)> build)
    {
        // The factory holds its own copy of the builder and hands another to each scene it makes.
        // Whatever a builder captures by reference must still exist when the scene is created,
        // which is not yet the case at registration.
        app->scenes().register_scene(name, [build] {
            auto s = std::make_unique<Empty>();
            s->build = build;
            return s;
        });
    }
};

// Red or blue, as a JPEG keeps them, at (x, y) of a picture file.
char colour_at(const fs::path& file, int x, int y)
{
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s)
        return '?';
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* px = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch + x * 4;
    // The limits are wide because JPEG shifts colours a little: the fill (220, 20, 20) still reads
    // as 'r' if its red drops to 181. A mixed colour gives '?', as does a file that cannot be
    // opened, so a comparison fails instead of crashing.
    const char c = px[0] > 180 && px[2] < 60 ? 'r' : px[2] > 180 && px[0] < 60 ? 'b' : '?';
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(s);
    return c;
}

// Headless, and in a window of SDL's dummy video driver (software renderer, the window's pixel layout).
TEST_F(RendererTest, CapturesAGroupAndItsScaledCopyOnAWorker)
{
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window" : "headless");
        if (window) {
#ifdef __EMSCRIPTEN__
            GTEST_SKIP() << "the browser build's suite runs under node, which has no page for a window";
#endif
            // A copy of the options, since the assignment below destroys the app they come from.
            platform::AppOptions o = app->options();
            o.headless = false;
            o.renderer = platform::RendererChoice::Software;
            app = std::make_unique<platform::App>(o);
            if (!app->init())
                GTEST_SKIP() << "no video driver for a window";
        }
        // Kept outside the scene so that the test can recolour the left half between captures. The
        // blue rectangle fills the whole view and this one covers its first 480 columns.
        std::shared_ptr<platform::Rect> left;
        scene("one", [&left](platform::Group& view) {
            auto blue = platform::Rect::create(&view, 960, 640);
            blue->set_anchor(0, 0);
            blue->fill = platform::Color::rgb(20, 20, 220);
            left = platform::Rect::create(&view, 480, 640);
            left->set_anchor(0, 0);
            left->fill = platform::Color::rgb(220, 20, 20);
        });
        app->scenes().go_to("one");
        app->step();
        const platform::Group& view = app->scenes().current()->view();
        app->prepare_capture(view);
        app->step();
        std::vector<std::string> written;
        // Makes a callback that appends its capture's name and result to one shared list. The list
        // therefore records the order in which captures ended as well as their outcome.
        const auto note = [&written](std::string name) {
            return [&written, name](bool ok) { written.push_back(name + (ok ? " ok" : " failed")); };
        };
        // Headless, the next frame ends once the pictures are written; a window never waits for them.
        const auto finish = [&](std::size_t count) {
            app->step();
            // The count is of all callbacks since the start of this pass, not of new ones, hence 3
            // and later 4. The 500 rounds of 2 ms give a window about a second before the checks
            // below fail.
            for (int i = 0; window && written.size() < count && i < 500; ++i) {
                SDL_Delay(2);
                app->step();
            }
        };
        const fs::path full = root / "full.jpg", copy = root / "copy.jpg", small = root / "small.jpg";
        platform::JpegCapture both;
        both.file = full;
        // One capture makes two files here: the view at its full 960 x 640 and a copy at 480 x
        // 320.
        both.copy_file = copy;
        both.copy_width = 480;
        both.copy_height = 320;
        ASSERT_TRUE(app->capture_jpeg(view, both, note("first")));
        platform::JpegCapture scaled;
        scaled.file = small;
        scaled.scale = 0.5;
        ASSERT_TRUE(app->capture_jpeg(view, scaled, note("small")));
        // The same files again, from another picture: written after the first capture, so this one stays.
        left->fill = platform::Color::rgb(20, 20, 220);
        ASSERT_TRUE(app->capture_jpeg(view, both, note("second")));
        // Asking for a capture never calls back on the spot: three have been accepted and none is
        // reported until frames run.
        EXPECT_TRUE(written.empty());
        finish(3);
        EXPECT_EQ(written, (std::vector<std::string>{"first ok", "small ok", "second ok"}));
        struct Case {
            fs::path file;
            int w, h;
            char left;
        };
        // The full picture and its copy were written twice and must show the later, all blue view.
        // The small one was captured once, while the left was still red. Samples at a quarter and
        // three quarters of the width stay far from the colour edge in the middle, where JPEG
        // blurs.
        for (const Case& c : {Case{full, 960, 640, 'b'}, Case{copy, 480, 320, 'b'}, Case{small, 480, 320, 'r'}}) {
            const auto size = platform::image_size(c.file);
            ASSERT_TRUE(size) << c.file;
            EXPECT_EQ(size->width, c.w) << c.file;
            EXPECT_EQ(size->height, c.h) << c.file;
            EXPECT_EQ(colour_at(c.file, c.w / 4, c.h / 2), c.left) << c.file;
            EXPECT_EQ(colour_at(c.file, 3 * c.w / 4, c.h / 2), 'b') << c.file;
        }
        // No partial file may be left beside the finished picture.
        EXPECT_FALSE(fs::exists(root / "full.jpg.part"));

        // A file that cannot be written is reported, and still ends the capture (with false).
        platform::LogCapture log;
        platform::JpegCapture lost = both;
        // Neither folder exists, so only the full picture fails. The copy keeps its good path and
        // has to turn red again, which shows that it was written by this capture and not by an
        // earlier one.
        lost.file = root / "no" / "such" / "full.jpg";
        left->fill = platform::Color::rgb(220, 20, 20);
        ASSERT_TRUE(app->capture_jpeg(view, lost, note("lost")));
        finish(4);
        EXPECT_EQ(written.back(), "lost failed");
        EXPECT_EQ(log.count("Cannot write " + lost.file.string()), 1);
        EXPECT_EQ(colour_at(copy, 120, 160), 'r'); // the copy did not depend on it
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
    // Scene "a" has to be dropped as well as left, because a scene that stays alive may still need
    // its pictures.
    app->scenes().remove_others();
    app->step();
    ASSERT_TRUE(app->screenshot_png(root / "b.png"));
    // The picture of "b" is loaded by now and counts too, so the total falls only if the larger
    // one of "a" has been freed.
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
    // Two frames were drawn and one line was logged, so the failed lookup is remembered from one
    // frame to the next.
    EXPECT_EQ(log.count("Imagen no encontrada: no_such_picture.png"), 1);
}

TEST(TextDrawing, ShortWrappedTextKeepsItsNaturalWidth)
{
    using platform::TextAlign;
    struct Case {
        const char* text;
        TextAlign align;
        double wrap;
    };
    const Case cases[] = {
        {"Twitter", TextAlign::Center, 460}, {"Twitter", TextAlign::Right, 460}, {"Twitter", TextAlign::Left, 460},
        {"Short message", TextAlign::Center, 300}, {"OK", TextAlign::Center, 0},
    };
    for (const Case& c : cases) {
        auto root = platform::Group::create();
        auto wrapped = platform::Text::create(root.get(), c.text, "Arial Bold", 28);
        wrapped->align = c.align;
        wrapped->wrap_width = c.wrap;
        wrapped->set_position(480, 100);
        auto plain = platform::Text::create(root.get(), c.text, "Arial Bold", 28);
        plain->set_position(480, 300);
        SDL_Surface* frame = draw_alone(*root);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(wrapped->width(), plain->width()) << c.text;
        // Each band is 40 rows around one text's position, so the two texts cannot be mixed up.
        // Both sit at x 480: if the wrapped one had a box as wide as its wrap, left or right
        // alignment would carry its ink well away from the plain one's.
        const Ink drawn = ink(frame, 80, 120, 0), natural = ink(frame, 280, 320, 0);
        EXPECT_GT(natural.width(), 20) << c.text;
        EXPECT_NEAR(drawn.width(), natural.width(), 1) << c.text;
        EXPECT_NEAR(drawn.left, natural.left, 1) << c.text;
        SDL_FreeSurface(frame);
        // A text measured after others were drawn is laid out the same: fonts carry no drawing state.
        auto later = platform::Text::create(nullptr, std::string(c.text) + "!", "Arial Bold", 28);
        // The added mark makes this a new string, so a size remembered for the first text cannot
        // answer for it.
        later->wrap_width = c.wrap;
        auto later_plain = platform::Text::create(nullptr, std::string(c.text) + "!", "Arial Bold", 28);
        EXPECT_EQ(later->width(), later_plain->width()) << c.text;
    }
}

TEST(TextDrawing, LinesAreAsWideAsTheWidestAndPlacedByTheAlignment)
{
    using platform::TextAlign;
    struct Case {
        TextAlign align;
        double first_line_offset; // where the short line starts, as a share of the room the long one leaves
    };
    for (const Case& c : {Case{TextAlign::Left, 0}, Case{TextAlign::Center, 0.5}, Case{TextAlign::Right, 1}}) {
        auto root = platform::Group::create();
        auto both = platform::Text::create(root.get(), "one\ntwo longer", "Arial", 40);
        both->align = c.align;
        both->wrap_width = 800;
        both->set_anchor(0, 0);
        both->set_position(100, 100);
        auto longer = platform::Text::create(nullptr, "two longer", "Arial", 40);
        auto shorter = platform::Text::create(nullptr, "one", "Arial", 40);
        EXPECT_EQ(both->width(), longer->width());
        SDL_Surface* frame = draw_alone(*root);
        ASSERT_NE(frame, nullptr);
        const int line = static_cast<int>(both->height() / 2);
        // The box holds two lines of equal height, so its upper half has only the short line's ink
        // and its lower half only the long one's.
        const Ink first = ink(frame, 100, 100 + line, 0), second = ink(frame, 100 + line, 100 + 2 * line, 0);
        EXPECT_NEAR(second.width(), longer->width(), 6);
        const double room = longer->width() - shorter->width();
        // If the long line were 200 wide and the short one 70, the room would be 130 and the short
        // line would start 0, 65 or 130 further right for left, centre and right. Measuring from
        // the long line's ink cancels the position of the box.
        EXPECT_NEAR(first.left - second.left, c.first_line_offset * room, 3);
        SDL_FreeSurface(frame);
    }
}

TEST(TextDrawing, AnOutlineRimsTheGlyphsInDarkOutsideTheSameBox)
{
    // The same green text over white, plain and outlined: the outlined one keeps its box and its glyphs' colour,
    // and a dark rim (and shadow) surrounds the ink, about the rim's width beyond it on every side.
    auto root = platform::Group::create();
    auto back = platform::Rect::create(root.get(), 960, 640);
    back->set_anchor(0, 0);
    back->fill = {1, 1, 1, 1};
    auto plain = platform::Text::create(root.get(), "+5.000", "System-Bold", 40);
    plain->color = {0, 1, 0, 1};
    plain->set_position(480, 150);
    auto outlined = platform::Text::create(root.get(), "+5.000", "System-Bold", 40);
    outlined->color = {0, 1, 0, 1};
    // The first number is the rim's width, the 3 that the ink checks below expect on either side.
    outlined->outline = {3, 2, {0, 0, 0, 1}};
    outlined->set_position(480, 400);
    const auto a = plain->content_bounds(), b = outlined->content_bounds();
    // The outline is not part of the layout: adding one must not shift or resize a text that is
    // placed by its box.
    EXPECT_NEAR(a.width(), b.width(), 1e-9);
    EXPECT_NEAR(a.height(), b.height(), 1e-9);
    SDL_Surface* frame = draw_alone(*root);
    ASSERT_NE(frame, nullptr);
    // Red differs from white's on the green glyphs and on the dark rim alike: the rim widens the ink.
    const Ink natural = ink(frame, 100, 200, 255), rimmed = ink(frame, 350, 450, 255);
    ASSERT_GT(natural.width(), 40);
    // The slack of 1.5 pixels is for the soft edges of the glyphs, which may or may not pass the
    // ink limit in their outermost column.
    EXPECT_NEAR(rimmed.left, natural.left - 3, 1.5);
    EXPECT_NEAR(rimmed.right, natural.right + 3, 1.5);
    // Down the middle of the outlined text: pure green glyph pixels, and pixels darker than any green.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGBA32, 0);
    int green = 0, dark = 0;
    for (int y = 350; y < 450; ++y)
        for (int x = rimmed.left; x <= rimmed.right; ++x) {
            const auto* p = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch + x * 4;
            // Each comparison adds 0 or 1. The blended pixels between glyph and rim fall between
            // the two limits and count for neither, so both totals come from solid areas.
            green += p[0] < 40 && p[1] > 220 && p[2] < 40;
            dark += p[0] < 40 && p[1] < 40 && p[2] < 40;
        }
    EXPECT_GT(green, 200);
    EXPECT_GT(dark, 200);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(frame);
}

TEST(TextDrawing, WrappingBreaksAtSpacesWithinTheWidth)
{
    struct Case {
        const char* text;
        double wrap;
    };
    const Case cases[] = {
        {"Welcome, it's time to shoot again!!", 200},
        {"Welcome, it's time to shoot again!!", 120},
        {"Welcome, it's time to shoot again!!", 1000},
        {"Supercalifragilistic", 60}, // a word wider than the wrap alone is cut between letters
    };
    // A single letter under a wide wrap gives the height of one line, the unit for counting lines
    // below.
    auto one_line = platform::Text::create(nullptr, "X", "Arial", 22);
    one_line->wrap_width = 1000;
    for (const Case& c : cases) {
        auto text = platform::Text::create(nullptr, c.text, "Arial", 22);
        text->wrap_width = c.wrap;
        auto plain = platform::Text::create(nullptr, c.text, "Arial", 22);
        const int lines = static_cast<int>(text->height() / one_line->height());
        // The division above drops any remainder, so multiplying back proves that the height is a
        // whole number of lines.
        EXPECT_EQ(lines * one_line->height(), text->height()) << c.text;
        EXPECT_LE(text->width(), c.wrap) << c.text;
        // No fewer lines than the width needs, and breaking at spaces costs at most one more.
        const int needed = static_cast<int>(std::ceil(plain->width() / c.wrap));
        // A text 310 wide at a wrap of 200 needs ceil(1.55) = 2 lines, so 2 or 3 would pass.
        EXPECT_GE(lines, needed) << c.text << " at " << c.wrap;
        EXPECT_LE(lines, needed + 1) << c.text << " at " << c.wrap;
    }
}

TEST_F(RendererTest, AlertTextIsDrawnAtItsNaturalWidth)
{
    // An empty scene, so that nothing but the alert is drawn.
    scene("quiet", [](platform::Group&) {});
    app->scenes().go_to("quiet");
    app->step();
    app->services().show_alert("Twitter", "Short message", {"OK"});
    app->step();
    const fs::path shot = root / "alert.png";
    ASSERT_TRUE(app->screenshot_png(shot));
    SDL_Surface* frame = IMG_Load(shot.c_str());
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* text;
        const char* font;
        double size;
    };
    // The alert's texts sit on a light panel 500 wide in the middle: ink is what is dark against it.
    const int y_title = 240, y_message = 290, panel_left = 240, panel_right = 720;
    for (const auto& [c, y] : {std::pair{Case{"Twitter", "Arial Bold", 28}, y_title}, std::pair{Case{"Short message", "Arial", 22}, y_message}}) {
        auto natural = platform::Text::create(nullptr, c.text, c.font, c.size);
        // The search stays within the panel's columns because the dark screen on either side of it
        // would count as ink against a background of 240.
        const Ink drawn = ink(frame, y, y + 20, 240, panel_left, panel_right);
        // Ink may be narrower than the measured text, which includes the space around its first
        // and last letters. A text stretched to the panel's width would break the upper limit
        // instead.
        EXPECT_GT(drawn.width(), natural->width() - 8) << c.text;
        EXPECT_LE(drawn.width(), natural->width() + 1) << c.text;
    }
    SDL_FreeSurface(frame);
}

// Pictures stored at twice their drawn size, as the game's are: 2 x 2 pixel cells of one colour each,
// so that halving them with any sound filter gives each cell's colour exactly.
struct PictureTest : ::testing::Test {
    testing_support::TempFolder folder{"tarvexa-pictures"};
    static constexpr int cells_x = 8, cells_y = 4;

    // Red gives the column, green the row, and blue alternates: cell (3, 1) is (90, 160, 250).
    // Neighbours differ by at least 30 in some channel, far beyond the tolerance of 2, so a
    // picture drawn one pixel off is noticed. With 8 x 4 cells all values fit in a byte.
    static SDL_Color cell(int cx, int cy) { return SDL_Color{Uint8(30 * cx), Uint8(200 - 40 * cy), Uint8(cx % 2 ? 250 : 90), 255}; }

    // Both kinds hold the same opaque colours. They differ in whether the file has an alpha
    // channel, which lets the tests compare how the renderer draws either sort.
    std::string write(const std::string& name, bool with_alpha)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, cells_x * 2, cells_y * 2, 32,
                                                        with_alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
        for (int cy = 0; cy < cells_y; ++cy)
            for (int cx = 0; cx < cells_x; ++cx) {
                const SDL_Color c = cell(cx, cy);
                SDL_Rect r{cx * 2, cy * 2, 2, 2};
                SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
            }
        EXPECT_EQ(IMG_SavePNG(s, (folder.path() / name).c_str()), 0);
        SDL_FreeSurface(s);
        return name;
    }

    // The lookup reads the folder through this, so the folder is declared before the renderer. A
    // name without a file gives nullopt.
    platform::Renderer renderer{nullptr, 960, 640, [this](const std::string& n) -> std::optional<fs::path> {
                                    const auto p = folder.path() / n;
                                    return fs::exists(p) ? std::optional(p) : std::nullopt;
                                }};

    static SDL_Color pixel(SDL_Surface* frame, int x, int y)
    {
        SDL_Color c{};
        // The pitch is in bytes and the pixels are read as 32-bit values, hence the division by 4.
        // This holds for four-byte formats only, and nothing checks that x and y are inside the
        // frame.
        SDL_GetRGBA(static_cast<const Uint32*>(frame->pixels)[y * frame->pitch / 4 + x], frame->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
};

TEST_F(PictureTest, HalvedPicturesLandOnTheirPixelsWithTheirCellsColours)
{
    struct Case {
        const char* what;
        bool with_alpha;
        double x, y;  // top-left corner on screen
        double scale; // of a picture drawn at half its stored size
    };
    const Case cases[] = {
        {"with alpha", true, 100, 50, 1},
        {"opaque", false, 300, 200, 1},
        {"drawn at its stored size", true, 500, 300, 2},
        {"half off the left and top", true, -4, -2, 1},
    };
    const std::string alpha_file = write("alpha.png", true), opaque_file = write("opaque.png", false);
    for (const Case& c : cases) {
        auto root = platform::Group::create();
        auto image = platform::Image::create(root.get(), c.with_alpha ? alpha_file : opaque_file, cells_x, cells_y);
        image->set_anchor(0, 0);
        image->set_position(c.x, c.y);
        image->xscale = image->yscale = c.scale;
        // Several frames: the first makes the fitted copy, the others reuse it.
        for (int frame_number = 0; frame_number < 3; ++frame_number) {
            SDL_Surface* frame = renderer.render_to_surface(*root, 1.0, true);
            ASSERT_NE(frame, nullptr);
            // At scale 1 the 16 x 8 stored pixels are drawn at 8 x 4, one pixel a cell. At scale 2
            // they keep their stored size and a cell takes two, of which the top left one is
            // sampled.
            const int cell_px = static_cast<int>(c.scale);
            for (int cy = 0; cy < cells_y; ++cy)
                for (int cx = 0; cx < cells_x; ++cx) {
                    const int px = static_cast<int>(c.x) + cx * cell_px, py = static_cast<int>(c.y) + cy * cell_px;
                    // For the picture at (-4, -2) this skips the cells off the screen; those from
                    // column 4 and row 2 on are checked from pixel (0, 0).
                    if (px < 0 || py < 0)
                        continue;
                    const SDL_Color want = cell(cx, cy), got = pixel(frame, px, py);
                    EXPECT_NEAR(got.r, want.r, 2) << c.what << " cell " << cx << "," << cy;
                    EXPECT_NEAR(got.g, want.g, 2) << c.what << " cell " << cx << "," << cy;
                    EXPECT_NEAR(got.b, want.b, 2) << c.what << " cell " << cx << "," << cy;
                }
            // Nothing is drawn beyond the picture's box.
            const int right = static_cast<int>(c.x + cells_x * c.scale), below = static_cast<int>(c.y + cells_y * c.scale);
            // The clamps keep the samples inside the frame. The picture at (-4, -2) ends at 4 and
            // 2, so the points are (4, 1) and (3, 2), each just past one side. The empty frame is
            // black, so any colour there was drawn by the picture.
            const SDL_Color outside_right = pixel(frame, right, std::max(0, below - 1)), outside_below = pixel(frame, std::max(0, right - 1), below);
            EXPECT_EQ(outside_right.r + outside_right.g + outside_right.b, 0) << c.what;
            EXPECT_EQ(outside_below.r + outside_below.g + outside_below.b, 0) << c.what;
            SDL_FreeSurface(frame);
        }
    }
}

TEST_F(PictureTest, AnOutlineRingsThePictureShapeDarkOutsideLightInsideAndLeavesThePictureAsItWas)
{
    // A red square in the middle of a transparent picture stored at twice its size: drawn 20 x 20 at (100, 100),
    // the square covers pixels 105 to 114 of each side. An outline of 8 reaches 8 pixels out, its light ring 5
    // (two thirds): dark at the outer edge, light next to the square.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    SDL_Rect square{10, 10, 20, 20};
    SDL_FillRect(s, &square, SDL_MapRGBA(s->format, 220, 30, 30, 255));
    ASSERT_EQ(IMG_SavePNG(s, (folder.path() / "square.png").c_str()), 0);
    SDL_FreeSurface(s);
    struct Case {
        const char* what;
        int x; // a column of row 110, or the row of column 110 (the same, turned)
        char normal, outlined; // g grey backdrop, d dark ring, l light ring, r the picture
    };
    const Case cases[] = {
        {"far outside", 96, 'g', 'g'},   {"the dark ring", 100, 'g', 'd'},  {"the light ring", 103, 'g', 'l'},
        {"the picture", 110, 'r', 'r'},  {"the light ring, beyond", 115, 'g', 'l'},
        {"the dark ring, beyond", 118, 'g', 'd'}, {"far beyond", 123, 'g', 'g'},
    };
    auto kind = [](SDL_Color c) {
        if (c.r > 200 && c.g < 60)
            return 'r';
        if (c.r < 60 && c.g < 60)
            return 'd';
        if (c.r > 220 && c.g > 220)
            return 'l';
        return std::abs(c.r - 128) < 8 && std::abs(c.g - 128) < 8 ? 'g' : '?';
    };
    for (double outline : {0.0, 8.0}) {
        auto root = platform::Group::create();
        auto grey = platform::Rect::create(root.get(), 960, 640);
        grey->set_anchor(0, 0);
        grey->fill = platform::Color::rgb(128, 128, 128);
        auto image = platform::Image::create(root.get(), "square.png", 20, 20);
        image->set_anchor(0, 0);
        image->set_position(100, 100);
        image->outline = outline;
        // The first frame makes the silhouettes, the second draws from what was kept.
        for (int frame_number = 0; frame_number < 2; ++frame_number) {
            SDL_Surface* frame = renderer.render_to_surface(*root, 1.0, true);
            ASSERT_NE(frame, nullptr);
            for (const Case& c : cases) {
                const char want = outline > 0 ? c.outlined : c.normal;
                EXPECT_EQ(kind(pixel(frame, c.x, 110)), want) << c.what << " in row 110, outline " << outline;
                EXPECT_EQ(kind(pixel(frame, 110, c.x)), want) << c.what << " in column 110, outline " << outline;
            }
            SDL_FreeSurface(frame);
        }
    }
}

TEST_F(PictureTest, FadedPicturesBlendOverWhatIsBelow)
{
    struct Case {
        const char* what;
        bool with_alpha;
        double alpha;
    };
    const std::string alpha_file = write("alpha.png", true), opaque_file = write("opaque.png", false);
    for (const Case& c : {Case{"opaque, shown", false, 1}, Case{"opaque, half faded", false, 0.5},
                          Case{"with alpha, half faded", true, 0.5}, Case{"with alpha, a quarter", true, 0.25}}) {
        auto root = platform::Group::create();
        auto red = platform::Rect::create(root.get(), 960, 640);
        red->set_anchor(0, 0);
        red->fill = platform::Color::rgb(255, 0, 0);
        auto image = platform::Image::create(root.get(), c.with_alpha ? alpha_file : opaque_file, cells_x, cells_y);
        image->set_anchor(0, 0);
        image->set_position(10, 10);
        image->alpha = c.alpha;
        SDL_Surface* frame = renderer.render_to_surface(*root, 1.0, true);
        ASSERT_NE(frame, nullptr);
        for (int cx = 0; cx < cells_x; ++cx) {
            // The picture's corner is at (10, 10), so y 11 is its second row, cell row 1.
            const SDL_Color want = cell(cx, 1), got = pixel(frame, 10 + cx, 11);
            // The red below shows through by what the picture leaves: at half alpha, cell (2, 1)
            // has red 60 and gives 30 + 127.5 = 157.5. The other channels have nothing below them
            // and just scale, so its green of 160 becomes 80.
            EXPECT_NEAR(got.r, want.r * c.alpha + 255 * (1 - c.alpha), 3) << c.what << " cell " << cx;
            EXPECT_NEAR(got.g, want.g * c.alpha, 3) << c.what << " cell " << cx;
            EXPECT_NEAR(got.b, want.b * c.alpha, 3) << c.what << " cell " << cx;
        }
        SDL_FreeSurface(frame);
    }
}

TEST_F(PictureTest, FittedCopiesAreKeptPerSizeAndGoWithTheirPicture)
{
    const std::string file = write("alpha.png", true);
    auto root = platform::Group::create();
    auto image = platform::Image::create(root.get(), file, cells_x, cells_y);
    image->set_position(480, 320);
    renderer.draw_frame(*root);
    const std::size_t one_size = renderer.texture_memory();
    EXPECT_GT(one_size, 0u);
    for (int i = 0; i < 5; ++i)
        renderer.draw_frame(*root);
    EXPECT_EQ(renderer.texture_memory(), one_size); // the same size reuses its copy
    // A picture drawn at ever new sizes (a scale animation) holds a bounded number of copies.
    std::size_t most = 0;
    for (int step = 1; step <= 40; ++step) {
        image->xscale = image->yscale = 1 + step * 0.05;
        renderer.draw_frame(*root);
        // The peak is taken on every frame, because copies dropped later would hide it from a
        // check made after the loop.
        most = std::max(most, renderer.texture_memory());
    }
    // The stored picture is 16 x 8 pixels of 4 bytes, 512 in all. The last scale is 1 + 40 * 0.05
    // = 3, which makes a copy of 24 x 12, or 1152 bytes. The bound is thus 5120 bytes: the stored
    // picture and four copies of the largest size.
    const std::size_t stored = cells_x * 2 * cells_y * 2 * 4, largest = static_cast<std::size_t>(cells_x * 3 * cells_y * 3 * 4);
    EXPECT_LE(most, stored + 4 * largest);
    // Sizes no longer drawn are let go after a while; the one in use stays.
    image->xscale = image->yscale = 1;
    for (int i = 0; i < 90; ++i)
        renderer.draw_frame(*root);
    EXPECT_EQ(renderer.texture_memory(), one_size);
    // Gone from the tree, the picture and its copies are freed.
    image->remove_self();
    // The test still holds a pointer to the image, so what counts as a reference is being in the
    // tree that is passed here, not being alive.
    renderer.release_unreferenced(*root);
    EXPECT_EQ(renderer.texture_memory(), 0u);
}

TEST_F(PictureTest, PicturesOutsideTheOutputAreNotDecoded)
{
    const std::string file = write("alpha.png", true);
    auto root = platform::Group::create();
    auto image = platform::Image::create(root.get(), file, cells_x, cells_y);
    struct Case {
        double x, y;
        bool decoded;
    };
    // The four positions off the screen come first: once the picture is decoded its memory stays
    // above zero, and a later false could not be told apart. At x 962 the picture, 8 wide and
    // centred, spans 958 to 966, so its first two columns are visible and it must be loaded.
    for (const Case& c : {Case{-100, 300, false}, Case{1200, 300, false}, Case{480, 700, false}, Case{480, -30, false},
                          Case{962, 300, true}, Case{480, 320, true}}) {
        image->set_position(c.x, c.y);
        renderer.draw_frame(*root);
        EXPECT_EQ(renderer.texture_memory() > 0, c.decoded) << c.x << "," << c.y;
    }
}

} // namespace

namespace {

// A square picture of four quadrants of their own colour, stored at twice its drawn size as the game's are.
struct TurnedPictureTest : PictureTest {
    static constexpr int side = 40; // stored pixels; drawn at half
    static SDL_Color quadrant(int qx, int qy)
    {
        const SDL_Color colours[2][2] = {{{230, 20, 20, 255}, {20, 20, 230, 255}}, {{20, 230, 20, 255}, {230, 230, 230, 255}}};
        // The column is the first index: red is top left, blue bottom left, green top right and
        // near-white bottom right.
        return colours[qx][qy];
    }
    std::string write_quadrants()
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                const SDL_Color c = quadrant(qx, qy);
                SDL_Rect r{qx * side / 2, qy * side / 2, side / 2, side / 2};
                SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
            }
        EXPECT_EQ(IMG_SavePNG(s, (folder.path() / "quadrants.png").c_str()), 0);
        SDL_FreeSurface(s);
        return "quadrants.png";
    }
};

TEST_F(TurnedPictureTest, TurnedPicturesShowEachQuadrantWhereTheTurnPutsIt)
{
    auto root = platform::Group::create();
    auto image = platform::Image::create(root.get(), write_quadrants(), side / 2, side / 2);
    image->set_position(480, 320);
    for (double degrees : {0.0, 30.0, 90.0, 135.0, 200.0, -45.0, 359.0}) {
        image->rotation = degrees;
        const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
        // Turns an offset from the picture's centre into a screen position. As y grows downwards,
        // positive angles turn clockwise: at 90 degrees the offset (5, -5) lands at (485, 325), so
        // the top right quadrant shows at the bottom right.
        auto on_screen = [&](double x, double y) { return std::pair{480 + x * c - y * s, 320 + x * s + y * c}; };
        // Twice: the first frame turns the picture, the second draws the kept copy.
        for (int frame_number = 0; frame_number < 2; ++frame_number) {
            SDL_Surface* frame = renderer.render_to_surface(*root, 1.0, true);
            ASSERT_NE(frame, nullptr);
            for (int qy = 0; qy < 2; ++qy)
                for (int qx = 0; qx < 2; ++qx) {
                    // The picture is drawn 20 wide, so 5 from the centre on both axes is the
                    // middle of a quadrant, as far as possible from edges that filtering blends.
                    const auto [x, y] = on_screen(qx ? 5 : -5, qy ? 5 : -5);
                    const SDL_Color want = quadrant(qx, qy), got = pixel(frame, static_cast<int>(x), static_cast<int>(y));
                    EXPECT_NEAR(got.r, want.r, 8) << degrees << " degrees, quadrant " << qx << "," << qy;
                    EXPECT_NEAR(got.g, want.g, 8) << degrees << " degrees, quadrant " << qx << "," << qy;
                    EXPECT_NEAR(got.b, want.b, 8) << degrees << " degrees, quadrant " << qx << "," << qy;
                }
            // Beyond the picture's sides nothing is drawn.
            for (const auto& [lx, ly] : {std::pair{13.0, 0.0}, std::pair{0.0, -13.0}}) {
                // The sides lie 10 from the centre, so 13 is just outside. At 30 degrees the
                // upright box around the turned picture reaches about 13.7 each way and contains
                // these points, so they also show that its corners stay empty.
                const auto [x, y] = on_screen(lx, ly);
                const SDL_Color got = pixel(frame, static_cast<int>(x), static_cast<int>(y));
                EXPECT_EQ(got.r + got.g + got.b, 0) << degrees << " degrees, outside at " << lx << "," << ly;
            }
            SDL_FreeSurface(frame);
        }
    }
    // A picture spinning through every angle keeps a bounded number of turned copies.
    const std::size_t before = renderer.texture_memory();
    // Half-degree steps from 0 to 359.5 ask for 720 different angles, far more than may be kept.
    for (int step = 0; step < 720; ++step) {
        image->rotation = step * 0.5;
        renderer.draw_frame(*root);
    }
    // Room for 64 copies of 32 x 32 pixels at 4 bytes, 262144 bytes. A picture 20 wide needs at
    // most about 28.3 pixels across when turned, so each copy fits in that square.
    EXPECT_LT(renderer.texture_memory(), before + 64 * 32 * 32 * 4);
}

TEST_F(PictureTest, TransparentAndOpaquePartsOfAPictureLeaveWhatIsBelowAsBlendingWould)
{
    // 200 x 40 stored pixels drawn at 100 x 20: opaque blue, a wide transparent gap, then half-transparent green.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 40, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 80, 40}, right{140, 0, 60, 40};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 255, 0, 128));
    ASSERT_EQ(IMG_SavePNG(s, (folder.path() / "parts.png").c_str()), 0);
    SDL_FreeSurface(s);
    for (double alpha : {1.0, 0.5}) {
        auto root = platform::Group::create();
        auto red = platform::Rect::create(root.get(), 960, 640);
        red->set_anchor(0, 0);
        red->fill = platform::Color::rgb(255, 0, 0);
        auto image = platform::Image::create(root.get(), "parts.png", 100, 20);
        image->set_anchor(0, 0);
        image->set_position(100, 100);
        image->alpha = alpha;
        SDL_Surface* frame = renderer.render_to_surface(*root, 1.0, true);
        ASSERT_NE(frame, nullptr);
        // Halved, blue covers columns 0 to 40, the gap 40 to 70 and green 70 to 100. With the
        // picture at x 100, the samples at offsets 20, 55 and 85 lie well inside their parts.
        const SDL_Color blue = pixel(frame, 120, 110), gap = pixel(frame, 155, 110), green = pixel(frame, 185, 110);
        EXPECT_NEAR(blue.b, 255 * alpha, 3) << alpha;
        EXPECT_NEAR(blue.r, 255 * (1 - alpha), 3) << alpha;
        // Exact, unlike the others: a fully transparent pixel must leave the red below untouched,
        // at either alpha.
        EXPECT_EQ(gap.r, 255) << alpha;
        EXPECT_EQ(gap.g + gap.b, 0) << alpha;
        // The pixel's own alpha and the object's multiply: at 0.5 this is about 0.25, which gives
        // green 64 over red 191.
        const double a = 128 / 255.0 * alpha;
        EXPECT_NEAR(green.g, 255 * a, 3) << alpha;
        EXPECT_NEAR(green.r, 255 * (1 - a), 3) << alpha;
        SDL_FreeSurface(frame);
    }
}

} // namespace

namespace {

TEST(ClippedDrawing, RowsOutsideTheClipMakeNoPictures)
{
    auto root = platform::Group::create();
    auto list = platform::Group::create(root.get());
    // The clip shows y from 100 to 300. Unscrolled, rows 3 to 7 start inside it, at 120 to 280,
    // while row 2 starts at 80 and may reach in. Scrolled by 20000, the same holds for rows 503 to
    // 507.
    list->set_clip(platform::ClipRect{0, 100, 960, 200});
    struct Case {
        int rows;
        double scrolled; // how far the rows have moved up
    };
    for (const Case& c : {Case{20, 0}, Case{2000, 0}, Case{2000, 20000}}) {
        list->clear();
        for (int i = 0; i < c.rows; ++i) {
            auto row = platform::Text::create(list.get(), "Row " + std::to_string(i), "Arial", 20);
            row->set_anchor(0, 0);
            row->set_position(10, 40.0 * i - c.scrolled);
            auto line = platform::Rect::create(list.get(), 900, 2);
            line->set_position(480, 40.0 * i + 30 - c.scrolled);
        }
        // A new renderer for each case starts without textures, so the count is of this list
        // alone. The thin lines between rows add none, or five visible rows would exceed the limit
        // of six.
        platform::Renderer renderer(nullptr, 960, 640, [](const std::string&) { return std::nullopt; });
        renderer.draw_frame(*root);
        // Only the five rows inside the clip (and the one cut by its edge) have a text picture.
        EXPECT_LE(renderer.texture_count(), 6u) << c.rows << " rows scrolled by " << c.scrolled;
        EXPECT_GE(renderer.texture_count(), 5u) << c.rows << " rows scrolled by " << c.scrolled;
    }
}

} // namespace

// What the kept frame must follow in a tree: objects moved under one that stays, a kept object brought to
// the front, removed, faded, and a clip that scrolls. Every frame drawn with the kept picture matches
// the same frame drawn whole.
TEST(KeptFrames, FollowEveryChangeOfTheTree)
{
    platform::LogCapture quiet;
    auto root = platform::Group::create();
    auto rect = [&](platform::Group* parent, double x, double y, double w, double h, platform::Color fill) {
        auto r = platform::Rect::create(parent, w, h);
        r->set_anchor(0, 0);
        r->x = x;
        r->y = y;
        r->fill = fill;
        return r;
    };
    rect(root.get(), 0, 0, 960, 640, platform::Color::rgb(30, 60, 90));
    auto moving = rect(root.get(), 100, 100, 80, 80, platform::Color::rgb(200, 40, 40));
    auto front = rect(root.get(), 300, 100, 120, 60, platform::Color::rgb(40, 200, 40));
    auto overlay = rect(root.get(), 0, 120, 960, 200, platform::Color{1, 1, 1, 0.5});
    auto gone = rect(root.get(), 600, 400, 100, 100, platform::Color::rgb(240, 240, 0));
    auto list = platform::Group::create(root.get());
    list->set_clip(platform::ClipRect{500, 350, 300, 200});
    for (int i = 0; i < 8; ++i)
        rect(list.get(), 520, 340 + 40.0 * i, 200, 30, platform::Color::rgb(20 * i, 100, 200));
    rect(root.get(), 0, 600, 960, 40, platform::Color{0, 0, 0, 0.7}); // a HUD bar over everything

    platform::Renderer kept(nullptr, 960, 640, [](const std::string&) { return std::nullopt; });
    platform::Renderer whole(nullptr, 960, 640, [](const std::string&) { return std::nullopt; });
    // This renderer is the reference: it draws every frame from nothing, so any pixel in which the
    // other differs is a stale part of a kept picture.
    whole.reuse_frames(false);
    int reused = 0;
    for (int f = 0; f < 200; ++f) {
        // The square slides from x 100 to 247 and jumps back every 50 frames. Near the end of its
        // run it overlaps the green one, so the drawing order of the two shows.
        moving->x = 100 + (f % 50) * 3; // under the overlay, always moving
        if (f == 60)
            front->to_front();
        if (f == 70) // between two makings of the kept picture
            gone->remove_self();
        // The alpha rises from 0.5 to 0.975 and then stays, so this covers an object that changes
        // for a while and becomes still again.
        if (f >= 120 && f < 140)
            overlay->alpha = 0.5 + (f - 120) / 40.0;
        if (f >= 150)
            list->y = -(f - 150) * 2.0;
        kept.render_frame(*root);
        whole.render_frame(*root);
        SDL_Surface* a = kept.read_frame();
        SDL_Surface* b = whole.read_frame();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->pitch, b->pitch);
        // Compares whole rows including any padding, which is why the pitches have to match first.
        // There is no tolerance: reusing a picture may not change even one rounding.
        EXPECT_EQ(std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch) * a->h), 0) << "frame " << f;
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        // Without this count the test would also pass if the first renderer drew every frame
        // whole. More than half of the 200 frames have to come from the kept picture, in spite of
        // all the changes.
        reused += !kept.last_frame().whole;
    }
    EXPECT_GT(reused, 100);
}

// A window of another shape than the content shows the game's picture between black bars: a level's gun
// below its screen, or anything else outside the content, is never drawn into them.
TEST(LetterboxedDrawing, NothingIsDrawnInTheBars)
{
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build's suite runs under node, which has no page for a window";
#endif
    platform::LogCapture quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no video driver for a window";
    struct Case {
        int width, height;
        int bar_x, bar_y, inside_x, inside_y; // a pixel in a bar, one in the picture
    };
    // 700 x 800 bars above and below (the picture 700 x 467); 1200 x 500 bars left and right.
    for (const Case& c : {Case{700, 800, 350, 790, 350, 400}, Case{1200, 500, 10, 250, 600, 250}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SDL_Window* window = SDL_CreateWindow("bars", 0, 0, c.width, c.height, SDL_WINDOW_HIDDEN);
        if (!window)
            GTEST_SKIP() << "no window: " << SDL_GetError();
        {
            platform::Renderer renderer(window, 960, 640, [](const std::string&) { return std::nullopt; }, true);
            ASSERT_TRUE(renderer.ok());
            auto root = platform::Group::create();
            auto red = platform::Rect::create(root.get(), 3000, 3000); // reaches past every edge of the content
            red->set_position(480, 320);
            red->fill = platform::Color::rgb(220, 20, 20);
            renderer.render_frame(*root);
            SDL_Surface* s = renderer.read_frame();
            ASSERT_NE(s, nullptr);
            const auto pixel = [&](int x, int y) {
                const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
                return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF; // ARGB
            };
            EXPECT_EQ(pixel(c.bar_x, c.bar_y), 0u);
            EXPECT_EQ(pixel(c.inside_x, c.inside_y), 0xDC1414u);
            SDL_FreeSurface(s);
        }
        SDL_DestroyWindow(window);
    }
}

// A window of another shape than the content letterboxes it: the bands stay black, whatever the scene keeps
// just outside its content (a gun lowered out of sight, a hidden panel), drawn whole or with kept frames.
TEST(Letterboxing, BandsStayBlackWhateverLiesOutsideTheContent)
{
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build's suite runs under node, which has no page for a window";
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no video driver for a window";
    auto root = platform::Group::create();
    auto rect = [&](double x, double y, double w, double h, platform::Color fill) {
        auto r = platform::Rect::create(root.get(), w, h);
        r->set_anchor(0, 0);
        r->x = x;
        r->y = y;
        r->fill = fill;
    };
    rect(0, 0, 960, 640, platform::Color::rgb(20, 20, 220));
    rect(-300, 200, 300, 100, platform::Color::rgb(220, 20, 20));  // left of the content
    rect(400, 640, 200, 600, platform::Color::rgb(220, 20, 20));   // below it
    struct Case {
        int w, h;
        bool kept;
    };
    for (const Case c : {Case{480, 800, true}, Case{480, 800, false}, Case{1200, 400, true}, Case{1200, 400, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.kept ? " kept" : " whole"));
        SDL_Window* window = SDL_CreateWindow("t", 0, 0, c.w, c.h, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        {
            platform::Renderer renderer(window, 960, 640, [](const std::string&) { return std::nullopt; }, true);
            renderer.reuse_frames(c.kept);
            for (int frame = 0; frame < 3; ++frame)
                renderer.draw_frame(*root);
            SDL_Surface* s = renderer.read_frame();
            ASSERT_NE(s, nullptr);
            SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            const double scale = std::min(c.w / 960.0, c.h / 640.0);
            const int left = static_cast<int>(std::lround((c.w - 960 * scale) / 2));
            const int top = static_cast<int>(std::lround((c.h - 640 * scale) / 2));
            int band_lit = 0, band = 0, content_blue = 0, content = 0;
            for (int y = 0; y < rgb->h; ++y) {
                const auto* row = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch;
                for (int x = 0; x < rgb->w; ++x) {
                    const Uint8* p = row + x * 4;
                    const bool inside = x >= left + 1 && x < c.w - left - 1 && y >= top + 1 && y < c.h - top - 1;
                    const bool outside = x < left - 1 || x > c.w - left || y < top - 1 || y > c.h - top;
                    if (inside) {
                        ++content;
                        content_blue += p[2] > 150 && p[0] < 100;
                    } else if (outside) {
                        ++band;
                        band_lit += p[0] + p[1] + p[2] > 0;
                    }
                }
            }
            SDL_FreeSurface(rgb);
            EXPECT_GT(band, 0);
            EXPECT_EQ(band_lit, 0) << "of " << band << " band pixels";
            EXPECT_EQ(content_blue, content);
        }
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
