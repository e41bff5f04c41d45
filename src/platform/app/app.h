#pragma once

#include "platform/app/synthetic_input.h"
#include "platform/input/actions.h"
#include "platform/audio/audio.h"
#include "platform/display/scene.h"
#include "platform/display/stage.h"
#include "platform/drawing/picture.h"
#include "platform/input/focus.h"
#include "platform/input/input.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/random.h"
#include "platform/services/leaderboard.h"
#include "platform/services/services.h"
#include "platform/storage/files.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct _SDL_GameController;

namespace platform {

// How a window is drawn: SDL's software renderer on the window's own surface (no OpenGL context), or the
// GPU through SDL's accelerated renderer. Auto takes the GPU only where the machine has a render device.
enum class RendererChoice { Auto, Software, Accelerated };

struct AppOptions {
    bool headless = false;
    int width = 960;  // content area, content units
    int height = 640;
    bool fullscreen = false;
    std::filesystem::path data_dir;  // empty: the XDG default
    // The folder for this run's pictures, owned by whoever gives it (it stays when the app ends); empty: a
    // private one made at start and removed at the end.
    std::filesystem::path temporary_dir;
    std::filesystem::path resources; // empty: Folders::default_resources() of the executable's folder
    std::uint64_t seed = 0;
    bool seed_given = false;
    DeviceKind device = DeviceKind::Desktop;
    long long frames = -1; // stop after this many frames; -1 runs until quit
    std::filesystem::path script;
    std::string player; // the leaderboard alias (--player NAME); empty: the login name
    RendererChoice renderer = RendererChoice::Auto; // windowed only: headless always draws in software
    std::filesystem::path frame_log; // one line per frame: update, render and present times (ms)
    // SIGTERM and SIGINT end the run between two frames. Off for an app run inside another program (a
    // replay verified in a server), whose own handlers stay in place.
    bool handle_signals = true;
    std::vector<std::string> rest; // arguments the platform does not know, for the game to read
};

struct ParseResult {
    std::optional<AppOptions> options; // empty: stop with exit_code after printing message
    int exit_code = 0;
    std::string message;
};

// Reads the platform's options; unknown ones go to AppOptions::rest. --help and --version stop with 0.
ParseResult parse_command_line(const std::vector<std::string>& args, const std::string& version_text,
                               const std::string& game_usage = "");

enum class LifecycleEvent { Start, Suspend, Resume, Exit };

class Renderer;
class ScriptPlayer;

// The application: window (or headless offscreen), the frame loop at 60 frames per second, and every
// platform facility the game uses. One thread; everything happens inside step().
class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens SDL, the window or the offscreen target, audio and the folders. False (with a log line) when
    // the platform cannot start.
    bool init();
    // Runs frames until quit, the frame limit or the end of the script; returns the exit code.
    int run();
    // One frame: input, clock, listeners, timers, tweens, physics, scenes, clean-up, drawing.
    void step();
    void request_quit(int exit_code = 0);
    bool quitting() const { return quit_; }
    int exit_code() const { return exit_code_; }

