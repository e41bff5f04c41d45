#include "platform/app/app.h"

#include "platform/app/script.h"
#include "platform/drawing/renderer.h"
#include "platform/runtime/log.h"
#include "platform/runtime/options.h"
#include "platform/text/fonts.h"
#include "platform/runtime/signals.h"
#include "platform/app/x11_errors.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_syswm.h>
#endif

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include "platform/runtime/web_page.h"
#endif

namespace platform {

namespace {

constexpr Uint32 kSdlSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

// A headless app leaves SDL started for the next headless app of the process (a verifier plays thousands
// of rounds, each in an app of its own, and starting SDL's video, events and timer and stopping them again
// cost as much as a short round): the next one takes it over when it is still up on the dummy driver, with
// an empty event queue. SDL stops at the process's exit, or when a window app starts.
std::atomic<bool>& headless_sdl_left()
{
    static std::atomic<bool> left{false};
    return left;
}

bool take_over_headless_sdl()
{
    if (!headless_sdl_left().exchange(false))
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (SDL_WasInit(kSdlSubsystems) != kSdlSubsystems || driver == nullptr || std::string_view(driver) != "dummy")
        return false;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return true;
}

void leave_headless_sdl()
{
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // SDL_Quit would have cleared the hints; the audio driver's is this app's own (a headless app is silent)
    // and must not choose the driver of audio opened after it (in the browser build the dummy driver needs
    // a thread it cannot have).
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    static const bool quit_at_exit = [] { return std::atexit(SDL_Quit) == 0; }();
    (void)quit_at_exit;
    headless_sdl_left() = true;
}

const char* platform_usage =
    "usage: tarvexa [--headless] [--size WxH] [--fullscreen] [--data-dir DIR] [--resources DIR] [--seed N]\n"
    "               [--device ios|android] [--frames N] [--script FILE] [--renderer software|accelerated]\n"
    "               [--frame-log FILE] [--version] [--help]";

// One line per option of the platform, in the layout of the game's own option lines.
const char* platform_options =
    "  --headless           no window and no sound; a virtual clock of exactly 60 frames a second\n"
    "  --size WxH           the content area in pixels (default 960x640)\n"
    "  --fullscreen         fill the screen at the desktop's resolution\n"
    "  --data-dir DIR       the folder of scores and settings (default $XDG_DATA_HOME/tarvexa)\n"
    "  --resources DIR      the resource folder (default ../share/tarvexa beside the executable)\n"
    "  --seed N             seed of the random source: the same seed plays a headless run the same way\n"
    "  --device ios|android  behave as the game does on that phone\n"
    "  --frames N           stop after N frames\n"
    "  --script FILE        play the timed actions in FILE (touches, keys, screenshots, quit)\n"
    "  --renderer software|accelerated  draw a window in software or on the GPU (default: the GPU if there is one)\n"
    "  --frame-log FILE     write one line per frame: its update, render and present times in ms\n"
    "  --version            print the version and stop\n"
    "  --help               print this help and stop";

// The help text: the platform's synopsis, the game's synopsis lines (those of its usage that begin with
// spaces and '['), the platform's option lines, then the rest of the game's usage (its options and notes).
std::string help_text(const std::string& game_usage)
{
    std::string synopsis = platform_usage, rest;
    bool in_synopsis = true;
    std::size_t at = 0;
    while (at < game_usage.size()) {
        std::size_t end = game_usage.find('\n', at);
        if (end == std::string::npos)
            end = game_usage.size();
        const std::string line = game_usage.substr(at, end - at);
        const auto first = line.find_first_not_of(' ');
        in_synopsis = in_synopsis && first != 0 && first != std::string::npos && line[first] == '[';
        if (in_synopsis)
            synopsis += "\n" + line;
        else
            rest += (rest.empty() ? "" : "\n") + line;
        at = end + 1;
    }
    return synopsis + "\n" + platform_options + (rest.empty() ? "" : "\n" + rest);
}

bool parse_size(const std::string& text, int& w, int& h)
{
    const auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    const char* b = text.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
    return r1.ec == std::errc{} && r1.ptr == b + x && r2.ec == std::errc{} && r2.ptr == b + text.size() && w >= 64 &&
           h >= 64 && w <= 16384 && h <= 16384;
}

template <typename T>
bool parse_whole(const std::string& text, T& value)
{
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc{} && r.ptr == text.data() + text.size();
}

std::optional<Key> key_of(SDL_Keycode code)
{
    switch (code) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
    case SDLK_F11: return Key::F11;
    case SDLK_SPACE: return Key::Space;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return Key::Shift;
    default: {
        // A further key, which a player may have bound to an action.
        const auto key = key_of_name(SDL_GetKeyName(code));
        return key && *key > Key::Other ? key : std::nullopt;
    }
    }
}

MouseButton button_of(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    default: return MouseButton::Other;
    }
}

