/*
 * Lets buttons and other touchable objects be chosen and pressed without a pointer, with a ring
 * drawn around the chosen one. Each move gathers the objects that can take the focus, from the
 * overlay first and from the scene only if the overlay has none, and sorts them into rows. The
 * choice is remembered weakly, scrolled into view if need be, and then the ring is placed. Whether
 * the ring is shown is kept apart from what is focused, so hiding it does not lose the place.
 * Updating makes the ring follow its target, or picks a new one when the target has gone.
 */
#include "platform/focus.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

constexpr double ring_margin = 4; // content units between the button's edge and the ring
constexpr int press_finger = -7;  // the finger a focus press is given: no real finger has it

// A Button is judged by its handlers alone, whatever its `focusable` says. Anything else must opt
// in and have a touch listener, since a press reaches it as touch events.
bool takes_focus(const DisplayObject& o)
{
    if (auto* b = dynamic_cast<const Button*>(&o))
        return b->enabled && (b->on_release || b->on_press);
    return o.focusable && o.has_touch_listener();
}

// Whether a scroll view holds the object: it can then be scrolled into view.
bool in_scroll_view(const DisplayObject& o)
{
    for (const Group* g = o.parent(); g; g = g->parent())
        if (g->can_reveal())
            return true;
    return false;
}

Point middle(const Bounds& b)
{
    return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
}

// A hidden or fully transparent object rules out everything beneath it as well. The order found
// here matters only for ties, as reading_order sorts stably.
void collect(const DisplayPtr& object, double w, double h, std::vector<DisplayPtr>& out)
{
    if (!object->visible || object->alpha <= 0)
        return;
    if (auto* group = dynamic_cast<Group*>(object.get()))
        for (const auto& child : group->children())
            collect(child, w, h, out);
    if (!takes_focus(*object) || !object->shown_on_screen())
        return;
    const Bounds b = object->content_bounds();
    if (b.empty())
        return;
    const Point c = middle(b);
    // A scroll view lifts the vertical limit and the clip test, because focusing can scroll the
    // object in. The horizontal limit still holds there.
    const bool reachable = in_scroll_view(*object) ||
                           (c.y >= 0 && c.y <= h && (!object->parent() || object->parent()->inside_clips(c)));
    if (c.x >= 0 && c.x <= w && reachable)
        out.push_back(object);
}

} // namespace

// Returns indices into `boxes`, row by row from the top and left to right within a row.
std::vector<std::size_t> reading_order(const std::vector<Bounds>& boxes)
{
    std::vector<std::size_t> by_y(boxes.size());
    std::iota(by_y.begin(), by_y.end(), 0);
    std::stable_sort(by_y.begin(), by_y.end(),
                     [&](std::size_t a, std::size_t b) { return middle(boxes[a]).y < middle(boxes[b]).y; });
    std::vector<std::size_t> order;
    std::size_t row = 0;
    while (row < by_y.size()) {
        const Bounds& first = boxes[by_y[row]];
        // The highest box alone sets the row's reach. With heights of 40 and middles at 100, 115
        // and 130, the limit is 120: the first two form a row and the third starts another.
        const double limit = middle(first).y + first.height() / 2;
        std::size_t end = row + 1;
        while (end < by_y.size() && middle(boxes[by_y[end]]).y <= limit)
            ++end;
        std::stable_sort(by_y.begin() + static_cast<std::ptrdiff_t>(row), by_y.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](std::size_t a, std::size_t b) { return middle(boxes[a]).x < middle(boxes[b]).x; });
        order.insert(order.end(), by_y.begin() + static_cast<std::ptrdiff_t>(row),
                     by_y.begin() + static_cast<std::ptrdiff_t>(end));
        row = end;
    }
    return order;
}

FocusRing::FocusRing(GroupPtr overlay, double content_width, double content_height)
    : overlay_(std::move(overlay)), width_(content_width), height_(content_height)
{
}

// The ring belongs to the overlay's tree, where it would otherwise stay on after this object is
// gone.
FocusRing::~FocusRing()
{
    if (ring_)
        ring_->remove_self();
}

std::vector<DisplayPtr> FocusRing::candidates(const GroupPtr& scene) const
{
    std::vector<DisplayPtr> found;
    collect(overlay_, width_, height_, found);
    // While anything in the overlay takes the focus, such as an alert's button, nothing in the
    // scene behind it can.
    if (found.empty() && scene)
        collect(scene, width_, height_, found);
    std::vector<Bounds> boxes;
    for (const auto& o : found)
        boxes.push_back(o->content_bounds());
    std::vector<DisplayPtr> ordered;
    for (std::size_t i : reading_order(boxes))
        ordered.push_back(found[i]);
    return ordered;
}

// Null once the object is freed or taken out of the tree, even if something else still holds it.
DisplayObject* FocusRing::focused() const
{
    auto f = focused_.lock();
    return f && !f->removed() ? f.get() : nullptr;
}

void FocusRing::focus(const DisplayPtr& object)
{
    focused_ = object;
    shown_ = true;
    // A scroll view holding it brings it into view first.
    for (Group* g = object->parent(); g; g = g->parent())
        if (g->can_reveal()) {
            g->reveal(object->content_bounds());
            break;
        }
    // Must follow the reveal: scrolling moves the object, and the ring is placed from its bounds
    // at this moment.
    place_ring();
}

