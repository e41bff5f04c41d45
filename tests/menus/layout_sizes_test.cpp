// Every screen at the desktop and phone sizes players use: each control wholly on screen (a list's rows
// within the view that shows them), no two controls overlapping, and the backdrop covering the screen.

#include "support/harness.h"

#include "platform/display/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Bounds;
using platform::DisplayObject;
using testing_support::Harness;

struct Size {
    int width, height;
};

constexpr Size kSizes[] = {{960, 640},  {1280, 720},  {1366, 768}, {1920, 1080}, {2560, 1440},
                           {3440, 1440}, {1024, 768}, {2048, 1536}, {800, 480},  {2400, 1080}};

struct Screen {
    const char* scene;
    double settle_ms;    // until its opening has ended
    bool pause = false;  // a level with its pause panel up
    bool result = false; // a level played to its result window (the pointer takes the gun at 6 s)
};

constexpr Screen kScreens[] = {
    {"menu", 3000, false},          {"menu_play", 1500, false},     {"menu_play_selectscreen", 1500, false},
    {"menu_settings", 1500, false}, {"menu_idioma", 1500, false},   {"menu_info", 1500, false},
    {"menu_moregames", 1500, false}, {"scores", 1500, false},       {"bolas", 6500, false},
    {"patos", 6500, true},          {"bolas_cielo", 6000, false, true},
};

// The view a list shows its rows through, on screen; none for a control outside a list.
std::optional<Bounds> clip_box(const DisplayObject& o)
{
    for (const platform::Group* g = o.parent(); g; g = g->parent())
        if (g->clip()) {
            const auto& r = *g->clip();
            const platform::Affine m = g->screen_transform();
            Bounds b = Bounds::none();
            b.include(m.apply({r.x, r.y}));
            b.include(m.apply({r.x + r.width, r.y + r.height}));
            return b;
        }
    return std::nullopt;
}

bool overlap(const Bounds& a, const Bounds& b, double slack)
{
    return a.x_min < b.x_max - slack && b.x_min < a.x_max - slack && a.y_min < b.y_max - slack &&
           b.y_min < a.y_max - slack;
}

Bounds intersection(const Bounds& a, const Bounds& b)
{
    return {std::max(a.x_min, b.x_min), std::max(a.y_min, b.y_min), std::min(a.x_max, b.x_max),
            std::min(a.y_max, b.y_max)};
}

std::string describe(const DisplayObject& o, const Bounds& b)
{
    std::string name = o.tag;
    if (auto* button = dynamic_cast<const platform::Button*>(&o))
        name = "button " + button->id;
    return name + " [" + std::to_string(b.x_min) + ", " + std::to_string(b.y_min) + " - " +
           std::to_string(b.x_max) + ", " + std::to_string(b.y_max) + "]";
}

void check_screen(Harness& h, const Screen& screen, int W, int H)
{
    const double edge = 0.5; // content units of rounding; lists place rows at whole units, overlapping by less than 1
    auto controls = h.find([](const DisplayObject& o) {
        const bool control = dynamic_cast<const platform::Button*>(&o) || (o.focusable && (o.has_touch_listener() || o.focus_press));
        return control && testing_support::shown(o) && o.attached_to_stage();
    });
    std::vector<std::pair<const DisplayObject*, Bounds>> seen;
    for (const DisplayObject* o : controls) {
        Bounds b = o->content_bounds();
        if (b.empty())
            continue;
        if (auto view = clip_box(*o)) {
            // A list's view is on screen as a whole; of its rows only the part it shows counts.
            EXPECT_TRUE(view->x_min >= -edge && view->y_min >= -edge && view->x_max <= W + edge && view->y_max <= H + edge)
                << screen.scene << ": the list view of " << describe(*o, *view) << " leaves the screen";
            b = intersection(b, *view);
            if (b.x_max - b.x_min <= 1 || b.y_max - b.y_min <= 1)
                continue; // scrolled out of the view
        }
        if (b.x_max <= 0 || b.y_max <= 0 || b.x_min >= W || b.y_min >= H)
            continue; // parked off screen until it is called up (the pause panel below the screen)
        EXPECT_TRUE(b.x_min >= -edge && b.y_min >= -edge && b.x_max <= W + edge && b.y_max <= H + edge)
            << screen.scene << ": " << describe(*o, b) << " is not wholly on screen";
        for (const auto& [other, ob] : seen)
            EXPECT_FALSE(overlap(b, ob, 1)) << screen.scene << ": " << describe(*o, b) << " overlaps "
                                              << describe(*other, ob);
        seen.emplace_back(o, b);
    }
    EXPECT_FALSE(seen.empty()) << screen.scene << " shows no control";

    // The backdrop: the scene's first picture spans the whole screen.
    const platform::Group& view = h.app().scenes().current()->view();
    const DisplayObject* backdrop = nullptr;
    for (const DisplayObject* o : h.find([&](const DisplayObject& d) { return dynamic_cast<const platform::Image*>(&d) != nullptr; }))
        for (const platform::Group* g = o->parent(); g; g = g->parent())
            if (g == &view && !backdrop)
                backdrop = o;
    ASSERT_NE(backdrop, nullptr) << screen.scene;
    const Bounds b = backdrop->content_bounds();
    EXPECT_TRUE(b.x_min <= edge && b.y_min <= edge && b.x_max >= W - edge && b.y_max >= H - edge)
        << screen.scene << ": the backdrop " << describe(*backdrop, b) << " does not cover " << W << "x" << H;
}

TEST(LayoutAtEverySize, ControlsOnScreenApartAndTheBackdropCovering)
{
    for (const Size& size : kSizes) {
        testing_support::HarnessOptions o;
        o.width = size.width;
        o.height = size.height;
        Harness h(o);
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(std::string(screen.scene) + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            h.state().modalidad = "Single-Seleccionar";
            h.state().ficheropuntos = "puntuacion_patos_clasicos.xml";
            h.go_to(screen.scene);
            h.run_ms(screen.settle_ms);
            if (screen.pause) {
                ASSERT_TRUE(h.tap_button("pause"));
                h.run_ms(500);
            }
            if (screen.result) {
                h.app().deliver(platform::PointerInput{size.width / 2.0, size.height / 2.0});
                h.run_ms(66000);
                ASSERT_NE(h.find_button("menu"), nullptr) << "no result window";
            }
            check_screen(h, screen, size.width, size.height);
        }
    }
}

} // namespace