PadButton pad_button_of(Uint8 button)
{
    return button < static_cast<Uint8>(PadButton::Other) ? static_cast<PadButton>(button) : PadButton::Other;
}

// The software renderer unless the GPU is asked for, or (by default) the machine has a GPU render node:
// without one, OpenGL runs on llvmpipe, slower than SDL's own software renderer and with a thread per core.
bool use_software_renderer(RendererChoice choice)
{
    if (choice != RendererChoice::Auto)
        return choice == RendererChoice::Software;
#ifdef __EMSCRIPTEN__
    return false; // the browser draws through WebGL
#endif
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return false;
    return true;
}

double ms_since(std::uint64_t counter)
{
    return (SDL_GetPerformanceCounter() - counter) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace

ParseResult parse_command_line(const std::vector<std::string>& args, const std::string& version_text,
                               const std::string& game_usage)
{
    ParseResult result;
    AppOptions o;
    const std::string usage = help_text(game_usage);
    auto usage_error = [&](const std::string& why) {
        result.options.reset();
        result.exit_code = kExitUsage;
        result.message = "tarvexa: " + why + "\n" + usage;
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            result.message = usage;
            return result;
        } else if (a == "--version") {
            result.message = version_text;
            return result;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--size") {
            if (!value(v) || !parse_size(v, o.width, o.height))
                return usage_error("--size needs WxH (for example 960x640)");
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty())
                return usage_error("--data-dir needs a folder");
            o.data_dir = v;
        } else if (a == "--resources") {
            if (!value(v) || v.empty())
                return usage_error("--resources needs a folder");
            o.resources = v;
        } else if (a == "--seed") {
            if (!value(v) || !parse_whole(v, o.seed))
                return usage_error("--seed needs a whole number");
            o.seed_given = true;
        } else if (a == "--device") {
            if (!value(v) || (v != "ios" && v != "android"))
                return usage_error("--device needs ios or android");
            o.device = v == "ios" ? DeviceKind::Ios : DeviceKind::Android;
        } else if (a == "--frames") {
            const auto frames = value(v) ? whole_option(v, 0, std::numeric_limits<long long>::max()) : std::nullopt;
            if (!frames)
                return usage_error("--frames needs a whole number");
            o.frames = *frames;
        } else if (a == "--renderer") {
            if (!value(v) || (v != "software" && v != "accelerated"))
                return usage_error("--renderer needs software or accelerated");
            o.renderer = v == "software" ? RendererChoice::Software : RendererChoice::Accelerated;
        } else if (a == "--frame-log") {
            if (!value(v) || v.empty())
                return usage_error("--frame-log needs a file");
            o.frame_log = v;
        } else if (a == "--script") {
            if (!value(v) || v.empty())
                return usage_error("--script needs a file");
            o.script = v;
        } else {
            o.rest.push_back(a);
        }
    }
    result.options = std::move(o);
    return result;
}

App::App(AppOptions options)
    : options_(std::move(options)), clock_(options_.headless), captures_(std::make_unique<JpegWriter>())
{
    random_.reseed(options_.seed_given ? options_.seed : static_cast<std::uint64_t>(SDL_GetPerformanceCounter()));
}

