/*
 * Implements the tree of drawable objects: linking nodes, turning positions into screen
 * coordinates and answering touches. A parent owns its children through shared_ptr while each
 * child holds a plain pointer back, so both sides must be kept in step, and changes to the tree
 * raise a version shared by all objects. Screen positions are worked out on demand by walking up
 * the parents, not stored. The create functions fill in an object first and join it to its parent
 * last. Listeners and button handlers may remove the very object they run on, so it is held alive
 * around them.
 */
#include "platform/display/display.h"

#include "platform/display/stage.h"

#include <algorithm>
#include <cmath>

namespace platform {

DisplayObject::~DisplayObject() = default;

void DisplayObject::mark_removed()
{
    removed_ = true;
    if (auto* group = display_cast<Group>(this))
        for (auto& child : group->children_)
            child->mark_removed();
}

void DisplayObject::remove_self()
{
    if (!parent_) {
        mark_removed();
        return;
    }
    // Looked up while the parent pointer is still set, since detach() clears it.
    Stage* stage = Stage::of(*this);
    auto self = shared_from_this(); // the caller may be running inside this object's own callback
    // Drops the list's reference; without self above, this could free the object in the middle of
    // the call.
    parent_->detach(this);
    mark_removed();
    if (stage)
        stage->defer_release(std::move(self));
}

void DisplayObject::to_front()
{
    if (!parent_)
        return;
    // Taken before the list changes: the entry is erased first, and this reference is what goes
    // back in.
    auto self = shared_from_this();
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    list.push_back(self);
    tree_changed();
}

void DisplayObject::to_back()
{
    if (!parent_)
        return;
    auto self = shared_from_this();
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    list.insert(list.begin(), self);
    tree_changed();
}

Affine DisplayObject::local_transform() const
{
    // translate(x, y) * rotate(rotation) * scale(xscale, yscale), multiplied out (the same values to the
    // bit); most objects are not turned and need no sine or cosine.
    if (rotation == 0)
        return {xscale, 0, 0, yscale, x, y};
    const Affine r = Affine::rotate_degrees(rotation);
    return {r.a * xscale, r.b * xscale, r.c * yscale, r.d * yscale, x, y};
}

Affine DisplayObject::screen_transform() const
{
    Affine m = local_transform();
    // Each parent goes on the left, so a point passes through the object's own transform first and
    // the root's last. A child at x 10 in a group at x 100 with xscale 2 lands at 100 + 2 * 10 =
    // 120.
    for (const Group* p = parent_; p; p = p->parent_)
        m = p->local_transform() * m;
    return m;
}

Point DisplayObject::screen_to_local(Point screen) const
{
    return screen_transform().inverse().apply(screen);
}

Bounds DisplayObject::content_bounds() const
{
    const Bounds local = local_bounds();
    if (local.empty())
        return Bounds::none();
    const Affine m = screen_transform();
    // All four corners are needed, since rotation can make any of them the extreme one. A 10 x 10
    // square turned by 45 degrees gets a box about 14.1 wide, larger than the shape.
    const Point corners[] = {{local.x_min, local.y_min}, {local.x_max, local.y_min},
                             {local.x_min, local.y_max}, {local.x_max, local.y_max}};
    Point first = m.apply(corners[0]);
    Bounds b{first.x, first.y, first.x, first.y};
    for (const auto& c : corners)
        b.include(m.apply(c));
    return b;
}

bool DisplayObject::attached_to_stage() const
{
    const DisplayObject* o = this;
    while (o->parent_)
        o = o->parent_;
    const auto* root = display_cast<Group>(o);
    return root && root->is_stage_root();
}

bool DisplayObject::shown_on_screen() const
{
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->visible || o->alpha <= 0)
            return false;
    return attached_to_stage();
}

bool DisplayObject::handle_touch(const TouchEvent& event)
{
    if (!touch_listener_)
        return false;
    // Keep the listener alive while it runs: it may replace itself or remove its object.
    auto listener = touch_listener_;
    auto keep = shared_from_this();
    return listener(event);
}

