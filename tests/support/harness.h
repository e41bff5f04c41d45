#pragma once

// A headless game for scene tests: a fresh documents folder, the generated resources, the virtual
// clock, the scenes registered as the game registers them, touches injected by coordinates, and the
// display tree and written files to read back.

#include "escenas.h"
#include "core/game_state.h"
#include "platform/app/app.h"
#include "platform/display/display.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct HarnessOptions {
    int width = 960;
    int height = 640;
    std::uint64_t seed = 1;
    platform::DeviceKind device = platform::DeviceKind::Desktop;
    // Runs the game's start-up (settings, catalogue, first scene). Without it the state is filled from the
    // shipped files with language "english" and no scene is entered.
    bool run_startup = false;
    // Written into the documents folder before start-up: settings.xml with recieninstalado false.
    bool installed_before = true;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();

    platform::App& app() { return *app_; }
    core::GameState& state() { return *state_; }
    // The result windows' module the scenes share.
    results::Modulo& results() { return escenas_->resultados(); }
    const std::filesystem::path& documents() const { return documents_; }
    std::filesystem::path temporary() const;

    // Runs frames until the frame clock has advanced by `ms` (at least one frame).
    void run_ms(double ms);
    void frames(int n);
    double now_ms() const;

    void go_to(const std::string& scene, platform::Transition transition = {});
    std::string current_scene() const;

    // A tap (down and up on the same frame pair) or a finger's phases, in content units.
    void tap(double x, double y, int finger = 1);
    void down(double x, double y, int finger = 1);
    void move(double x, double y, int finger = 1);
    void up(double x, double y, int finger = 1);
    // Taps the centre of the first object matching the predicate; false when none is shown.
    bool tap_object(const std::function<bool(const platform::DisplayObject&)>& match);
    bool tap_button(const std::string& id);

    // Every object in the tree (drawing order) matching the predicate.
    std::vector<const platform::DisplayObject*> find(const std::function<bool(const platform::DisplayObject&)>& match) const;
    const platform::DisplayObject* find_image(const std::string& file) const;
    const platform::Button* find_button(const std::string& id) const;
    const platform::Text* find_text(const std::string& text) const;

    std::string read_document(const std::string& name) const;
    bool document_exists(const std::string& name) const;
    void write_document(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path root_;
    std::filesystem::path documents_;
    std::unique_ptr<platform::App> app_;
    std::unique_ptr<core::GameState> state_;
    std::unique_ptr<tarvexa::Escenas> escenas_;
};

// True when the object and all its parents are visible with alpha above zero.
bool shown(const platform::DisplayObject& object);

} // namespace testing_support
