/*
 * Holds the root of a display tree and routes touches and scrolling into it. A touch goes first to
 * the object that has its finger's focus; without one, the objects under the point are tried front
 * to back until one takes it. Either way, the groups above the object may intercept the event
 * before it is delivered. focus_ and fingers_ are keyed by finger id and hold the focused object,
 * weakly, and the finger's starting event. Objects passed to defer_release() stay alive until
 * end_frame(), and dump_json() writes the tree out as text.
 */
#include "platform/display/stage.h"

#include "platform/runtime/log.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace platform {

namespace {

// Everything that can take a touch under the point, front to back. Nothing runs while the tree is walked
// (the tests only read it), so its lists are read in place; `out` holds the objects for the listeners,
// which may change the tree afterwards.
void collect_hits(const DisplayPtr& object, Point p, std::vector<DisplayPtr>& out)
{
    // Returning here skips the whole subtree, so a child of a hidden group gets no touch even if
    // its own hit_when_hidden is set.
    if (!object->visible && !object->hit_when_hidden)
        return;
    if (object->alpha <= 0 && !object->hit_when_hidden)
        return;
    if (auto* group = display_cast<Group>(object.get())) {
        // A point outside the clip rules out the group itself as well as its children.
        if (!group->inside_clip(p))
            return;
        const auto& children = group->children();
        // Later children lie in front, so they are visited first, and the group itself comes after
        // all of them.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            collect_hits(*it, p, out);
    }
    // A button takes touches even without a listener of its own.
    const bool listens = object->has_touch_listener() || display_cast<Button>(object.get());
    if (listens && object->hit_test(p))
        out.push_back(object);
}

// The length of the well-formed UTF-8 sequence at s[i] (no overlong forms, surrogates or values past
// U+10FFFF), or 0 when the byte there starts none.
std::size_t utf8_length(const std::string& s, std::size_t i)
{
    // Reading past the end gives 0, which is not a continuation byte, so a sequence cut off by the
    // end of the string is rejected without a separate length check.
    const auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned lead = at(i);
    const auto follows = [&](std::size_t k, unsigned low = 0x80, unsigned high = 0xBF) {
        return at(k) >= low && at(k) <= high;
    };
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The second byte decides the special cases: E0 80 80 would be an overlong U+0000, and ED
        // A0 80 would be the surrogate U+D800.
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 80 would begin an overlong form, and F4 90 would begin U+110000, just past the last
        // code point.
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2) && follows(i + 3) ? 4 : 0;
    }
    return 0;
}

// A JSON string; bytes that are not UTF-8 (a Latin-1 name from a file, say) become U+FFFD, so that the
// dump is always valid JSON.
void json_string(std::ostringstream& out, const std::string& s)
{
    out << '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // A bad byte is replaced alone and reading goes on at the next one: E9 followed by "t"
            // gives one U+FFFD and then the "t".
            const std::size_t length = utf8_length(s, i);
            if (length == 0) {
                out << "\\ufffd";
            } else {
                out.write(s.data() + i, static_cast<std::streamsize>(length));
                // The loop's own increment steps over the last byte of the sequence.
                i += length - 1;
            }
            continue;
        }
        switch (c) {
        case '"': out << "\\\""; break;
        case '\\': out << "\\\\"; break;
        case '\n': out << "\\n"; break;
        case '\t': out << "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                // Six characters and the terminator, so the 8-byte buffer is enough.
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out << buf;
            } else {
                out << c;
            }
        }
    }
    out << '"';
}

// Writes at most two decimals without trailing zeros: 12.50 becomes 12.5 and 3.00 becomes 3. JSON
// has no form for NaN or infinity, so those are written as 0.
void json_number(std::ostringstream& out, double v)
{
    if (!std::isfinite(v))
        v = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        const bool dot = s.back() == '.';
        s.pop_back();
        // Stops at the point so that zeros of the whole part survive: 100.00 becomes 100, not 1.
        if (dot)
            break;
    }
    // A small negative such as -0.001 rounds to -0.00 and is stripped to -0, which would differ
    // needlessly from 0 in a comparison of dumps.
    if (s == "-0")
        s = "0";
    out << s;
}

