/*
 * Gives each test a whole game in a private temporary folder and lets it drive and inspect that
 * game. The constructor redirects the environment first, then starts the app, fills the state and
 * runs one frame; the destructor undoes this. Touches are only injected, so they need frames to
 * follow, while the lookups walk the live display tree from its root.
 */
#include "support/harness.h"

#include "escenas.h"
#include "core/escritorio.h"
#include "core/scale.h"
#include "core/startup.h"
#include "core/xml.h"
#include "platform/storage/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace fs = std::filesystem;

namespace testing_support {

namespace {
// TMPDIR as the test process found it; each harness points it at its own folder and puts it back.
const std::optional<std::string>& tmpdir_original()
{
    // Read once, on the first call, so that call has to come before any harness changes TMPDIR;
    // later harnesses get the same remembered value.
    static const std::optional<std::string> original =
        std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
    return original;
}

// Parents come before their children and children in their stored order, so the front of `out` is
// the first match in drawing order.
void walk(const platform::DisplayObject& o, const std::function<bool(const platform::DisplayObject&)>& match,
          std::vector<const platform::DisplayObject*>& out)
{
    if (match(o))
        out.push_back(&o);
    if (auto* g = dynamic_cast<const platform::Group*>(&o))
        for (const auto& c : g->children())
            walk(*c, match, out);
}
} // namespace

bool shown(const platform::DisplayObject& object)
{
    return object.shown_on_screen();
}

Harness::Harness(HarnessOptions options)
{
    // Called only to fix the remembered value before the setenv below.
    tmpdir_original();
    // mkdtemp overwrites the six X's in place, so it needs a writable string that ends in them.
    std::string pattern = (fs::temp_directory_path() / "tarvexa-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "mkdtemp failed";
    root_ = pattern;
    documents_ = root_ / "documents";
    fs::create_directories(documents_);
    // Keep the developer's own secrets and folders out of the run.
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("TMPDIR", root_.c_str(), 1);
    unsetenv("TARVEXA_TWITTER_KEY");
    unsetenv("TARVEXA_TWITTER_SECRET");
    if (options.installed_before)
        fs::copy_file(fs::path(TARVEXA_RESOURCE_DIR) / "settings.xml", documents_ / "settings.xml");

    platform::AppOptions o;
    o.headless = true;
    o.width = options.width;
    o.height = options.height;
    o.seed = options.seed;
    o.seed_given = true;
    o.device = options.device;
    o.data_dir = documents_;
    o.resources = TARVEXA_RESOURCE_DIR;
    app_ = std::make_unique<platform::App>(o);
    if (!app_->init())
        ADD_FAILURE() << "the platform did not start";
    state_ = std::make_unique<core::GameState>();
    escenas_ = std::make_unique<tarvexa::Escenas>(*app_, *state_);
    if (options.run_startup) {
        core::arrancar(*app_, *state_);
    } else {
        // The state start-up would make, without entering a scene.
        core::XmlParser parser;
        core::cargarsettings(*state_, app_->folders(), parser);
        core::cargarpreferencias(*state_, app_->folders());
        if (auto catalogue = parser.loadFile("pantallas.xml", app_->folders()))
            state_->infopantallas = *catalogue;
        state_->anchopantalla = options.width;
        state_->altopantalla = options.height;
        state_->ratiopantalla = core::calcularratiopantalla(options.width, options.height);
        // Picked by position in settings.xml, not by name: moving elements in that file changes
        // what is read here and for `pospausa`.
        state_->dificultad = core::anumero(state_->settings.child_at(1)->child_at(3)->text());
        state_->sonido = 1;
        state_->vibracion = 1;
        state_->pospausa = state_->settings.child_at(4)->child_at(3)->text();
        state_->idioma = "english";
    }
    app_->step(); // the start event and the first frame
}

Harness::~Harness()
{
    // The app goes first, while the scenes and the state still exist. Left to the members' order
    // it would go last.
    app_.reset();
    escenas_.reset();
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
    if (tmpdir_original())
        setenv("TMPDIR", tmpdir_original()->c_str(), 1);
    else
        unsetenv("TMPDIR");
}

fs::path Harness::temporary() const
{
    return app_->folders().root(platform::Folder::Temporary);
}

// The small slack absorbs rounding in the summed frame times. At 60 fps, 50 ms is three frames;
// were their sum a hair under 50, a fourth would run without it. A time between frames rounds up,
// so 60 ms takes four, and 0 still takes one.
void Harness::run_ms(double ms)
{
    const double end = app_->clock().now_ms() + ms - 1e-6;
    do {
        app_->step();
    } while (app_->clock().now_ms() < end);
}

void Harness::frames(int n)
{
    for (int i = 0; i < n; ++i)
        app_->step();
}

double Harness::now_ms() const
{
    return app_->clock().now_ms();
}

void Harness::go_to(const std::string& scene, platform::Transition transition)
{
    app_->scenes().go_to(scene, transition);
}

std::string Harness::current_scene() const
{
    return app_->scenes().current_name();
}

void Harness::down(double x, double y, int finger)
{
    app_->inject_touch(platform::TouchPhase::Began, finger, x, y);
}

void Harness::move(double x, double y, int finger)
{
    app_->inject_touch(platform::TouchPhase::Moved, finger, x, y);
}

void Harness::up(double x, double y, int finger)
{
    app_->inject_touch(platform::TouchPhase::Ended, finger, x, y);
}

// The step between the two phases puts the press and the release in different frames; the last one
// lets the game react before the caller looks.
void Harness::tap(double x, double y, int finger)
{
    down(x, y, finger);
    app_->step();
    up(x, y, finger);
    app_->step();
}

// Hidden matches are skipped here, unlike in `find`. The tap goes by coordinates to the middle of
// the bounds (x from 100 to 500 gives 300), so an object drawn over that point may receive it
// instead.
bool Harness::tap_object(const std::function<bool(const platform::DisplayObject&)>& match)
{
    auto all = find([&](const platform::DisplayObject& o) { return match(o) && o.shown_on_screen(); });
    if (all.empty())
        return false;
    const auto b = all.front()->content_bounds();
    tap((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    return true;
}

bool Harness::tap_button(const std::string& id)
{
    return tap_object([&](const platform::DisplayObject& o) {
        auto* b = dynamic_cast<const platform::Button*>(&o);
        return b && b->id == id;
    });
}

// Hidden objects are included. The pointers do not own anything: one may dangle once a later frame
// removes its object, so look it up again after stepping.
std::vector<const platform::DisplayObject*> Harness::find(
    const std::function<bool(const platform::DisplayObject&)>& match) const
{
    std::vector<const platform::DisplayObject*> out;
    walk(app_->stage().root(), match, out);
    return out;
}

// A button counts by its normal picture only. The result may be hidden, so a test that cares about
// visibility also asks `shown`.
const platform::DisplayObject* Harness::find_image(const std::string& file) const
{
    auto all = find([&](const platform::DisplayObject& o) {
        if (auto* i = dynamic_cast<const platform::Image*>(&o))
            return i->file() == file;
        if (auto* b = dynamic_cast<const platform::Button*>(&o))
            return b->normal_file == file;
        return false;
    });
    return all.empty() ? nullptr : all.front();
}

const platform::Button* Harness::find_button(const std::string& id) const
{
    auto all = find([&](const platform::DisplayObject& o) {
        auto* b = dynamic_cast<const platform::Button*>(&o);
        return b && b->id == id;
    });
    // The cast holds because the predicate lets only Buttons through.
    return all.empty() ? nullptr : static_cast<const platform::Button*>(all.front());
}

// Compares the whole text exactly; a part of it or another case does not match.
const platform::Text* Harness::find_text(const std::string& text) const
{
    auto all = find([&](const platform::DisplayObject& o) {
        auto* t = dynamic_cast<const platform::Text*>(&o);
        return t && t->text() == text;
    });
    return all.empty() ? nullptr : static_cast<const platform::Text*>(all.front());
}

// A document that cannot be read gives the same "" as an empty one; `document_exists` tells a
// missing file apart.
std::string Harness::read_document(const std::string& name) const
{
    return platform::read_file(documents_ / name).value_or("");
}

bool Harness::document_exists(const std::string& name) const
{
    return fs::exists(documents_ / name);
}

void Harness::write_document(const std::string& name, const std::string& bytes) const
{
    platform::write_file(documents_ / name, bytes);
}

} // namespace testing_support
