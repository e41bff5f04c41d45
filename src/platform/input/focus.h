#pragma once

#include "platform/display/display.h"

#include <memory>
#include <vector>

namespace platform {

enum class FocusMove { Next, Previous, Left, Right, Up, Down };

// The keyboard and controller focus: one of the push buttons on screen, outlined by a ring drawn above
// everything. Tab moves it in reading order (left to right, top to bottom, or column by column where the
// controls stand in columns that do not line up; the rows of a scroll view as one block where the view is,
// scrolled into view as the focus reaches them), the arrows to the nearest control that way, and a press
// presses it as a tap would. The ring shows at the first key or controller action, which also does its job
// from where the focus starts (the scene's `focus_first` control, else the first one); a touch or the
// mouse hides it.
class FocusRing {
public:
    // `overlay` is the layer above the scenes (alerts): while it holds buttons only those can be focused.
    FocusRing(GroupPtr overlay, double content_width, double content_height);
    ~FocusRing();

    // What can take the focus under `scene` (or in the overlay), in reading order.
    std::vector<DisplayPtr> candidates(const GroupPtr& scene) const;
    // Moves the focus and shows the ring; false when there is nothing to focus.
    bool move(const GroupPtr& scene, FocusMove direction);
    // Presses the focused button as a tap would (press, then release), the one where the focus starts
    // while the ring is hidden; false when there is nothing to press.
    bool press(const GroupPtr& scene);
    void hide();
    bool shown() const { return shown_; }
    DisplayObject* focused() const;

    // Keeps the ring on its button (which may scroll or go); called once a frame.
    void update(const GroupPtr& scene);

private:
    // What can be focused, in reading order, with the rows of each scroll view as one block.
    struct Unit {
        const Group* scroller = nullptr; // the scroll view of a block; nullptr for a lone button
        Bounds box;                      // a block's view, a lone button's own box
        std::vector<DisplayPtr> items;
    };
    std::vector<Unit> units(const GroupPtr& scene) const;
    // An arrow from `current`: the next row of its scroll view, else the nearest unit that way.
    DisplayPtr toward(const GroupPtr& scene, DisplayObject& current, FocusMove direction) const;
    // Where a key acts first: the focused control when it is there, else the scene's `focus_first` one,
    // else the first in reading order.
    DisplayPtr start(const std::vector<DisplayPtr>& all) const;
    void focus(const DisplayPtr& object);
    void place_ring();

    GroupPtr overlay_;
    double width_, height_;
    std::weak_ptr<DisplayObject> focused_;
    std::shared_ptr<Rect> ring_;
    bool shown_ = false;
};

// The reading order of boxes: rows from top to bottom (a box starts a new row when its centre lies below the
// middle of the row's first box), each row from left to right; or, where the boxes stand in columns of
// two or more that do not line up as a grid, each column top to bottom, the columns left to right.
// Returns the indices in that order.
std::vector<std::size_t> reading_order(const std::vector<Bounds>& boxes);

} // namespace platform