App::~App()
{
    if (scenes_)
        scenes_->shutdown();
    focus_ring_.reset();
    script_.reset();
    synthetic_.reset(); // its virtual controllers go before SDL does
    close_pads();
    scheduler_.reset();
    leaderboard_.reset();
    services_.reset();
    stage_.reset();
    captures_.reset(); // the pictures being written are finished while their encoder is still loaded
    if (!private_temporary_.empty()) {
        const char* keep = std::getenv("TARVEXA_KEEP_TEMPORARY");
        std::error_code ec;
        if (keep == nullptr || std::string_view(keep) != "1")
            std::filesystem::remove_all(private_temporary_, ec);
    }
    renderer_.reset();
    audio_.reset();
    fonts::shutdown();
    if (sdl_started_) {
        // A window another program destroyed is gone already: SDL's own destroying of it meets X's error,
        // which is taken here, before SDL closes the display with its first handler back in place.
        void* display = nullptr;
#ifndef __EMSCRIPTEN__
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window_ && x11_window_lost() && SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
            display = info.info.x11.display;
#endif
        if (window_)
            SDL_DestroyWindow(window_);
        if (display != nullptr)
            settle_x11_errors(display);
        if (pads_started_)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (options_.headless && !window_)
            leave_headless_sdl();
        else
            SDL_Quit();
    }
}

bool App::init()
{
    namespace fs = std::filesystem;
    init_counter_ = SDL_GetPerformanceCounter();
    if (!options_.headless)
        Audio::load_mixer_ahead();
    // Touch and mouse stay apart: no mouse events made from fingers, no fingers made from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (options_.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    // SDL would turn the signals into a quit event that only a window's event loop reads; ours reach every
    // mode, and from the start (main installs them first), as a signal during start-up is kept for the
    // first frame.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (options_.handle_signals)
        install_signal_handling();
    if (!options_.headless || !take_over_headless_sdl()) {
        if (headless_sdl_left().exchange(false))
            SDL_Quit(); // what a headless app left, for a window's drivers
        if (SDL_Init(kSdlSubsystems) != 0) {
            log_line(std::string("Cannot start SDL: ") + SDL_GetError());
            return false;
        }
    }
    sdl_started_ = true;
    if (!options_.headless)
        start_pads();

    fs::path resources = options_.resources;
    if (resources.empty()) {
        fs::path executable_folder;
        if (char* base = SDL_GetBasePath()) {
            executable_folder = base;
            SDL_free(base);
        }
        resources = Folders::default_resources(executable_folder);
    }
    std::error_code ec;
    if (!fs::is_directory(resources, ec)) {
        log_line("Resource folder not found: " + resources.string());
        exit_code_ = kExitUsage;
        return false;
    }
    // Pictures go to a folder of this run's own: two runs at once never overwrite each other's.
    if (options_.temporary_dir.empty()) {
        private_temporary_ = Folders::make_private_temporary();
        if (private_temporary_.empty())
            return false;
    }
    folders_ = std::make_unique<Folders>(fs::weakly_canonical(resources, ec),
                                         options_.data_dir.empty() ? Folders::default_documents() : options_.data_dir,
                                         options_.temporary_dir.empty() ? private_temporary_ : options_.temporary_dir);
    if (!folders_->ensure_writable_folders()) {
        // A --data-dir that names a file, or a place where no folder can be made, is bad input.
        if (!options_.data_dir.empty() && !fs::is_directory(options_.data_dir, ec)) {
            log_line("--data-dir " + options_.data_dir.string() + " is not a folder and cannot be made one");
            exit_code_ = kExitUsage;
        }
        return false;
    }

    stage_ = std::make_unique<Stage>(options_.width, options_.height);
    scenes_ = std::make_unique<SceneManager>(*stage_);
    scheduler_ = std::make_unique<Scheduler>();
    focus_ring_ = std::make_unique<FocusRing>(stage_->overlay(), options_.width, options_.height);
    audio_ = std::make_unique<Audio>(options_.headless);
    services_ = std::make_unique<SystemServices>(options_.device, options_.headless, stage_->overlay(), options_.width,
                                                 options_.height);
    services_->on_vibrate([this] { rumble_pads(); });
    leaderboard_ = std::make_unique<LeaderboardService>(
        make_desktop_leaderboard(folders_->root(Folder::Documents) / "leaderboards.sqlite", options_.player),
        stage_->overlay(), options_.width, options_.height);

    if (!options_.headless) {
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
        int w = options_.width, h = options_.height;
        if (options_.fullscreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Tarvexa", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
            log_line(std::string("Cannot open a window: ") + SDL_GetError());
            return false;
        }
        // Smaller than this, the menus' lettering and the HUD can no longer be read.
        SDL_SetWindowMinimumSize(window_, kMinimumWindowWidth, kMinimumWindowHeight);
        if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::string_view(driver) == "x11")
            watch_x11_errors();
        renderer_ = std::make_unique<Renderer>(window_, options_.width, options_.height,
                                               [this](const std::string& n) { return resource_path(n); },
                                               use_software_renderer(options_.renderer));
        if (!renderer_->ok())
            return false;
    }
    if (!options_.frame_log.empty()) {
        frame_log_ = std::make_unique<std::ofstream>(options_.frame_log, std::ios::trunc);
        if (*frame_log_) {
            *frame_log_ << "# frame update_ms render_ms present_ms scene\n";
        } else {
            log_line("Cannot write the frame log " + options_.frame_log.string() + ": it is not kept");
            frame_log_.reset();
        }
    }

    if (!options_.script.empty()) {
        std::string error;
        auto text = read_file(options_.script, &error);
        script_ = std::make_unique<ScriptPlayer>();
        if (!text) {
            log_line("Cannot read the script " + options_.script.string() + ": " + error);
            exit_code_ = kExitUsage;
            return false;
        }
        if (!script_->load(*text, &error)) {
            log_line(error);
            exit_code_ = kExitUsage;
            return false;
        }
    }
    last_counter_ = SDL_GetPerformanceCounter();
    return true;
}