bool DisplayObject::handle_scroll(const ScrollInput& input)
{
    if (!scroll_listener_)
        return false;
    auto listener = scroll_listener_;
    auto keep = shared_from_this();
    return listener(input);
}

bool DisplayObject::hit_test(Point screen) const
{
    const Bounds local = local_bounds();
    if (local.empty())
        return false;
    // The point is brought into local space, not the box onto the screen, so a turned object is
    // hit on its own rectangle and not on the larger box of content_bounds().
    return local.contains(screen_to_local(screen));
}

// Puts local (0, 0) at the anchor. A 100 x 40 box spans -50..50 by -20..20 with anchors of 0.5,
// and 0..100 by 0..40 with anchors of 0.
Bounds DisplayObject::anchored_box(double width, double height) const
{
    return {-anchor_x * width, -anchor_y * height, (1 - anchor_x) * width, (1 - anchor_y) * height};
}

// ---- Group

namespace {
// With a null parent the object joins no tree, and the returned pointer is what keeps it alive.
template <typename T>
std::shared_ptr<T> attach(std::shared_ptr<T> object, Group* parent)
{
    if (parent)
        parent->insert(object);
    return object;
}
} // namespace

GroupPtr Group::create(Group* parent)
{
    return attach(GroupPtr(new Group()), parent);
}

// Hidden children count as well, as neither visible nor alpha is looked at. Each child's corners
// go through its own local transform, so the result is in this group's coordinates and leaves out
// the group's own position.
Bounds Group::local_bounds() const
{
    Bounds b = Bounds::none();
    bool any = false;
    for (const auto& child : children_) {
        if (child->look_only)
            continue;
        const Bounds cb = child->local_bounds();
        if (cb.empty())
            continue;
        const Affine m = child->local_transform();
        const Point corners[] = {{cb.x_min, cb.y_min}, {cb.x_max, cb.y_min}, {cb.x_min, cb.y_max}, {cb.x_max, cb.y_max}};
        for (const auto& c : corners) {
            const Point p = m.apply(c);
            if (!any) {
                b = {p.x, p.y, p.x, p.y};
                any = true;
            } else {
                b.include(p);
            }
        }
    }
    // What the clip cuts away does not count towards the size: children spanning 0..500 under a
    // clip with x 0 and width 300 give 0..300.
    if (any && clip_) {
        b.x_min = std::max(b.x_min, clip_->x);
        b.y_min = std::max(b.y_min, clip_->y);
        b.x_max = std::min(b.x_max, clip_->x + clip_->width);
        b.y_max = std::min(b.y_max, clip_->y + clip_->height);
    }
    return b;
}

bool Group::intercept(const TouchEvent& event)
{
    if (!interceptor_)
        return false;
    auto interceptor = interceptor_;
    auto keep = shared_from_this();
    return interceptor(event);
}

void Group::insert(const DisplayPtr& child)
{
    insert_at(children_.size(), child);
}

// A child already in this group is taken out first, so index counts positions among the remaining
// ones. With children A, B, C, insert_at(2, A) gives B, C, A.
void Group::insert_at(std::size_t index, const DisplayPtr& child)
{
    if (!child || child.get() == this)
        return;
    if (child->parent_ == this) {
        auto pos = std::find(children_.begin(), children_.end(), child);
        if (pos != children_.end())
            children_.erase(pos);
    } else if (child->parent_) {
        child->parent_->detach(child.get());
    }
    // insert() passes the size from before the erase above, which is one too many for a child
    // already here; the clamp then puts it at the end.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->parent_ = this;
    tree_changed();
}

void Group::clear()
{
    // remove_self() detaches the child, which shortens the list by one and ends the loop; taking
    // the last one means no others have to shift.
    while (!children_.empty())
        children_.back()->remove_self();
}

std::optional<std::size_t> Group::index_of(const DisplayObject* child) const
{
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child)
            return i;
    return std::nullopt;
}