// Writes one object and, through recursion, its subtree. The keys come in a fixed order; outline
// and tag appear only when they are set. With looks false, outlines and look_only children are
// left out, the latter with everything below them.
void dump_object(std::ostringstream& out, const DisplayObject& object, bool looks)
{
    out << "{\"kind\":";
    json_string(out, object.kind());
    out << ",\"image\":";
    if (auto* image = display_cast<Image>(&object))
        json_string(out, image->file());
    else if (auto* button = display_cast<Button>(&object))
        json_string(out, button->current_file());
    else if (auto* sprite = display_cast<Sprite>(&object))
        json_string(out, sprite->current_file());
    else
        out << "null";
    out << ",\"text\":";
    if (auto* text = display_cast<Text>(&object))
        json_string(out, text->text());
    else
        out << "null";
    out << ",\"id\":";
    if (auto* button = display_cast<Button>(&object))
        json_string(out, button->id);
    else
        out << "null";
    // Only where there is one: the normal look's dumps stay as they were.
    const double outline = display_cast<Image>(&object)    ? display_cast<Image>(&object)->outline
                           : display_cast<Sprite>(&object) ? display_cast<Sprite>(&object)->outline
                                                           : 0;
    if (outline > 0 && looks) {
        out << ",\"outline\":";
        json_number(out, outline);
    }
    if (!object.tag.empty()) {
        out << ",\"tag\":";
        json_string(out, object.tag);
    }
    const Bounds b = object.content_bounds();
    out << ",\"bounds\":[";
    if (b.empty()) {
        out << "0,0,0,0";
    } else {
        json_number(out, b.x_min);
        out << ',';
        json_number(out, b.y_min);
        out << ',';
        json_number(out, b.x_max);
        out << ',';
        json_number(out, b.y_max);
    }
    out << "],\"visible\":" << (object.visible ? "true" : "false") << ",\"alpha\":";
    json_number(out, object.alpha);
    out << ",\"children\":[";
    if (auto* group = display_cast<Group>(&object)) {
        // Tracks what has been written rather than the child's index, because a skipped first
        // child would otherwise leave a leading comma.
        bool first = true;
        for (const auto& child : group->children()) {
            if (child->look_only && !looks)
                continue;
            if (!first)
                out << ',';
            first = false;
            dump_object(out, *child, looks);
        }
    }
    out << "]}";
}
} // namespace

Stage::Stage(double content_width, double content_height) : width_(content_width), height_(content_height)
{
    root_ = Group::create();
    root_->stage_root_ = true;
    root_->tag = "stage";
    scenes_ = Group::create(root_.get());
    scenes_->tag = "scenes";
    overlay_ = Group::create(root_.get());
    overlay_->tag = "overlay";
    // Lets of() find this stage from any object below the root.
    stage_of_root()[root_.get()] = this;
}

Stage::~Stage()
{
    // The entry must go with the stage, or of() could return a dangling pointer for a later object
    // at the same address.
    stage_of_root().erase(root_.get());
}

std::map<const DisplayObject*, Stage*>& Stage::stage_of_root()
{
    // Built on first use and shared by all stages.
    static std::map<const DisplayObject*, Stage*> stages;
    return stages;
}

// Climbs to the topmost ancestor and looks that up, so an object in a detached tree gives null.
Stage* Stage::of(const DisplayObject& object)
{
    const DisplayObject* o = &object;
    while (o->parent())
        o = o->parent();
    auto& map = stage_of_root();
    auto it = map.find(o);
    return it == map.end() ? nullptr : it->second;
}