Renderer& App::offscreen_renderer()
{
    if (!renderer_)
        renderer_ = std::make_unique<Renderer>(nullptr, options_.width, options_.height,
                                               [this](const std::string& n) { return resource_path(n); });
    return *renderer_;
}

std::optional<std::filesystem::path> App::resource_path(const std::string& name) const
{
    return folders_ ? folders_->resolve(Folder::Resource, name) : std::nullopt;
}

void App::fire(LifecycleEvent event)
{
    if (lifecycle_)
        lifecycle_(event);
}

void App::suspend()
{
    if (suspended_)
        return;
    suspended_ = true;
    clock_.set_suspended(true);
    audio_->pause(0);
    audio_->music().set_suspended(true);
    fire(LifecycleEvent::Suspend);
}

void App::resume()
{
    if (!suspended_)
        return;
    suspended_ = false;
    clock_.set_suspended(false);
    audio_->resume(0);
    audio_->music().set_suspended(false);
    fire(LifecycleEvent::Resume);
}

void App::request_quit(int exit_code)
{
    quit_ = true;
    exit_code_ = exit_code;
}

void App::inject_touch(TouchPhase phase, int finger, double x, double y)
{
    deliver(TouchInput{phase, finger, x, y});
}

void App::inject_key(Key key)
{
    deliver(KeyInput{key, true});
    deliver(KeyInput{key, false});
}

void App::inject_wheel(Point at, double notches)
{
    deliver(WheelInput{at.x, at.y, notches});
}

void App::lose_focus()
{
    deliver(FocusLostInput{});
}

int App::add_input_observer(std::function<void(const InputEvent&, bool)> observer)
{
    input_observers_.emplace_back(next_observer_, std::move(observer));
    return next_observer_++;
}

void App::remove_input_observer(int id)
{
    std::erase_if(input_observers_, [id](const auto& o) { return o.first == id; });
}

void App::deliver(const InputEvent& event)
{
    const auto observers = input_observers_; // an observer may add or remove observers
    for (const auto& [id, observer] : observers)
        observer(event, in_frame_);
    if (input_filter_ && input_filter_(event))
        return;
    dispatch(event);
}