// Just unlinks. Marking as removed is left to remove_self(), because insert_at() also uses this to
// move a living child to another group.
void Group::detach(DisplayObject* child)
{
    auto pos = std::find_if(children_.begin(), children_.end(), [child](const DisplayPtr& p) { return p.get() == child; });
    if (pos != children_.end()) {
        (*pos)->parent_ = nullptr;
        children_.erase(pos);
        tree_changed();
    }
}

bool Group::inside_clip(Point screen) const
{
    if (!clip_)
        return true;
    const Point p = screen_to_local(screen);
    const auto& c = *clip_;
    return !(p.x < c.x || p.x > c.x + c.width || p.y < c.y || p.y > c.y + c.height);
}

bool Group::inside_clips(Point screen) const
{
    for (const Group* g = this; g; g = g->parent())
        if (!g->inside_clip(screen))
            return false;
    return true;
}

// ---- Leaves

std::shared_ptr<Image> Image::create(Group* parent, std::string file, double width, double height)
{
    auto image = std::shared_ptr<Image>(new Image());
    // Set without picture_changed(): the object is in no tree yet, and inserting it raises the
    // tree version.
    image->file_ = std::move(file);
    image->width = width;
    image->height = height;
    return attach(image, parent);
}

void Image::set_file(std::string file)
{
    if (file == file_)
        return;
    file_ = std::move(file);
    picture_changed();
}

std::shared_ptr<Rect> Rect::create(Group* parent, double width, double height, double corner_radius)
{
    auto rect = std::shared_ptr<Rect>(new Rect());
    rect->width = width;
    rect->height = height;
    rect->corner_radius = corner_radius;
    return attach(rect, parent);
}

std::shared_ptr<Line> Line::create(Group* parent, std::vector<Point> points, double width)
{
    auto line = std::shared_ptr<Line>(new Line());
    line->points = std::move(points);
    line->width = width;
    return attach(line, parent);
}

Bounds Line::local_bounds() const
{
    if (points.empty())
        return Bounds::none();
    Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const auto& p : points)
        b.include(p);
    // Half the stroke lies on either side of the points. A line from (0, 0) to (10, 0) with width
    // 4 gets a box from (-2, -2) to (12, 2).
    const double h = width / 2;
    return {b.x_min - h, b.y_min - h, b.x_max + h, b.y_max + h};
}

std::shared_ptr<Button> Button::create(Group* parent, std::string id, std::string normal_file, std::string pressed_file,
                                       double width, double height)
{
    auto button = std::shared_ptr<Button>(new Button());
    button->id = std::move(id);
    button->normal_file = std::move(normal_file);
    button->pressed_file = std::move(pressed_file);
    button->width = width;
    button->height = height;
    return attach(button, parent);
}

bool Button::hit_test(Point screen) const
{
    return enabled && DisplayObject::hit_test(screen);
}

bool Button::handle_touch(const TouchEvent& event)
{
    // A listener set on the button sees the event first; if it consumes it, the press state and
    // the handlers below are left untouched.
    if (has_touch_listener() && DisplayObject::handle_touch(event))
        return true;
    auto keep = shared_from_this();
    Stage* stage = Stage::of(*this);
    switch (event.phase) {
    case TouchPhase::Began:
        if (!enabled)
            return false;
        pressed_ = true;
        finger_ = event.id;
        if (stage)
            stage->set_focus(keep, event.id);
        if (on_press)
            on_press(*this);
        return true;
    case TouchPhase::Moved:
        if (event.id != finger_)
            return false;
        // Sliding off clears the pressed look and sliding back restores it, as finger_ is kept.
        // The base test is used so that a button disabled during the press still follows the
        // finger.
        pressed_ = DisplayObject::hit_test({event.x, event.y});
        return true;
    case TouchPhase::Ended: {
        if (event.id != finger_)
            return false;
        const bool inside = DisplayObject::hit_test({event.x, event.y});
        pressed_ = false;
        finger_ = -1;
        if (stage)
            stage->clear_focus(event.id);
        // The outcome rests on where the finger lifts, not on pressed_. removed() is checked
        // because the touch listener above may have removed the button.
        if (inside && enabled && !removed() && on_release)
            on_release(*this);
        else if (!inside && !removed() && on_cancel)
            on_cancel(*this);
        return true;
    }
    case TouchPhase::Cancelled:
        if (event.id != finger_)
            return false;
        pressed_ = false;
        finger_ = -1;
        if (stage)
            stage->clear_focus(event.id);
        if (!removed() && on_cancel)
            on_cancel(*this);
        return true;
    }
    return false;
}