void FocusRing::place_ring()
{
    DisplayObject* target = focused();
    // Made on first use, and again if the ring was removed along with other overlay content.
    if (!ring_ || ring_->removed()) {
        ring_ = Rect::create(nullptr, 1, 1, 6);
        ring_->fill = {0, 0, 0, 0};
        ring_->stroke = {1, 0.85, 0.1, 1};
        ring_->stroke_width = 3;
        ring_->tag = "focusring";
    }
    // The parent test comes first, so back() is only reached when the overlay holds at least the
    // ring.
    if (ring_->parent() != overlay_.get() || overlay_->children().back() != ring_)
        overlay_->insert(ring_); // above every alert
    if (!shown_ || !target || !target->shown_on_screen()) {
        ring_->visible = false;
        return;
    }
    const Bounds b = target->content_bounds();
    ring_->visible = true;
    ring_->set_position((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    // A target of 100 x 40 gets a ring of 108 x 48.
    ring_->width = b.width() + 2 * ring_margin;
    ring_->height = b.height() + 2 * ring_margin;
}

bool FocusRing::move(const GroupPtr& scene, FocusMove direction)
{
    const auto all = candidates(scene);
    if (all.empty())
        return false;
    DisplayObject* current = focused();
    auto at = std::find_if(all.begin(), all.end(), [&](const DisplayPtr& o) { return o.get() == current; });
    // Also reached when the focused object is no longer a candidate, for instance once an alert
    // has opened over it.
    if (at == all.end()) {
        // Nothing focused here yet: the first press shows where the focus starts.
        focus(direction == FocusMove::Previous || direction == FocusMove::Up ? all.back() : all.front());
        return true;
    }
    // After hide(), the first move only brings the ring back where it was.
    if (!shown_) {
        focus(*at);
        return true;
    }
    const std::size_t i = static_cast<std::size_t>(at - all.begin()), n = all.size();
    switch (direction) {
    case FocusMove::Next:
        focus(all[(i + 1) % n]);
        break;
    // Adding n first keeps the unsigned index from going below zero: from 0 of 5 it gives 4. Next
    // and Previous wrap round; Right and Left stop at the ends, but do pass from one row to the
    // next.
    case FocusMove::Previous:
        focus(all[(i + n - 1) % n]);
        break;
    case FocusMove::Right:
        focus(all[std::min(i + 1, n - 1)]);
        break;
    case FocusMove::Left:
        focus(all[i == 0 ? 0 : i - 1]);
        break;
    case FocusMove::Up:
    case FocusMove::Down: {
        // The row above or below, on the one nearest across.
        const Bounds here = current->content_bounds();
        const Point c = middle(here);
        const bool down = direction == FocusMove::Down;
        const DisplayPtr* best = nullptr;
        double best_row = 0, best_dx = 0;
        for (const auto& o : all) {
            const Point p = middle(o->content_bounds());
            const double dy = down ? p.y - c.y : c.y - p.y;
            // Skips the current row and all that lies the other way: for a height of 40, a middle
            // must be more than 20 away.
            if (dy <= here.height() / 2)
                continue;
            const double dx = std::fabs(p.x - c.x);
            // Distances within 1 unit count as one row, where the smaller sideways distance wins:
            // after a best of 60 down and 80 across, 60.5 down and 10 across replaces it.
            const bool nearer_row = !best || dy < best_row - 1;
            const bool same_row = best && std::fabs(dy - best_row) <= 1;
            if (nearer_row || (same_row && dx < best_dx)) {
                best = &o;
                best_row = dy;
                best_dx = dx;
            }
        }
        if (best)
            focus(*best);
        else
            focus(*at);
        break;
    }
    }
    return true;
}

bool FocusRing::press(const GroupPtr& scene)
{
    if (!shown_)
        return false;
    DisplayObject* target = focused();
    const auto all = candidates(scene);
    // Checked against fresh candidates, so a focused button that an alert has since covered is not
    // pressed.
    if (!target || std::none_of(all.begin(), all.end(), [&](const DisplayPtr& o) { return o.get() == target; }))
        return false;
    // Keeps the object alive through its handlers, which may remove it from the tree.
    auto keep = target->shared_from_this();
    if (auto* button = dynamic_cast<Button*>(target)) {
        if (button->on_press)
            button->on_press(*button);
        // Looked at again because on_press may have removed or disabled the button.
        if (!button->removed() && button->enabled && button->on_release)
            button->on_release(*button);
        return true;
    }
    const Point c = middle(target->content_bounds());
    TouchEvent e;
    e.id = press_finger;
    e.x = e.x_start = c.x;
    e.y = e.y_start = c.y;
    e.target = target;
    e.phase = TouchPhase::Began;
    target->handle_touch(e);
    e.phase = TouchPhase::Ended;
    // The listener may have removed the object on Began; it then gets no Ended.
    if (!target->removed())
        target->handle_touch(e);
    return true;
}

void FocusRing::hide()
{
    shown_ = false;
    if (ring_)
        ring_->visible = false;
}

void FocusRing::update(const GroupPtr& scene)
{
    if (!shown_)
        return;
    DisplayObject* target = focused();
    if (!target || !target->shown_on_screen()) {
        // The focused button went (a new screen): the focus moves on to the first one there.
        const auto all = candidates(scene);
        // With no candidate the ring is hidden below but shown_ stays set, so the focus lands on
        // the first one to appear at a later update.
        if (!all.empty()) {
            focus(all.front());
            return;
        }
    }
    place_ring();
}

} // namespace platform