GroupPtr App::focus_scene() const
{
    if (scenes_->transitioning())
        return nullptr;
    Scene* scene = scenes_->current();
    return scene ? scene->view_ptr() : nullptr;
}

void App::dispatch(const InputEvent& event)
{
    const std::vector<ActionInput> actions = controls_.translate(event);
    const auto* mouse = std::get_if<MouseButtonInput>(&event);
    if (std::holds_alternative<TouchInput>(event) || std::holds_alternative<PointerInput>(event) ||
        std::holds_alternative<WheelInput>(event) || (mouse && mouse->down))
        focus_ring_->hide(); // a finger or the mouse is back in use
    // A drag begun with the left button belongs to the stage until the button comes up.
    const bool drag = mouse_finger_down_ && (std::holds_alternative<PointerInput>(event) ||
                                             (mouse && !mouse->down && mouse->button == MouseButton::Left));
    if (!drag && !actions.empty() && actions_handler_ && actions_handler_(actions))
        return;

    auto touch = [&](TouchPhase phase, int finger, Point at) {
        TouchEvent t;
        t.phase = phase;
        t.id = finger;
        t.x = at.x;
        t.y = at.y;
        t.time_ms = clock_.now_ms();
        stage_->dispatch_touch(t);
    };
    if (const auto* t = std::get_if<TouchInput>(&event)) {
        touch(t->phase, t->finger, t->at());
    } else if (const auto* p = std::get_if<PointerInput>(&event)) {
        if (mouse_finger_down_)
            touch(TouchPhase::Moved, mouse_finger, p->at());
    } else if (mouse) {
        if (mouse->button == MouseButton::Left && mouse->down != mouse_finger_down_) {
            mouse_finger_down_ = mouse->down;
            touch(mouse->down ? TouchPhase::Began : TouchPhase::Ended, mouse_finger, mouse->at());
        }
    } else if (const auto* w = std::get_if<WheelInput>(&event)) {
        stage_->dispatch_scroll(w->at(), ScrollInput{w->notches, 0});
    }
    for (const ActionInput& action : actions)
        perform(action);
}

void App::back()
{
    if (services_->alert_open())
        return;
    if (Scene* scene = scenes_->current(); scene && !scenes_->transitioning())
        scene->on_back();
}

void App::perform(const ActionInput& action)
{
    if (!action.down)
        return;
    switch (action.action) {
    case Action::Fullscreen:
        toggle_fullscreen();
        return;
    case Action::FocusNext:
    case Action::FocusPrevious:
        focus_ring_->move(focus_scene(), action.action == Action::FocusNext ? FocusMove::Next : FocusMove::Previous);
        return;
    case Action::FocusLeft:
    case Action::FocusRight:
        focus_ring_->move(focus_scene(), action.action == Action::FocusLeft ? FocusMove::Left : FocusMove::Right);
        return;
    case Action::Press:
        if (!focus_ring_->press(focus_scene()))
            focus_ring_->move(focus_scene(), FocusMove::Next);
        return;
    case Action::FocusUp:
    case Action::FocusDown: {
        const bool up = action.action == Action::FocusUp;
        // With buttons on screen the keyboard's arrows move the focus; a list without any scrolls.
        if (action.device != Device::Keyboard || !focus_ring_->candidates(focus_scene()).empty()) {
            focus_ring_->move(focus_scene(), up ? FocusMove::Up : FocusMove::Down);
            return;
        }
        ScrollInput input;
        input.lines = up ? 1 : -1;
        stage_->dispatch_scroll_keys(input);
        return;
    }
    case Action::PageUp:
    case Action::PageDown: {
        // The page keys scroll the front-most scroll view, as a drag would.
        ScrollInput input;
        input.pages = action.action == Action::PageUp ? 1 : -1;
        stage_->dispatch_scroll_keys(input);
        return;
    }
    case Action::Back:
        back();
        return;
    default:
        return;
    }
}

void App::start_pads()
{
    if (pads_started_ || !sdl_started_)
        return;
    pads_started_ = true;
    // Without controllers the game is still whole: touch, mouse and keys remain.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log_line(std::string("No game controllers: ") + SDL_GetError());
}