void Stage::dispatch_touch(TouchEvent event)
{
    // Cancellations still pass while input is blocked, so a touch already under way can be ended.
    if (input_blocked_ && event.phase != TouchPhase::Cancelled)
        return;
    if (event.phase == TouchPhase::Began) {
        // The starting point is recorded here and copied into the finger's later events, so
        // handlers can measure how far it has moved. A finger with no recorded start keeps the
        // values its event came with.
        event.x_start = event.x;
        event.y_start = event.y;
        fingers_[event.id] = event;
    } else if (auto it = fingers_.find(event.id); it != fingers_.end()) {
        event.x_start = it->second.x_start;
        event.y_start = it->second.y_start;
    }
    const bool last = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled;

    if (auto it = focus_.find(event.id); it != focus_.end()) {
        if (auto target = it->second.lock(); target && !target->removed()) {
            event.target = target.get();
            // The return value of handle_touch() is ignored: a focused object gets all of its
            // finger's events, wherever the finger is, unless a group intercepts them.
            if (!offer_to_interceptors(target, event, true))
                target->handle_touch(event);
            if (last) {
                // Erased by id, not through the iterator, because the handlers just called may
                // have changed focus_.
                focus_.erase(event.id);
                fingers_.erase(event.id);
            }
            return;
        }
        // The focused object is gone, so the touch is treated as unfocused and goes on to the hit
        // test below.
        focus_.erase(it);
    }

    std::vector<DisplayPtr> hits;
    if (input_scope_) {
        // Only the scope's children are tried; the scope group itself and the rest of the tree get
        // nothing.
        const auto& children = input_scope_->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            collect_hits(*it, {event.x, event.y}, hits);
    } else {
        collect_hits(root_, {event.x, event.y}, hits);
    }
    for (const auto& target : hits) {
        // A handler or interceptor called earlier in this loop may have removed it.
        if (target->removed())
            continue;
        event.target = target.get();
        if (offer_to_interceptors(target, event, false) || target->handle_touch(event))
            break;
    }
    if (last)
        fingers_.erase(event.id);
}

// Asks the groups above the target, nearest first, and returns true as soon as one takes the
// event. That group then holds the finger's focus, so later events go straight to it, though the
// groups above it can still intercept them.
bool Stage::offer_to_interceptors(const DisplayPtr& target, const TouchEvent& event, bool had_focus)
{
    for (Group* group = target->parent(); group; group = group->parent()) {
        if (!group->has_interceptor() || !group->intercept(event))
            continue;
        // Cancel first: a button's cancel clears its finger's focus, which the group then takes.
        if (had_focus && !target->removed()) {
            // The old target sees its touch cancelled at the current point, so it does not stay
            // pressed while the group handles the rest.
            TouchEvent cancel = event;
            cancel.phase = TouchPhase::Cancelled;
            target->handle_touch(cancel);
        }
        const bool last = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled;
        // After the last event there is nothing more to follow, so no focus is set.
        if (!last && !group->removed())
            focus_[event.id] = group->shared_from_this();
        return true;
    }
    return false;
}

namespace {
// Scroll listeners under the point, front to back, inside every clip above them (read in place, as above).
void collect_scroll_hits(const DisplayPtr& object, Point p, std::vector<DisplayPtr>& out)
{
    // Unlike touches, scrolling makes no exception for hit_when_hidden.
    if (!object->visible || object->alpha <= 0)
        return;
    if (auto* group = display_cast<Group>(object.get())) {
        if (!group->inside_clip(p))
            return;
        const auto& children = group->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            collect_scroll_hits(*it, p, out);
    }
    if (object->has_scroll_listener() && object->hit_test(p))
        out.push_back(object);
}

// Every shown scroll listener, front-most first.
void collect_scroll_listeners(const DisplayPtr& object, std::vector<DisplayPtr>& out)
{
    // Key input has no position, so neither clips nor hit tests apply: a listener scrolled out of
    // its clip still counts.
    if (!object->visible || object->alpha <= 0)
        return;
    if (auto* group = display_cast<Group>(object.get())) {
        const auto& children = group->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            collect_scroll_listeners(*it, out);
    }
    if (object->has_scroll_listener())
        out.push_back(object);
}
} // namespace