    const AppOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }
    double content_width() const { return options_.width; }
    double content_height() const { return options_.height; }

    Stage& stage() { return *stage_; }
    SceneManager& scenes() { return *scenes_; }
    Audio& audio() { return *audio_; }
    SystemServices& services() { return *services_; }
    // Game Center / Google Play Games; on the desktop the boards live in leaderboards.sqlite.
    LeaderboardService& leaderboard() { return *leaderboard_; }
    Random& random() { return random_; }
    const Folders& folders() const { return *folders_; }
    FrameClock& clock() { return clock_; }
    // Platform-level timers and tweens (not owned by any scene).
    Scheduler& scheduler() { return *scheduler_; }

    // The game's reaction to start, suspend, resume and exit.
    void on_lifecycle(std::function<void(LifecycleEvent)> handler) { lifecycle_ = std::move(handler); }
    // Every input event that passes deliver()'s filter is turned into actions (controls()), which reach the
    // game's handler first; returning true keeps them from the platform's own handling: touches go to the
    // stage; the left mouse button is finger `mouse_finger`; Back is the current scene's back action; focus
    // moves and Press move and press the focus ring; the keyboard's up and down and the page keys scroll
    // when nothing can be focused.
    void on_actions(std::function<bool(const std::vector<ActionInput>&)> handler)
    {
        actions_handler_ = std::move(handler);
    }
    // Hooks run each frame before the scenes' timers (e.g. the physics world's step).
    TaskHandle on_frame(std::function<void(double frame_ms)> fn) { return scheduler_->on_frame(std::move(fn)); }

    // Simulated lifecycle and input, as the script and tests use them.
    void suspend();
    void resume();
    void inject_touch(TouchPhase phase, int finger, double x, double y);
    // A key pressed (and released at once).
    void inject_key(Key key);
    // A mouse wheel turn at a point: notches, positive away from the player (content moves down).
    void inject_wheel(Point at, double notches);
    // The window loses the keyboard focus.
    void lose_focus();
    // A content point in window units (where SDL reports the mouse).
    Point content_to_window(Point content) const;
    // Where the mouse is, in content units, while it is over the game's picture in the window; none headless,
    // outside the window or over a letterbox bar.
    std::optional<Point> pointer_in_window() const;
    // Whether a demo or a replay on screen filters the input.
    bool input_filtered() const { return static_cast<bool>(input_filter_); }
    // Handles the events SDL has queued (the script pushes its input through here too).
    void pump_events();

    // The one way input reaches the game, whoever made it: the window (touches, keys, the wheel, the mouse,
    // controllers and focus loss), the script, a built-in player or a replay. The observers see it first,
    // then the filter, then the game (on_actions) and the platform.
    void deliver(const InputEvent& event);
    // Delivers the event with the next frame's input, after the window's events and before the frame's
    // work, as if the window had sent it: for input the game makes up during a frame on the window's
    // behalf (where the mouse already is), which a replay must hand over at the same place in its frame.
    void deliver_with_next_input(const InputEvent& event) { next_input_.push_back(event); }
    // Runs `fn` at the same place of the next frame, with its input: for work an answer from outside (the
    // network) starts, such as entering a level, which must begin where a replay begins it.
    void run_with_next_input(std::function<void()> fn) { next_work_.push_back(std::move(fn)); }
    // Observers see every event delivered, in the order they were added; `in_frame` is true for events
    // made during the frame's work (by a per-frame hook) rather than with the frame's input.
    int add_input_observer(std::function<void(const InputEvent&, bool in_frame)> observer);
    void remove_input_observer(int id);
    // Returning true keeps an event from the game (a demo or a replay on screen that any input ends).
    void set_input_filter(std::function<bool(const InputEvent&)> filter) { input_filter_ = std::move(filter); }
    // Runs every frame where input is taken, after the window's events and the script, before the frame's work.
    void on_frame_input(std::function<void()> fn) { frame_input_ = std::move(fn); }
    bool in_frame_work() const { return in_frame_; }

    // Has the pictures shown under `group` decoded on worker threads ahead of their drawing. A window
    // does so by itself for every scene built; headless frames are not drawn, so there it is worth it
    // only for what a capture will draw.
    void preload_pictures(const Group& group);
    // Gets ready to capture `group` (at content resolution times `scale`) within moments: the pictures it
    // shows decoded on worker threads and, during the next frame, what the capture draws into, so that
    // neither lands on the capture's frame (nor on this one).
    void prepare_capture(const Group& group, double scale = 1.0);
    // Draws `group` alone at content resolution (times `capture.scale`) now, logging how long the drawing
    // took, and writes it (and its scaled copy) on a worker thread. `written` runs after a frame's work,
    // before its drawing, once the files are in place (false when one could not be written, logged):
    // headless in the frame that captured (or the next one, when captured between frames), so that a run
    // stays deterministic; in a window in the first frame after the worker is done. False when nothing
    // could be drawn (`written` then still runs, with false).
    bool capture_jpeg(const Group& group, JpegCapture capture, std::function<void(bool written)> written = {});
    // Draws the whole frame into a PNG file at content resolution.
    bool screenshot_png(const std::filesystem::path& file);
    bool dump_json(const std::filesystem::path& file);

    // Asks for a sub-folder of the resources (a language's pictures) before it is drawn from. Where the
    // resources are downloaded on demand (a browser), the frames wait until it has arrived; elsewhere
    // everything is already there and this does nothing.
    void need_resources(const std::string& folder);
    // Resolves an image name for drawing (resource folder; sub-folders allowed).
    std::optional<std::filesystem::path> resource_path(const std::string& name) const;
    // Bytes of decoded pictures held by the renderer.
    std::size_t texture_memory() const;

    // The finger id the left mouse button is given when the game leaves it to the platform.
    static constexpr int mouse_finger = 0;
    // The smallest window, in window units, that a player can shrink it to.
    static constexpr int kMinimumWindowWidth = 480, kMinimumWindowHeight = 320;
    // Mouse, key and controller input made as the devices would send it (scripts, the built-in player).
    SyntheticInput& synthetic();
    // The game controllers plugged in, as the events dispatched so far tell.
    const PadState& pads() const { return controls_.pads(); }
    // The mapping of devices to actions: the binding table and the devices' state.
    Controls& controls() { return controls_; }
    const Controls& controls() const { return controls_; }
    // The current scene's back action, unless an alert is open or scenes are changing (Escape's, B's).
    void back();
    // Rumbles every controller plugged in (the phone's vibration on a desktop).
    void rumble_pads();
    // Starts SDL's game controllers (once): at start-up with a window; in a headless run, whose input is
    // made up, when a virtual controller is first plugged in, as reading SDL's table of controller
    // mappings is about a millisecond of the start.
    void start_pads();
    // The keyboard and controller focus over the current scene.
    FocusRing& focus_ring() { return *focus_ring_; }
    // The system cursor over the window; hidden where the game draws its own (a sight).
    void set_cursor_hidden(bool hidden);
    bool cursor_hidden() const { return cursor_hidden_; }
    // Whether the window has the keyboard focus (headless runs always have it).
    bool has_focus() const { return has_focus_; }
    // Without --frames, a run with a script normally ends with the script; this keeps it going.
    void keep_running_after_script(bool keep) { keep_running_after_script_ = keep; }

