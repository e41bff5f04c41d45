#pragma once

#include "platform/display/display.h"
#include "platform/display/scheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Stage;

enum class Effect { None, Fade, SlideLeft, SlideRight, CrossFade };

struct Transition {
    Effect effect = Effect::None;
    double time_ms = 0;
};

// A scene: builds its display objects under view() and owns them, with its timers, tweens and frame
// listeners (scheduler()), until it is destroyed. The notifications come in this order for a visit:
// create, show (once the transition has ended), hide (when another scene has replaced it), destroy.
class Scene {
public:
    virtual ~Scene() = default;

    virtual void create() {}
    virtual void show() {}
    virtual void hide() {}
    virtual void destroy() {}
    // Escape key / back button: the scene's back or pause action.
    virtual void on_back() {}
    // Whether touches reach the scene while its entry transition runs (it may still be transparent);
    // otherwise every touch is dropped until the transition ends.
    virtual bool input_while_entering() const { return false; }

    Group& view() { return *view_; }
    const GroupPtr& view_ptr() const { return view_; }
    Scheduler& scheduler() { return *scheduler_; }
    const std::string& name() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    GroupPtr view_;
    std::unique_ptr<Scheduler> scheduler_;
};

using SceneFactory = std::function<std::unique_ptr<Scene>()>;

// Scenes registered by name and entered with a transition. A scene is built when entered and kept until
// released; entering a name nobody registered shows a stand-in that names it.
class SceneManager {
public:
    explicit SceneManager(Stage& stage);
    ~SceneManager();

    void register_scene(const std::string& name, SceneFactory factory);
    bool is_registered(const std::string& name) const;

    // Enters a scene; when called during a transition, the request waits for its end (the last one wins).
    void go_to(const std::string& name, Transition transition = {});
    // A hold on entering scenes: asked with the name of each scene about to be entered. When it returns
    // true the entry waits, the input blocked, until resume_entry(); it must then call that once, later
    // (never from inside the hold). Requests that come meanwhile wait as they do during a transition.
    using EntryHold = std::function<bool(const std::string& name)>;
    void set_entry_hold(EntryHold hold) { hold_ = std::move(hold); }
    void resume_entry();
    bool entry_held() const { return held_.has_value(); }
    // Destroys every scene but the current one.
    void remove_others();
    void remove_scene(const std::string& name);

    const std::string& current_name() const { return current_; }
    const std::string& previous_name() const { return previous_; }
    Scene* current() const;
    Scene* find(const std::string& name) const;
    bool transitioning() const { return transition_active_; }
    // Grows whenever the current scene changes or a scene is built or released: what looks at the current
    // scene every frame looks again only when this moved.
    std::uint64_t version() const { return version_; }
    // Counts the scenes built so far (for work done once per new scene).
    std::uint64_t builds() const { return builds_; }

    // Advances transitions and every live scene's scheduler.
    void advance(double now_ms, double dt_ms);
    // Frees the scenes destroyed during the frame; true when there were any.
    bool end_frame();
    // Destroys every scene (at exit).
    void shutdown();

private:
    void start_transition(const std::string& name, Transition transition);
    void finish_transition();
    Scene& build(const std::string& name);
    void destroy_scene(const std::string& name);

    Stage& stage_;
    std::map<std::string, SceneFactory> factories_;
    std::map<std::string, std::unique_ptr<Scene>> scenes_;
    std::string current_, previous_, incoming_;
    std::uint64_t version_ = 0;
    std::uint64_t builds_ = 0;
    Transition transition_{};
    double transition_start_ = 0, now_ = 0;
    bool transition_active_ = false;
    std::optional<std::pair<std::string, Transition>> queued_;
    EntryHold hold_;
    std::optional<std::pair<std::string, Transition>> held_;
    bool resuming_ = false;
    std::vector<std::unique_ptr<Scene>> graveyard_;
};

} // namespace platform
