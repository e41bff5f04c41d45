/*
 * Builds scenes by name, moves between them with timed effects and frees them. A request goes
 * through go_to() to start_transition(), which builds the incoming scene or takes the one already
 * in the map; advance() then moves both views each frame until finish_transition() swaps the names
 * and calls hide() and show(). Scenes left behind stay built until they are removed. Destroyed
 * ones wait in a graveyard until end_frame(), which therefore has to follow advance() in each
 * frame.
 */
#include "platform/display/scene.h"

#include "platform/display/stage.h"
#include "platform/runtime/log.h"

#include <algorithm>

namespace platform {

namespace {
// Shown for a scene name nobody registered, so that navigation runs end to end.
class StandInScene : public Scene {
public:
    StandInScene(std::string missing, double width, double height)
        : missing_(std::move(missing)), width_(width), height_(height) {}

    void create() override
    {
        log_line("Escena no disponible: " + missing_);
        auto background = Rect::create(&view(), width_, height_);
        background->set_anchor(0, 0);
        background->fill = Color::rgb(40, 30, 24);
        auto label = Text::create(&view(), missing_, "Arial", 32);
        label->set_position(width_ / 2, height_ / 2);
        label->color = Color::rgb(240, 220, 180);
        label->tag = "standin";
    }

private:
    std::string missing_;
    double width_, height_;
};
} // namespace

SceneManager::SceneManager(Stage& stage) : stage_(stage) {}

SceneManager::~SceneManager()
{
    shutdown();
}

void SceneManager::register_scene(const std::string& name, SceneFactory factory)
{
    factories_[name] = std::move(factory);
}

bool SceneManager::is_registered(const std::string& name) const
{
    return factories_.count(name) > 0;
}

Scene* SceneManager::current() const
{
    return find(current_);
}

Scene* SceneManager::find(const std::string& name) const
{
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.get();
}

Scene& SceneManager::build(const std::string& name)
{
    if (auto* existing = find(name))
        return *existing;
    std::unique_ptr<Scene> scene;
    if (auto it = factories_.find(name); it != factories_.end())
        scene = it->second();
    if (!scene)
        scene = std::make_unique<StandInScene>(name, stage_.width(), stage_.height());
    scene->name_ = name;
    scene->view_ = Group::create(stage_.scenes().get());
    scene->view_->tag = "scene:" + name;
    scene->scheduler_ = std::make_unique<Scheduler>();
    scene->scheduler_->advance(now_, 0);
    Scene& ref = *scene;
    // Stored before create() runs, so that find() already knows the scene from inside it; ref is
    // needed because the pointer has moved into the map.
    scenes_[name] = std::move(scene);
    ++version_;
    ref.create();
    ++builds_;
    return ref;
}

void SceneManager::go_to(const std::string& name, Transition transition)
{
    if (transition_active_ || held_) {
        // There is one slot, and a later request replaces the earlier one. If C and then D are
        // asked for while B is coming in, D follows B and C is dropped.
        queued_ = std::make_pair(name, transition);
        return;
    }
    start_transition(name, transition);
}

void SceneManager::resume_entry()
{
    if (!held_)
        return;
    const auto held = *held_;
    held_.reset();
    // Lets start_transition() past hold_, which would otherwise be asked again and could hold the
    // same entry once more.
    resuming_ = true;
    start_transition(held.first, held.second);
    resuming_ = false;
    if (!transition_active_ && queued_) {
        auto next = *queued_;
        queued_.reset();
        go_to(next.first, next.second);
    }
}

void SceneManager::start_transition(const std::string& name, Transition transition)
{
    if (hold_ && !resuming_ && hold_(name)) {
        held_ = std::make_pair(name, transition);
        stage_.cancel_all_touches();
        stage_.set_input_blocked(true);
        return;
    }
    log_line("Entrando en escena: " + name);
    const bool same = name == current_ && find(name);
    if (same) {
        // Re-entering the scene on screen: rebuild it from scratch.
        destroy_scene(name);
        // The old instance is gone, so finish_transition() must find no outgoing scene to hide.
        current_.clear();
        ++version_;
    }
    Scene& incoming = build(name);
    incoming.view().to_front();
    incoming_ = name;
    transition_ = transition;
    transition_start_ = now_;
    transition_active_ = true;
    stage_.cancel_all_touches();
    if (incoming.input_while_entering())
        stage_.set_input_scope(incoming.view_ptr());
    else
        stage_.set_input_blocked(true);

    Scene* outgoing = current();
    const double w = stage_.width();
    // These start values equal what advance() computes for k = 0, so the first step brings no
    // jump; a change to an effect has to be made in both places.
    switch (transition.effect) {
    case Effect::Fade:
        incoming.view().alpha = 0;
        break;
    case Effect::CrossFade:
        incoming.view().alpha = 0;
        break;
    case Effect::SlideLeft:
        incoming.view().x = w;
        break;
    case Effect::SlideRight:
        incoming.view().x = -w;
        break;
    case Effect::None:
        break;
    }
    (void)outgoing;
    // Without an effect or a duration the switch is complete before this call returns, with hide()
    // and show() already run.
    if (transition.effect == Effect::None || transition.time_ms <= 0)
        finish_transition();
}

void SceneManager::finish_transition()
{
    // Cleared first, so that a go_to() made from hide() or show() is not queued behind the
    // transition that is just ending.
    transition_active_ = false;
    stage_.set_input_blocked(false);
    stage_.set_input_scope(nullptr);
    Scene* incoming = find(incoming_);
    Scene* outgoing = current_ != incoming_ ? current() : nullptr;
    // The scene stays built, so its view is put back in its normal place for a later return, when
    // build() hands out this same object.
    if (outgoing) {
        outgoing->view().visible = false;
        outgoing->view().x = 0;
        outgoing->view().alpha = 1;
    }
    previous_ = current_;
    current_ = incoming_;
    ++version_;
    if (incoming) {
        incoming->view().x = 0;
        incoming->view().alpha = 1;
        incoming->view().visible = true;
    }
    if (outgoing) {
        log_line("Saliendo de escena: " + outgoing->name());
        outgoing->hide();
    }
    // Both hooks run after the names have changed, so hide() and show() already see the new scene
    // as the current one.
    if (incoming)
        incoming->show();
    if (queued_) {
        auto next = *queued_;
        queued_.reset();
        start_transition(next.first, next.second);
    }
}

void SceneManager::remove_others()
{
    // Names are gathered first because destroy_scene() erases from scenes_, which would break a
    // loop running over it.
    std::vector<std::string> names;
    for (const auto& [name, scene] : scenes_)
        if (name != current_ && name != incoming_)
            names.push_back(name);
    for (const auto& name : names)
        destroy_scene(name);
}

void SceneManager::remove_scene(const std::string& name)
{
    if (name == current_ || name == incoming_)
        return;
    destroy_scene(name);
}

void SceneManager::destroy_scene(const std::string& name)
{
    auto it = scenes_.find(name);
    if (it == scenes_.end())
        return;
    // Taken out of the map before destroy() runs, so a nested call for the same name finds nothing
    // and returns. Timers are cancelled after destroy(), which also catches those it sets.
    std::unique_ptr<Scene> scene = std::move(it->second);
    scenes_.erase(it);
    ++version_;
    scene->destroy();
    scene->scheduler_->cancel_all();
    scene->view_->remove_self();
    // Freed at the end of the frame: its own callbacks may be what asked for this.
    graveyard_.push_back(std::move(scene));
}

void SceneManager::advance(double now_ms, double dt_ms)
{
    now_ = now_ms;
    if (transition_active_) {
        Scene* incoming = find(incoming_);
        Scene* outgoing = current_ != incoming_ ? current() : nullptr;
        // For a 400 ms fade, 100 ms in gives t = 0.25: the outgoing alpha is 0.5 and the incoming
        // one 0. At 300 ms, t = 0.75 and it is the other way round.
        const double t = transition_.time_ms > 0 ? (now_ - transition_start_) / transition_.time_ms : 1;
        const double k = std::clamp(t, 0.0, 1.0);
        const double w = stage_.width();
        switch (transition_.effect) {
        case Effect::Fade:
            // Out to black over the first half, in over the second.
            if (outgoing)
                outgoing->view().alpha = std::max(0.0, 1 - 2 * k);
            if (incoming)
                incoming->view().alpha = std::max(0.0, 2 * k - 1);
            break;
        case Effect::CrossFade:
            if (outgoing)
                outgoing->view().alpha = 1 - k;
            if (incoming)
                incoming->view().alpha = k;
            break;
        // Both views move as one strip, a stage width apart: with w = 800 and k = 0.25 the
        // outgoing one is at -200 and the incoming one at 600.
        case Effect::SlideLeft:
            if (outgoing)
                outgoing->view().x = -w * k;
            if (incoming)
                incoming->view().x = w * (1 - k);
            break;
        case Effect::SlideRight:
            if (outgoing)
                outgoing->view().x = w * k;
            if (incoming)
                incoming->view().x = -w * (1 - k);
            break;
        case Effect::None:
            break;
        }
        // The tolerance ends a transition whose quotient falls just short of 1 by rounding,
        // instead of keeping it for another frame.
        if (t >= 1.0 - 1e-9)
            finish_transition();
    }
    // Every live scene's timers run, so an outgoing scene finishes what it started during the transition.
    std::vector<Scene*> live;
    // Copied because timer callbacks may build or destroy scenes and so change the map. A scene
    // built during the loop gets its first step in the next frame.
    for (auto& [name, scene] : scenes_)
        live.push_back(scene.get());
    for (Scene* scene : live) {
        if (std::none_of(scenes_.begin(), scenes_.end(), [scene](const auto& kv) { return kv.second.get() == scene; }))
            continue; // destroyed by an earlier scene's callback this frame
        scene->scheduler_->advance(now_ms, dt_ms);
    }
}

bool SceneManager::end_frame()
{
    // Noted before the clear, so that the caller learns whether any scene was freed.
    const bool freed = !graveyard_.empty();
    graveyard_.clear();
    return freed;
}

void SceneManager::shutdown()
{
    std::vector<std::string> names;
    for (const auto& [name, scene] : scenes_)
        names.push_back(name);
    for (const auto& name : names)
        destroy_scene(name);
    // Frees the scenes at once, without waiting for end_frame(), so no scene's callback may be
    // running here.
    graveyard_.clear();
    current_.clear();
    incoming_.clear();
    ++version_;
}

} // namespace platform