private:
    // After the observers and the filter: the game's handler, then the platform's own handling.
    void dispatch(const InputEvent& event);
    // The window's renderer, or (headless) the offscreen one, made on first use.
    Renderer& offscreen_renderer();
    Point window_to_content(double wx, double wy) const;
    // The platform's own part of an action: the focus ring, scrolling, fullscreen, the scene's back.
    void perform(const ActionInput& action);
    void open_pad(int device_index);
    void close_pads();
    GroupPtr focus_scene() const;
    void fire(LifecycleEvent event);
    void toggle_fullscreen();
    void log_frame(double update_ms, double render_ms, double present_ms);

    AppOptions options_;
    FrameClock clock_;
    Random random_;
    std::unique_ptr<Folders> folders_;
    std::unique_ptr<Stage> stage_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<SystemServices> services_;
    std::unique_ptr<LeaderboardService> leaderboard_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<JpegWriter> captures_; // the captured pictures still being written
    std::unique_ptr<ScriptPlayer> script_;
    std::function<void(LifecycleEvent)> lifecycle_;
    std::vector<std::pair<int, std::function<void(const InputEvent&, bool)>>> input_observers_;
    int next_observer_ = 1;
    std::function<bool(const InputEvent&)> input_filter_;
    std::function<void()> frame_input_;
    bool in_frame_ = false;
    std::vector<InputEvent> next_input_;
    std::vector<std::function<void()>> next_work_;
    std::function<bool(const std::vector<ActionInput>&)> actions_handler_;
    Controls controls_;
    std::map<int, ::_SDL_GameController*> controllers_; // by instance id
    std::unique_ptr<FocusRing> focus_ring_;
    std::unique_ptr<SyntheticInput> synthetic_;
    bool mouse_finger_down_ = false; // the left button went to the stage as a finger
    bool cursor_hidden_ = false;
    bool has_focus_ = true;
    ::SDL_Window* window_ = nullptr;
    bool keep_running_after_script_ = false;
    bool sdl_started_ = false;
    bool pads_started_ = false;
    bool quit_ = false;
    bool started_ = false;
    bool first_shown_ = false;
    std::uint64_t init_counter_ = 0;
    bool suspended_ = false;
    int exit_code_ = 0;
    std::uint64_t last_counter_ = 0;
    std::uint64_t preloaded_builds_ = 0; // the scenes built whose pictures were asked for (windowed)
    std::optional<double> capture_scale_; // a capture is coming: its target is made during the next frame
    std::uint64_t capture_asked_ = 0;     // the frame that asked for it
    std::unique_ptr<std::ofstream> frame_log_;
    // The run's own temporary folder, removed when the app goes (TARVEXA_KEEP_TEMPORARY=1 keeps it).
    std::filesystem::path private_temporary_;
};

} // namespace platform