void App::open_pad(int device_index)
{
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (!pad) {
        log_line(std::string("Cannot open the game controller: ") + SDL_GetError());
        return;
    }
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (controllers_.count(id)) {
        SDL_GameControllerClose(pad); // already open: SDL counts the second open
        return;
    }
    controllers_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    log_line(std::string("Mando conectado: ") + (name ? name : "?"));
    deliver(PadPlugInput{id, true});
}

SyntheticInput& App::synthetic()
{
    if (!synthetic_)
        synthetic_ = std::make_unique<SyntheticInput>(*this);
    return *synthetic_;
}

void App::close_pads()
{
    for (auto& [id, pad] : controllers_)
        SDL_GameControllerClose(pad);
    controllers_.clear();
}

void App::rumble_pads()
{
    for (auto& [id, pad] : controllers_)
        SDL_GameControllerRumble(pad, 0x6000, 0xa000, 120);
}

void App::set_cursor_hidden(bool hidden)
{
    if (hidden == cursor_hidden_)
        return;
    cursor_hidden_ = hidden;
    if (window_)
        SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

void App::toggle_fullscreen()
{
    if (!window_)
        return;
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

Point App::window_to_content(double wx, double wy) const
{
    if (!window_)
        return {wx, wy}; // headless: the window is the content
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return platform::window_to_content({wx, wy}, ww, wh, content_width(), content_height());
}

std::optional<Point> App::pointer_in_window() const
{
    if (!window_ || SDL_GetMouseFocus() != window_)
        return std::nullopt;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const Point c = window_to_content(x, y);
    if (c.x < 0 || c.y < 0 || c.x > content_width() || c.y > content_height())
        return std::nullopt;
    return c;
}

Point App::content_to_window(Point c) const
{
    if (!window_)
        return c;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww <= 0 || wh <= 0)
        return c;
    const double s = std::min(ww / content_width(), wh / content_height());
    return {c.x * s + (ww - content_width() * s) / 2, c.y * s + (wh - content_height() * s) / 2};
}

void App::pump_events()
{
    // Headless, no device sends anything: the queue holds only what the game pushed itself, read without
    // SDL's pump (its video driver, sensors and sentinel event; a few per cent of a verification's frames)
    // unless controllers are started, whose virtual pads' changes the pump turns into events.
    const bool pump = !options_.headless || pads_started_;
    SDL_Event e;
    while (pump ? SDL_PollEvent(&e) != 0 : SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (e.type) {
        case SDL_QUIT:
            request_quit(0);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            suspend();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            resume();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                suspend();
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                resume();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                has_focus_ = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                has_focus_ = false;
                lose_focus(); // the game may pause on focus loss
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The further keys reach the game only when bound (or while a player picks one), so that a
            // round records no key that means nothing to it.
            if (!e.key.repeat)
                if (auto key = key_of(e.key.keysym.sym);
                    key && (*key < Key::Other || controls_.binds(*key) || controls_.picking()))
                    deliver(KeyInput{*key, e.type == SDL_KEYDOWN});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // Some window systems send their own mouse copy of a touch whatever the hints say; the finger
            // events already carry that touch, so the copy would press twice.
            if ((e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which) == SDL_TOUCH_MOUSEID)
                break;
            if (e.type == SDL_MOUSEMOTION) {
                const Point at = window_to_content(e.motion.x, e.motion.y);
                deliver(PointerInput{at.x, at.y});
            } else {
                const Point at = window_to_content(e.button.x, e.button.y);
                deliver(MouseButtonInput{button_of(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, at.x, at.y});
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            const double notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            if (notches != 0)
                inject_wheel(window_to_content(mx, my), notches);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            int ww = static_cast<int>(content_width()), wh = static_cast<int>(content_height());
            if (window_)
                SDL_GetWindowSize(window_, &ww, &wh);
            const Point p = window_to_content(e.tfinger.x * ww, e.tfinger.y * wh);
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            // Finger ids from SDL are large; fold them into small positive ones, apart from the mouse's.
            inject_touch(phase, 1 + static_cast<int>(e.tfinger.fingerId % 1000000), p.x, p.y);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            open_pad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
                log_line("Mando desconectado");
                deliver(PadPlugInput{e.cdevice.which, false});
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (!controllers_.count(e.cbutton.which))
                break;
            deliver(PadButtonInput{e.cbutton.which, pad_button_of(e.cbutton.button),
                                   e.type == SDL_CONTROLLERBUTTONDOWN});
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (!controllers_.count(e.caxis.which) || e.caxis.axis >= pad_axis_count)
                break;
            deliver(PadAxisInput{e.caxis.which, static_cast<PadAxis>(e.caxis.axis),
                                 std::clamp(e.caxis.value / 32767.0, -1.0, 1.0)});
            break;
        default:
            break;
        }
    }
}

void App::step()
{
    const std::uint64_t counter = SDL_GetPerformanceCounter();
    const double real_ms = (counter - last_counter_) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    last_counter_ = counter;
    if (!started_) {
        started_ = true;
        fire(LifecycleEvent::Start);
    }
    clock_.tick(real_ms);
    pump_events();
    for (const auto& event : std::exchange(next_input_, {}))
        deliver(event);
    for (const auto& fn : std::exchange(next_work_, {}))
        fn();
    if (script_)
        script_->run_due(*this, clock_.uptime_ms());
    if (frame_input_)
        frame_input_();
    const double now = clock_.now_ms(), dt = clock_.frame_ms();
    if (!suspended_) {
        in_frame_ = true;
        audio_->advance(now);
        services_->advance(now);
        leaderboard_->advance(now);
        scheduler_->advance(now, dt);
        scenes_->advance(now, dt);
        stage_->advance(dt);
        focus_ring_->update(focus_scene());
        in_frame_ = false;
    }
    const bool scenes_freed = scenes_->end_frame();
    stage_->end_frame();
    // Pictures belong to the scenes that show them: when a scene goes, so do the ones nobody else shows.
    if (scenes_freed && renderer_)
        renderer_->release_unreferenced(stage_->root());
    // A scene built during the frame has its pictures decoded while its transition begins. Headless
    // frames are not drawn: there a capture decodes what it draws, when it draws it.
    if (window_ && scenes_->builds() != preloaded_builds_) {
        preloaded_builds_ = scenes_->builds();
        renderer_->preload(stage_->root()); // the scene's view, and what it puts in the layers beside it
    }
    if (capture_scale_ && clock_.frames() > capture_asked_) {
        renderer_->prepare_capture(*capture_scale_);
        capture_scale_.reset();
    }
    // Headless frames wait here for the pictures captured during them; windows never wait for a worker.
    captures_->deliver(!window_);
    const double update_ms = ms_since(counter);
    double render_ms = 0, present_ms = 0;
    if (window_ && !suspended_) {
        const std::uint64_t drawn = SDL_GetPerformanceCounter();
        renderer_->render_frame(stage_->root());
        render_ms = ms_since(drawn);
        const std::uint64_t shown = SDL_GetPerformanceCounter();
        renderer_->present();
        present_ms = ms_since(shown);
        if (!first_shown_) {
            // How long a window takes to show something, from the start of init (what comes before it is
            // the process loading its libraries).
            first_shown_ = true;
            char line[80];
            std::snprintf(line, sizeof line, "First frame shown %.1f ms after start-up began", ms_since(init_counter_));
            log_line(line);
        }
    }
    if (frame_log_)
        log_frame(update_ms, render_ms, present_ms);
}

void App::log_frame(double update_ms, double render_ms, double present_ms)
{
    char line[96];
    std::snprintf(line, sizeof line, "%llu %.3f %.3f %.3f ", static_cast<unsigned long long>(clock_.frames()), update_ms,
                  render_ms, present_ms);
    const Scene* scene = scenes_->current();
    *frame_log_ << line << (scene ? scene->name() : std::string("-")) << '\n';
}

#ifdef __EMSCRIPTEN__
namespace {

// True while the page is still downloading a resource package the game asked for.
bool resource_package_pending()
{
    return EM_ASM_INT({ return Module['tarvexaPackagesPending'] ? Module['tarvexaPackagesPending']() : 0; }) != 0;
}

} // namespace

void App::need_resources(const std::string& folder)
{
    std::error_code error;
    const auto base = options_.resources.empty() ? std::filesystem::path("/resources") : options_.resources;
    if (folder.empty() || std::filesystem::exists(base / folder, error))
        return;
    log_line("Cargando recursos: " + folder);
    EM_ASM({ if (Module['tarvexaLoadPackage']) Module['tarvexaLoadPackage'](UTF8ToString($0)); }, folder.c_str());
}

int App::run()
{
    if (exit_code_ != 0)
        return exit_code_;
    // The browser owns the loop: one frame per animation frame. Frames wait while a resource package the
    // game needs is still downloading. The call does not return; the app and the game stay alive in main's frame.
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto& app = *static_cast<App*>(self);
            if (app.quit_) {
                app.fire(LifecycleEvent::Exit);
                emscripten_cancel_main_loop();
                return;
            }
            if (resource_package_pending())
                return;
            app.step();
            static bool first_frame = true;
            if (std::exchange(first_frame, false))
                first_frame_drawn();
            const auto& o = app.options_;
            if ((o.frames >= 0 && static_cast<long long>(app.clock_.frames()) >= o.frames) ||
                (app.script_ && app.script_->finished() && o.frames < 0 && !app.keep_running_after_script_))
                app.quit_ = true;
        },
        this, 0, 1);
    return exit_code_;
}
#else
void App::need_resources(const std::string&) {}

int App::run()
{
    if (exit_code_ != 0)
        return exit_code_;
    while (!quit_) {
        if (const int signal = options_.handle_signals ? ending_signal() : 0; signal != 0) {
            log_line("Signal " + std::to_string(signal) + ": ending the game");
            request_quit(kExitOk);
            break;
        }
        if (window_ && x11_window_lost()) {
            log_line("The window is gone: ending the game");
            request_quit(kExitOk);
            break;
        }
        step();
        if (options_.frames >= 0 && static_cast<long long>(clock_.frames()) >= options_.frames)
            break;
        if (script_ && script_->finished() && options_.frames < 0 && !keep_running_after_script_)
            break;
        if (window_) {
            // Keep to 60 frames per second when the renderer does not wait for the display.
            const double spent = (SDL_GetPerformanceCounter() - last_counter_) * 1000.0 /
                                 static_cast<double>(SDL_GetPerformanceFrequency());
            const double budget = suspended_ ? 50.0 : FrameClock::frame_ms_virtual;
            if (spent < budget - 1)
                SDL_Delay(static_cast<Uint32>(budget - spent));
        }
    }
    fire(LifecycleEvent::Exit);
    return exit_code_;
}
#endif

void App::preload_pictures(const Group& group)
{
    offscreen_renderer().preload(group);
}

void App::prepare_capture(const Group& group, double scale)
{
    preload_pictures(group);
    capture_scale_ = scale;
    capture_asked_ = clock_.frames();
}

bool App::capture_jpeg(const Group& group, JpegCapture capture, std::function<void(bool)> written)
{
    const std::uint64_t start = SDL_GetPerformanceCounter();
    SDL_Surface* pixels = offscreen_renderer().render_to_surface(group, capture.scale, false);
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f", ms_since(start));
    log_line("Captura de " + capture.file.string() + ": " + ms + " ms");
    captures_->write(pixels, std::move(capture), std::move(written));
    return pixels != nullptr;
}

bool App::screenshot_png(const std::filesystem::path& file)
{
    const bool ok = offscreen_renderer().save_png(stage_->root(), file);
    if (ok)
        log_line("Captura: " + file.string());
    return ok;
}

bool App::dump_json(const std::filesystem::path& file)
{
    const bool ok = write_file(file, stage_->dump_json());
    if (!ok)
        log_line("Cannot write " + file.string());
    return ok;
}

std::size_t App::texture_memory() const
{
    return renderer_ ? renderer_->texture_memory() : 0;
}

} // namespace platform
