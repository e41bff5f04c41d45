#include "platform/input/focus.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

constexpr double ring_margin = 4; // content units between the button's edge and the ring
constexpr int press_finger = -7;  // the finger a focus press is given: no real finger has it

bool takes_focus(const DisplayObject& o)
{
    if (auto* b = dynamic_cast<const Button*>(&o))
        return b->enabled && (b->on_release || b->on_press);
    return o.focusable && (o.has_touch_listener() || o.focus_press);
}

// The scroll view (its content group) holding the object, which can scroll it into view; nullptr for none.
const Group* scroller_of(const DisplayObject& o)
{
    for (const Group* g = o.parent(); g; g = g->parent())
        if (g->can_reveal())
            return g;
    return nullptr;
}

bool in_scroll_view(const DisplayObject& o)
{
    return scroller_of(o) != nullptr;
}

// Where a scroll view shows its content on screen: the clip above its content; the content's own box
// when nothing clips it.
Bounds view_box(const Group& scroller)
{
    for (const Group* g = &scroller; g; g = g->parent())
        if (g->clip()) {
            const auto& r = *g->clip();
            const Affine m = g->screen_transform();
            Bounds b = Bounds::none();
            b.x_min = b.x_max = m.apply({r.x, r.y}).x;
            b.y_min = b.y_max = m.apply({r.x, r.y}).y;
            b.include(m.apply({r.x + r.width, r.y + r.height}));
            return b;
        }
    return scroller.content_bounds();
}

Point middle(const Bounds& b)
{
    return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
}


// The front-most object that would take a touch at the point, as the stage looks for one.
const DisplayObject* front_listener(const DisplayObject& object, Point p)
{
    if ((!object.visible || object.alpha <= 0) && !object.hit_when_hidden)
        return nullptr;
    if (auto* group = dynamic_cast<const Group*>(&object)) {
        if (!group->inside_clip(p))
            return nullptr;
        const auto& children = group->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (const DisplayObject* hit = front_listener(**it, p))
                return hit;
    }
    const bool listens = object.has_touch_listener() || dynamic_cast<const Button*>(&object);
    return listens && object.hit_test(p) ? &object : nullptr;
}

bool inside(const DisplayObject* object, const DisplayObject& ancestor)
{
    for (; object; object = object->parent())
        if (object == &ancestor)
            return true;
    return false;
}

// Whether a tap could reach the object now: nothing in front of it (a dialog's backdrop) takes the touch.
// What a scroll view has scrolled away is judged by its view: reachable when the view itself is.
bool reachable(const DisplayObject& object, const DisplayObject& root)
{
    const Point c = middle(object.content_bounds());
    if (!object.parent() || object.parent()->inside_clips(c))
        return inside(front_listener(root, c), object);
    for (const Group* g = object.parent(); g; g = g->parent())
        if (g->clip()) {
            const auto& r = *g->clip();
            const Point view = g->screen_transform().apply({r.x + r.width / 2, r.y + r.height / 2});
            const DisplayObject* front = front_listener(root, view);
            return !front || inside(front, *g); // nothing there, or the view's own: nothing covers it
        }
    return false;
}

void collect(const DisplayPtr& object, double w, double h, const DisplayObject& root, std::vector<DisplayPtr>& out)
{
    if (!object->visible || object->alpha <= 0)
        return;
    if (auto* group = dynamic_cast<Group*>(object.get()))
        for (const auto& child : group->children())
            collect(child, w, h, root, out);
    if (!takes_focus(*object) || !object->shown_on_screen())
        return;
    const Bounds b = object->content_bounds();
    if (b.empty())
        return;
    const Point c = middle(b);
    const bool in_reach = in_scroll_view(*object) ||
                           (c.y >= 0 && c.y <= h && (!object->parent() || object->parent()->inside_clips(c)));
    if (c.x >= 0 && c.x <= w && in_reach && reachable(*object, root))
        out.push_back(object);
}

} // namespace