std::shared_ptr<Sprite> Sprite::create(Group* parent, std::vector<std::string> frames, double width, double height)
{
    auto sprite = std::shared_ptr<Sprite>(new Sprite());
    sprite->frames_ = std::move(frames);
    sprite->width = width;
    sprite->height = height;
    return attach(sprite, parent);
}

void Sprite::show(std::size_t frame)
{
    if (frame == frame_)
        return;
    frame_ = frame;
    picture_changed();
}

void Sprite::set_frame(std::size_t frame)
{
    show(frames_.empty() ? 0 : std::min(frame, frames_.size() - 1));
    playing_ = false;
}

void Sprite::play(std::size_t first, std::size_t last, double frame_ms, bool repeat)
{
    if (frames_.empty())
        return;
    first_ = std::min(first, frames_.size() - 1);
    last_ = std::min(last, frames_.size() - 1);
    show(first_);
    // The floor of 1 ms lets the loop in advance() use up elapsed_; with 0 a repeating sprite
    // would loop there forever.
    frame_ms_ = std::max(frame_ms, 1.0);
    elapsed_ = 0;
    repeat_ = repeat;
    playing_ = true;
}

// Takes as many steps as the time covers but shows just the final frame, so the picture version
// grows by at most one. With 100 ms frames, 250 ms from the start moves two frames on and leaves
// 50 ms for the next call.
void Sprite::advance(double dt_ms)
{
    if (!playing_)
        return;
    elapsed_ += dt_ms;
    std::size_t frame = frame_;
    while (playing_ && elapsed_ >= frame_ms_) {
        elapsed_ -= frame_ms_;
        // Reached when the last frame's time has run out, so that frame too is held for its full
        // time.
        if (frame == last_) {
            if (repeat_)
                frame = first_;
            else
                playing_ = false;
        } else {
            // Plays backwards when first_ is above last_: from 5 to 2 it steps 5, 4, 3, 2. Adding
            // -1 to the unsigned index wraps round to one less.
            frame += first_ <= last_ ? 1 : -1;
        }
    }
    show(frame);
}

const std::string& Sprite::current_file() const
{
    // A reference is returned, so a sprite without frames needs a string that outlives the call.
    // frame_ needs no check here: play() and set_frame() clamp it, and advance() stays between
    // first_ and last_.
    static const std::string none;
    return frames_.empty() ? none : frames_[frame_];
}

} // namespace platform

// ---- Text (measured through the platform's fonts)

#include "platform/text/fonts.h"

namespace platform {

std::shared_ptr<Text> Text::create(Group* parent, std::string text, std::string font, double size)
{
    auto t = std::shared_ptr<Text>(new Text());
    t->text_ = std::move(text);
    t->font = std::move(font);
    t->size = size;
    if (parent)
        parent->insert(t);
    return t;
}

void Text::set_text(std::string value)
{
    text_ = std::move(value);
}

// Measured on each call and not stored, so a new text, font, size or wrap_width counts at once.
double Text::width() const
{
    return fonts::measure(font, size, text_, wrap_width).width;
}

double Text::height() const
{
    return fonts::measure(font, size, text_, wrap_width).height;
}

Bounds Text::local_bounds() const
{
    const auto s = fonts::measure(font, size, text_, wrap_width);
    return anchored_box(s.width, s.height);
}

} // namespace platform
