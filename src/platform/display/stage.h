#pragma once

#include "platform/display/display.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The root of the display list: the scenes' layer and, above it, an overlay layer (alerts, stand-ins).
// It routes touches front to back, keeps per-finger focus and holds removed objects until the frame ends.
class Stage {
public:
    Stage(double content_width, double content_height);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    double width() const { return width_; }
    double height() const { return height_; }

    Group& root() { return *root_; }
    const GroupPtr& root_ptr() const { return root_; }
    // Layer of scene views (a child of root).
    const GroupPtr& scenes() const { return scenes_; }
    // Layer drawn above every scene (a child of root).
    const GroupPtr& overlay() const { return overlay_; }

    // Dispatches a touch: to the object that has focus for that finger, otherwise front to back to every
    // object under the point that listens, until one consumes it. While `input_blocked`, touches are dropped.
    void dispatch_touch(TouchEvent event);
    // Offers a wheel turn to the scroll listeners under the point, front to back, until one consumes it.
    bool dispatch_scroll(Point at, const ScrollInput& input);
    // Offers scroll keys to the shown scroll listeners, front-most first, until one consumes them.
    bool dispatch_scroll_keys(const ScrollInput& input);
    // Sends every finger's focus object a Cancelled event and forgets the fingers.
    void cancel_all_touches();
    void set_focus(const DisplayPtr& object, int finger);
    void clear_focus(int finger);
    DisplayObject* focus(int finger) const;
    void set_input_blocked(bool blocked) { input_blocked_ = blocked; }
    // While set, touches reach only the objects inside `scope`, whatever its own opacity (a scene fading in).
    void set_input_scope(GroupPtr scope) { input_scope_ = std::move(scope); }
    bool input_blocked() const { return input_blocked_; }

    // Keeps an object alive until end_frame(); used by remove_self().
    void defer_release(DisplayPtr object);
    // Advances sprite animations.
    void advance(double dt_ms);
    // Frees what was removed during the frame.
    void end_frame();

    // The stage an object is attached to (nullptr when detached).
    static Stage* of(const DisplayObject& object);

    // The whole display tree as JSON (kind, image, text, id, bounds, visible, alpha, children).
    // With `looks` off, what every look shows alike: neither the objects drawn for one look only nor the
    // pictures' outlines (the display digest replays compare).
    std::string dump_json(bool looks = true) const;

private:
    static std::map<const DisplayObject*, Stage*>& stage_of_root();
    // Lets the groups above `target` intercept the event; true when one took the finger.
    bool offer_to_interceptors(const DisplayPtr& target, const TouchEvent& event, bool had_focus);

    double width_, height_;
    GroupPtr root_, scenes_, overlay_;
    std::map<int, std::weak_ptr<DisplayObject>> focus_;
    std::map<int, TouchEvent> fingers_; // start of each finger down
    std::vector<DisplayPtr> graveyard_;
    std::vector<Sprite*> sprites_; // every sprite under the root, as of sprites_version_
    std::uint64_t sprites_version_ = ~std::uint64_t{0};
    bool input_blocked_ = false;
    GroupPtr input_scope_;
};

} // namespace platform