namespace {
// Boxes side by side in columns of two or more that do not line up row by row (a column of signs beside
// a column of badges): the indices of each column, left to right; empty when the boxes read as rows (a
// grid, a row of buttons, a single column, a box standing alone).
std::vector<std::vector<std::size_t>> columns(const std::vector<Bounds>& boxes)
{
    std::vector<std::size_t> by_x(boxes.size());
    std::iota(by_x.begin(), by_x.end(), 0);
    std::stable_sort(by_x.begin(), by_x.end(), [&](std::size_t a, std::size_t b) { return boxes[a].x_min < boxes[b].x_min; });
    std::vector<std::vector<std::size_t>> cols;
    double right = 0;
    for (std::size_t i : by_x) {
        if (cols.empty() || boxes[i].x_min >= right) {
            cols.push_back({});
            right = boxes[i].x_max;
        }
        cols.back().push_back(i);
        right = std::max(right, boxes[i].x_max);
    }
    // Every box in a column of two or more: a lone box aside (a row's end, a corner button) reads as rows.
    if (cols.size() < 2 || std::any_of(cols.begin(), cols.end(), [](const auto& c) { return c.size() < 2; }))
        return {};
    for (auto& c : cols)
        std::stable_sort(c.begin(), c.end(), [&](std::size_t a, std::size_t b) { return middle(boxes[a]).y < middle(boxes[b]).y; });
    // A grid: two columns of as many boxes, each level with its neighbour, read as rows.
    auto level = [&](const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t k = 0; k < a.size(); ++k) {
            const double h = std::min(boxes[a[k]].height(), boxes[b[k]].height());
            if (std::fabs(middle(boxes[a[k]]).y - middle(boxes[b[k]]).y) > h / 4)
                return false;
        }
        return true;
    };
    for (std::size_t a = 0; a < cols.size(); ++a)
        for (std::size_t b = a + 1; b < cols.size(); ++b)
            if (level(cols[a], cols[b]))
                return {};
    return cols;
}
} // namespace