bool Stage::dispatch_scroll(Point at, const ScrollInput& input)
{
    if (input_blocked_)
        return false;
    std::vector<DisplayPtr> hits;
    collect_scroll_hits(root_, at, hits);
    // A listener that returns false passes the scroll on to the next one behind it.
    for (const auto& target : hits)
        if (!target->removed() && target->handle_scroll(input))
            return true;
    return false;
}

bool Stage::dispatch_scroll_keys(const ScrollInput& input)
{
    if (input_blocked_)
        return false;
    std::vector<DisplayPtr> listeners;
    collect_scroll_listeners(root_, listeners);
    // The front-most listener that accepts the input gets it, and the others do not see it.
    for (const auto& target : listeners)
        if (!target->removed() && target->handle_scroll(input))
            return true;
    return false;
}

void Stage::cancel_all_touches()
{
    // Works on a copy because a handler may set or clear focus while it is being cancelled.
    auto focus = focus_;
    for (auto& [finger, weak] : focus) {
        if (auto target = weak.lock(); target && !target->removed()) {
            TouchEvent e;
            e.phase = TouchPhase::Cancelled;
            e.id = finger;
            if (auto it = fingers_.find(finger); it != fingers_.end()) {
                // fingers_ keeps only the starting event, so the cancel is reported there: a touch
                // that began at (10, 20) and moved to (80, 20) is cancelled at (10, 20).
                e.x = e.x_start = it->second.x_start;
                e.y = e.y_start = it->second.y_start;
            }
            e.target = target.get();
            target->handle_touch(e);
        }
    }
    // Comes after the handlers, so any focus they set meanwhile is dropped too.
    focus_.clear();
    fingers_.clear();
}

// A null object clears the finger's focus. The focus does not keep the object alive.
void Stage::set_focus(const DisplayPtr& object, int finger)
{
    if (object)
        focus_[finger] = object;
    else
        focus_.erase(finger);
}

void Stage::clear_focus(int finger)
{
    focus_.erase(finger);
}

// Gives null for a removed object even while its entry is still in the map.
DisplayObject* Stage::focus(int finger) const
{
    auto it = focus_.find(finger);
    if (it == focus_.end())
        return nullptr;
    auto target = it->second.lock();
    return target && !target->removed() ? target.get() : nullptr;
}

// Takes a share in the object, so it outlives the handlers still running on it this frame.
void Stage::defer_release(DisplayPtr object)
{
    graveyard_.push_back(std::move(object));
}

namespace {
void gather_sprites(DisplayObject& object, std::vector<Sprite*>& sprites)
{
    if (auto* sprite = display_cast<Sprite>(&object))
        sprites.push_back(sprite);
    else if (auto* group = display_cast<Group>(&object))
        for (const auto& child : group->children())
            gather_sprites(*child, sprites);
}
} // namespace

void Stage::advance(double dt_ms)
{
    // The sprites are gathered again only after the tree has changed: while it has not, each of them is
    // still held by its parent under the root.
    if (sprites_version_ != DisplayObject::tree_version()) {
        // The list holds raw pointers, so it must be rebuilt before use whenever the tree version
        // has moved.
        sprites_.clear();
        gather_sprites(*root_, sprites_);
        sprites_version_ = DisplayObject::tree_version();
    }
    for (Sprite* sprite : sprites_)
        sprite->advance(dt_ms);
}

void Stage::end_frame()
{
    // Releasing may run destructors that remove more objects: swap first.
    while (!graveyard_.empty()) {
        // Destroyed at the end of each pass; objects its destructors hand over land in graveyard_
        // and are taken by the next pass.
        std::vector<DisplayPtr> dead;
        dead.swap(graveyard_);
    }
}

std::string Stage::dump_json(bool looks) const
{
    std::ostringstream out;
    dump_object(out, *root_, looks);
    out << '\n';
    return out.str();
}

} // namespace platform