std::vector<std::size_t> reading_order(const std::vector<Bounds>& boxes)
{
    if (auto cols = columns(boxes); !cols.empty()) {
        std::vector<std::size_t> order;
        for (const auto& c : cols)
            order.insert(order.end(), c.begin(), c.end());
        return order;
    }
    std::vector<std::size_t> by_y(boxes.size());
    std::iota(by_y.begin(), by_y.end(), 0);
    std::stable_sort(by_y.begin(), by_y.end(),
                     [&](std::size_t a, std::size_t b) { return middle(boxes[a]).y < middle(boxes[b]).y; });
    std::vector<std::size_t> order;
    std::size_t row = 0;
    while (row < by_y.size()) {
        const Bounds& first = boxes[by_y[row]];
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

FocusRing::~FocusRing()
{
    if (ring_)
        ring_->remove_self();
}

std::vector<FocusRing::Unit> FocusRing::units(const GroupPtr& scene) const
{
    std::vector<DisplayPtr> found;
    const DisplayObject& root = overlay_->parent() ? *overlay_->parent() : *overlay_;
    collect(overlay_, width_, height_, root, found);
    if (found.empty() && scene)
        collect(scene, width_, height_, root, found);
    // A scroll view's rows make one block, read where the view shows them; the rest stand alone.
    std::vector<Unit> all;
    for (const auto& o : found) {
        const Group* scroller = scroller_of(*o);
        auto it = scroller ? std::find_if(all.begin(), all.end(), [&](const Unit& u) { return u.scroller == scroller; })
                           : all.end();
        if (it == all.end()) {
            all.push_back({scroller, scroller ? view_box(*scroller) : o->content_bounds(), {}});
            it = all.end() - 1;
        }
        it->items.push_back(o);
    }
    std::vector<Bounds> boxes;
    for (const auto& u : all)
        boxes.push_back(u.box);
    std::vector<Unit> ordered;
    for (std::size_t i : reading_order(boxes)) {
        Unit u = all[i];
        std::vector<Bounds> inner;
        for (const auto& o : u.items)
            inner.push_back(o->content_bounds());
        std::vector<DisplayPtr> items;
        for (std::size_t k : reading_order(inner))
            items.push_back(u.items[k]);
        u.items = std::move(items);
        ordered.push_back(std::move(u));
    }
    return ordered;
}

std::vector<DisplayPtr> FocusRing::candidates(const GroupPtr& scene) const
{
    std::vector<DisplayPtr> flat;
    for (const auto& u : units(scene))
        flat.insert(flat.end(), u.items.begin(), u.items.end());
    return flat;
}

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
    place_ring();
}

void FocusRing::place_ring()
{
    DisplayObject* target = focused();
    if (!ring_ || ring_->removed()) {
        ring_ = Rect::create(nullptr, 1, 1, 6);
        ring_->fill = {0, 0, 0, 0};
        ring_->stroke = {1, 0.85, 0.1, 1};
        ring_->stroke_width = 3;
        ring_->tag = "focusring";
    }
    if (ring_->parent() != overlay_.get() || overlay_->children().back() != ring_)
        overlay_->insert(ring_); // above every alert
    if (!shown_ || !target || !target->shown_on_screen()) {
        ring_->visible = false;
        return;
    }
    const Bounds b = target->content_bounds();
    ring_->visible = true;
    ring_->set_position((b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2);
    ring_->width = b.width() + 2 * ring_margin;
    ring_->height = b.height() + 2 * ring_margin;
}

namespace {
// Among boxes, the one in the nearest row above or below `here` (centres beyond half its height), the
// nearest across within that row; -1 when there is none.
int nearest_row(const Bounds& here, const std::vector<Bounds>& boxes, bool down)
{
    const Point c = middle(here);
    int best = -1;
    double best_row = 0, best_dx = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Point p = middle(boxes[i]);
        const double dy = down ? p.y - c.y : c.y - p.y;
        if (dy <= here.height() / 2)
            continue;
        const double dx = std::fabs(p.x - c.x);
        const bool nearer_row = best < 0 || dy < best_row - 1;
        const bool same_row = best >= 0 && std::fabs(dy - best_row) <= 1;
        if (nearer_row || (same_row && dx < best_dx)) {
            best = static_cast<int>(i);
            best_row = dy;
            best_dx = dx;
        }
    }
    return best;
}

// Among boxes, the nearest one in the arrow's direction from `here` (its centre beyond ours that way); those
// straight across (overlapping our extent across the direction) before any that lie aside. -1 for none.
int nearest_toward(const Bounds& here, const std::vector<Bounds>& boxes, FocusMove direction)
{
    const bool vertical = direction == FocusMove::Up || direction == FocusMove::Down;
    const bool forward = direction == FocusMove::Down || direction == FocusMove::Right;
    const Point c = middle(here);
    int best = -1;
    bool best_straight = false;
    double best_distance = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Bounds& b = boxes[i];
        const Point p = middle(b);
        const double along = vertical ? (forward ? p.y - c.y : c.y - p.y) : (forward ? p.x - c.x : c.x - p.x);
        if (along <= 1)
            continue;
        const double gap = std::max(0.0, vertical ? (forward ? b.y_min - here.y_max : here.y_min - b.y_max)
                                                  : (forward ? b.x_min - here.x_max : here.x_min - b.x_max));
        const double across = vertical ? std::max(b.x_min - here.x_max, here.x_min - b.x_max)
                                       : std::max(b.y_min - here.y_max, here.y_min - b.y_max);
        const bool straight = across < 0;
        const double offset = vertical ? std::fabs(p.x - c.x) : std::fabs(p.y - c.y);
        const double distance = gap + (straight ? 0 : 2 * across) + offset / 100;
        if (best < 0 || (straight && !best_straight) || (straight == best_straight && distance < best_distance)) {
            best = static_cast<int>(i);
            best_straight = straight;
            best_distance = distance;
        }
    }
    return best;
}
} // namespace

DisplayPtr FocusRing::toward(const GroupPtr& scene, DisplayObject& current, FocusMove direction) const
{
    const auto all = units(scene);
    auto home = std::find_if(all.begin(), all.end(), [&](const Unit& u) {
        return std::any_of(u.items.begin(), u.items.end(), [&](const DisplayPtr& o) { return o.get() == &current; });
    });
    if (home == all.end())
        return current.shared_from_this();
    const bool vertical = direction == FocusMove::Up || direction == FocusMove::Down;
    const bool forward = direction == FocusMove::Down || direction == FocusMove::Right;
    // Within a scroll view first: its next row, however far it has scrolled away.
    if (home->scroller) {
        std::vector<Bounds> rows;
        for (const auto& o : home->items)
            rows.push_back(o->content_bounds());
        const int i = vertical ? nearest_row(current.content_bounds(), rows, forward)
                               : nearest_toward(current.content_bounds(), rows, direction);
        if (i >= 0)
            return home->items[static_cast<std::size_t>(i)];
    }
    // Then out of it: the nearest unit that way; a scroll view is entered at its first row going down or
    // right and at its last going up or left.
    std::vector<Bounds> boxes;
    std::vector<std::size_t> which;
    for (std::size_t k = 0; k < all.size(); ++k)
        if (&all[k] != &*home) {
            boxes.push_back(all[k].box);
            which.push_back(k);
        }
    const int i = nearest_toward(home->box, boxes, direction);
    if (i < 0)
        return current.shared_from_this();
    const Unit& next = all[which[static_cast<std::size_t>(i)]];
    return forward ? next.items.front() : next.items.back();
}

DisplayPtr FocusRing::start(const std::vector<DisplayPtr>& all) const
{
    DisplayObject* current = focused();
    for (const auto& o : all)
        if (o.get() == current)
            return o;
    for (const auto& o : all)
        if (o->focus_first)
            return o;
    return all.front();
}

bool FocusRing::move(const GroupPtr& scene, FocusMove direction)
{
    const auto all = candidates(scene);
    if (all.empty())
        return false;
    DisplayObject* current = focused();
    auto at = std::find_if(all.begin(), all.end(), [&](const DisplayPtr& o) { return o.get() == current; });
    if (at == all.end()) {
        // Nothing focused here yet: Tab takes the control where the focus starts (Shift+Tab the last one);
        // an arrow moves on from there at once.
        if (direction == FocusMove::Next || direction == FocusMove::Previous) {
            focus(direction == FocusMove::Next ? start(all) : all.back());
            return true;
        }
        const DisplayPtr from = start(all);
        focus(toward(scene, *from, direction));
        return true;
    }
    const std::size_t i = static_cast<std::size_t>(at - all.begin()), n = all.size();
    switch (direction) {
    case FocusMove::Next:
        focus(all[(i + 1) % n]);
        break;
    case FocusMove::Previous:
        focus(all[(i + n - 1) % n]);
        break;
    case FocusMove::Left:
    case FocusMove::Right:
    case FocusMove::Up:
    case FocusMove::Down:
        focus(toward(scene, *current, direction));
        break;
    }
    return true;
}

bool FocusRing::press(const GroupPtr& scene)
{
    const auto all = candidates(scene);
    if (all.empty())
        return false;
    DisplayObject* target = focused();
    if (!shown_ || std::none_of(all.begin(), all.end(), [&](const DisplayPtr& o) { return o.get() == target; })) {
        // The first key acts: the ring shows on the control where the focus stands or starts, and presses it.
        focus(start(all));
        target = focused();
    }
    if (!target)
        return false;
    auto keep = target->shared_from_this();
    if (target->focus_press) {
        auto action = target->focus_press; // it may remove the object
        action();
        return true;
    }
    if (auto* button = dynamic_cast<Button*>(target)) {
        if (button->on_press)
            button->on_press(*button);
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
        if (!all.empty()) {
            focus(start(all));
            return;
        }
    }
    place_ring();
}

} // namespace platform
