#pragma once

#include "platform/runtime/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Group;
class Stage;
class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    int id = 0;           // one id per finger, stable from Began to Ended/Cancelled
    double x = 0, y = 0;  // content units, on screen
    double x_start = 0, y_start = 0;
    double time_ms = 0;   // frame clock
    DisplayObject* target = nullptr; // the object the event is delivered to
};

// Returns true when the event is consumed: dispatch stops there.
using TouchListener = std::function<bool(const TouchEvent&)>;

// A wheel turn or a scroll key: `lines` wheel notches or arrow presses, `pages` page keys. Positive values
// move content down (back towards its start), as a finger dragging downwards does.
struct ScrollInput {
    double lines = 0;
    double pages = 0;
};

// Returns true when the input is consumed.
using ScrollListener = std::function<bool(const ScrollInput&)>;

// What an object is, for the per-frame paths (drawing, sprite steps, the built-in player), which must
// not ask the type system on every object of every frame.
enum class DisplayKind : unsigned char { Group, Image, Rect, Line, Text, Button, Sprite };

// Base of everything on the display list. Objects live in a tree of groups held by shared_ptr; handles
// kept across frames should be std::weak_ptr (or a shared_ptr checked with removed()).
// Position (x, y) is where the object's anchor sits in its parent's coordinates; rotation (degrees) and
// scale apply around that point. Groups have their origin at (x, y) and no anchor.
class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    double x = 0;
    double y = 0;
    double rotation = 0; // degrees, clockwise on screen (y grows downwards)
    double xscale = 1;
    double yscale = 1;
    double alpha = 1;
    bool visible = true;
    double anchor_x = 0.5; // 0 left edge, 1 right edge
    double anchor_y = 0.5; // 0 top edge, 1 bottom edge
    // Receives touches even while invisible or fully transparent (a transparent hit area).
    bool hit_when_hidden = false;
    // Takes the keyboard and controller focus as a push button does (buttons always can); pressing it
    // runs `focus_press`, or sends it a tap at its centre when that is empty.
    bool focusable = false;
    std::function<void()> focus_press;
    // Where the focus starts on its screen before any key has moved it (else the first in reading order).
    bool focus_first = false;
    std::string tag; // free label for logs, tests and dumps
    // Drawn only for a look the player chose (the high-contrast marks): its group's box leaves it out, so that
    // layouts stay as in the normal look, and so does the display digest replays compare.
    bool look_only = false;

    // Kind as written in display-tree dumps: "group", "image", "rect", "text", "button", ...
    virtual const char* kind() const = 0;

    DisplayKind display_kind() const { return display_kind_; }
    Group* parent() const { return parent_; }
    bool removed() const { return removed_; }

    // Grows whenever an object is inserted into, moved within or detached from any group: a list
    // gathered from a tree stays valid while it is unchanged.
    static std::uint64_t tree_version() { return tree_version_; }
    // Grows whenever a picture starts showing another file (an image given a new file, a sprite stepped to
    // another frame): what was read from the pictures of a tree stays valid while this and tree_version()
    // are unchanged.
    static std::uint64_t picture_version() { return picture_version_; }

    // Detaches the object from its parent; it and its children are marked removed at once (timers,
    // tweens and listeners acting on them stop) and freed at the end of the frame at the earliest.
    // Safe from inside any callback.
    void remove_self();
    void to_front();
    void to_back();

    void set_position(double nx, double ny) { x = nx; y = ny; }
    void set_anchor(double ax, double ay) { anchor_x = ax; anchor_y = ay; }

    // Local box of the object before its own transform (for a group, the union of its children).
    virtual Bounds local_bounds() const = 0;
    // Bounds on screen, in content units.
    Bounds content_bounds() const;
    // Transform from this object's local drawing space to the screen.
    Affine screen_transform() const;
    Affine local_transform() const;
    Point screen_to_local(Point screen) const;
    // Visible on screen: it and every parent visible with alpha above zero, attached to a stage.
    bool shown_on_screen() const;
    bool attached_to_stage() const;

    void on_touch(TouchListener listener) { touch_listener_ = std::move(listener); }
    bool has_touch_listener() const { return static_cast<bool>(touch_listener_); }
    // Delivers an event to this object's listener; false when it has none.
    virtual bool handle_touch(const TouchEvent& event);

    // Whether a screen point hits the object itself (not its children).
    virtual bool hit_test(Point screen) const;

    // Wheel turns over the object and scroll keys while it is the front-most listener on screen.
    void on_scroll(ScrollListener listener) { scroll_listener_ = std::move(listener); }
    bool has_scroll_listener() const { return static_cast<bool>(scroll_listener_); }
    bool handle_scroll(const ScrollInput& input);

protected:
    explicit DisplayObject(DisplayKind kind) : display_kind_(kind) {}
    static void tree_changed() { ++tree_version_; }
    static void picture_changed() { ++picture_version_; }
    // The local box of the shape, given its size, honouring the anchor.
    Bounds anchored_box(double width, double height) const;

private:
    friend class Group;
    void mark_removed();

    static inline std::uint64_t tree_version_ = 0;
    static inline std::uint64_t picture_version_ = 0;
    Group* parent_ = nullptr;
    DisplayKind display_kind_;
    bool removed_ = false;
    TouchListener touch_listener_;
    ScrollListener scroll_listener_;
};

using DisplayPtr = std::shared_ptr<DisplayObject>;

// The object as a T (Group, Image, ...) when it is one, else nullptr; subclasses of Group count as groups.
template <typename T>
T* display_cast(DisplayObject* o)
{
    return o && o->display_kind() == T::display_kind_of ? static_cast<T*>(o) : nullptr;
}
template <typename T>
const T* display_cast(const DisplayObject* o)
{
    return o && o->display_kind() == T::display_kind_of ? static_cast<const T*>(o) : nullptr;
}

// A clip rectangle in a group's local coordinates: drawing and touches outside it are cut away.
struct ClipRect {
    double x = 0, y = 0, width = 0, height = 0;
};

class Group : public DisplayObject {
public:
    static constexpr DisplayKind display_kind_of = DisplayKind::Group;
    static std::shared_ptr<Group> create(Group* parent = nullptr);

    const char* kind() const override { return "group"; }
    Bounds local_bounds() const override;
    bool hit_test(Point) const override { return false; }

    // Appends on top (drawn last, hit first). A child that already has a parent is moved here.
    void insert(const DisplayPtr& child);
    // Inserts at a 0-based drawing position (clamped).
    void insert_at(std::size_t index, const DisplayPtr& child);
    // Removes every child (each marked removed).
    void clear();

    const std::vector<DisplayPtr>& children() const { return children_; }
    std::size_t num_children() const { return children_.size(); }
    DisplayObject* child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    std::optional<std::size_t> index_of(const DisplayObject* child) const;

    void set_clip(std::optional<ClipRect> clip) { clip_ = clip; }
    const std::optional<ClipRect>& clip() const { return clip_; }
    // Whether a screen point lies inside this group's own clip (edges inside); true without a clip.
    bool inside_clip(Point screen) const;
    // Whether a screen point lies inside this group's clip and every clip above it.
    bool inside_clips(Point screen) const;

    // Sees every touch delivered to an object inside this group before that object does (a scroll view
    // watching the buttons on it). Returning true takes the finger: the object gets a Cancelled event and
    // the rest of that touch goes to this group's own touch listener.
    void on_intercept(TouchListener listener) { interceptor_ = std::move(listener); }
    bool has_interceptor() const { return static_cast<bool>(interceptor_); }
    bool intercept(const TouchEvent& event);

    // A scroll view's content: scrolls until a box (on screen) of something inside it is in view.
    void on_reveal(std::function<void(const Bounds&)> handler) { reveal_ = std::move(handler); }
    bool can_reveal() const { return static_cast<bool>(reveal_); }
    void reveal(const Bounds& box) const
    {
        if (reveal_)
            reveal_(box);
    }

    // Set on the stage's root: objects under it count as attached.
    bool is_stage_root() const { return stage_root_; }

protected:
    Group() : DisplayObject(DisplayKind::Group) {}

private:
    friend class DisplayObject;
    friend class Stage;
    void detach(DisplayObject* child);

    std::vector<DisplayPtr> children_;
    std::optional<ClipRect> clip_;
    TouchListener interceptor_;
    std::function<void(const Bounds&)> reveal_;
    bool stage_root_ = false;
};

using GroupPtr = std::shared_ptr<Group>;

// A picture from a file, drawn at the given size. Files are resolved by the stage's image loader
// (resource folder by default) and shared through the texture cache.
class Image : public DisplayObject {
public:
    static constexpr DisplayKind display_kind_of = DisplayKind::Image;
    static std::shared_ptr<Image> create(Group* parent, std::string file, double width, double height);

    const char* kind() const override { return "image"; }
    Bounds local_bounds() const override { return anchored_box(width, height); }

    const std::string& file() const { return file_; }
    void set_file(std::string file);
    double width = 0;
    double height = 0;
    Color tint{1, 1, 1, 1};
    // The high-contrast look: a dark ring outside a light one drawn round the picture's shape, each at
    // least this thick (the light one two thirds) in content units; 0 draws none (see drawing/outline.h).
    double outline = 0;

protected:
    Image() : DisplayObject(DisplayKind::Image) {}

private:
    std::string file_;
};

// A rectangle, optionally with rounded corners and an outline.
class Rect : public DisplayObject {
public:
    static constexpr DisplayKind display_kind_of = DisplayKind::Rect;
    static std::shared_ptr<Rect> create(Group* parent, double width, double height, double corner_radius = 0);

    const char* kind() const override { return corner_radius > 0 ? "roundedrect" : "rect"; }
    Bounds local_bounds() const override { return anchored_box(width, height); }

    double width = 0;
    double height = 0;
    double corner_radius = 0;
    Color fill{1, 1, 1, 1};
    Color stroke{0, 0, 0, 0};
    double stroke_width = 0;

protected:
    Rect() : DisplayObject(DisplayKind::Rect) {}
};

// A polyline through points in local coordinates (anchor ignored).
class Line : public DisplayObject {
public:
    static constexpr DisplayKind display_kind_of = DisplayKind::Line;
    static std::shared_ptr<Line> create(Group* parent, std::vector<Point> points, double width = 1);

    const char* kind() const override { return "line"; }
    Bounds local_bounds() const override;
    bool hit_test(Point) const override { return false; }

    std::vector<Point> points;
    double width = 1;
    Color color{1, 1, 1, 1};

protected:
    Line() : DisplayObject(DisplayKind::Line) {}
};

enum class TextAlign { Left, Center, Right };

// A dark edge drawn round every glyph, and a shadow of it below, so that a text reads on any backdrop. They are
// painted into the text's own picture around its box: the box, and so the text's place and size, stay as they are.
struct TextOutline {
    double width = 0;  // content units; 0 draws none
    double shadow = 0; // content units below the edge
    Color color{0, 0, 0, 1};
};

// One or more lines of text. Its box is measured from the font; with wrap_width > 0 the text wraps.
class Text : public DisplayObject {
public:
    static constexpr DisplayKind display_kind_of = DisplayKind::Text;
    static std::shared_ptr<Text> create(Group* parent, std::string text, std::string font, double size);

    const char* kind() const override { return "text"; }
    Bounds local_bounds() const override;

    void set_text(std::string value);
    const std::string& text() const { return text_; }
    // Measured size in content units (0 x 0 until a font is available).
    double width() const;
    double height() const;

    std::string font; // family name ("Arial", "Helvetica", ...) or a .ttf file
    double size = 16;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Left;
    double wrap_width = 0;
    TextOutline outline;

protected:
    Text() : DisplayObject(DisplayKind::Text) {}

private:
    std::string text_;
};

// A push button: a normal and a pressed picture and an id. It shows the pressed picture while a finger
// is on it and acts on release inside. A press that moves away or is cancelled does nothing.
class Button : public DisplayObject {
public:
    static constexpr DisplayKind display_kind_of = DisplayKind::Button;
    using Handler = std::function<void(Button&)>;

    static std::shared_ptr<Button> create(Group* parent, std::string id, std::string normal_file,
                                          std::string pressed_file, double width, double height);

    const char* kind() const override { return "button"; }
    Bounds local_bounds() const override { return anchored_box(width, height); }
    bool handle_touch(const TouchEvent& event) override;
    bool hit_test(Point screen) const override;

    std::string id;
    std::string normal_file;
    std::string pressed_file;
    double width = 0;
    double height = 0;
    bool enabled = true;
    Handler on_press;   // when a finger goes down on it (optional)
    Handler on_release; // the action
    Handler on_cancel;  // a press that ends without acting: released away from it, or cancelled (optional)

    bool pressed() const { return pressed_; }
    const std::string& current_file() const { return pressed_ ? pressed_file : normal_file; }

protected:
    Button() : DisplayObject(DisplayKind::Button) {}

private:
    bool pressed_ = false;
    int finger_ = -1;
};

// An image that shows one of several frames, stepped by the stage's frame clock when playing.
class Sprite : public DisplayObject {
public:
    static constexpr DisplayKind display_kind_of = DisplayKind::Sprite;
    static std::shared_ptr<Sprite> create(Group* parent, std::vector<std::string> frames, double width, double height);

    const char* kind() const override { return "sprite"; }
    Bounds local_bounds() const override { return anchored_box(width, height); }

    // Shows a frame, 0-based, and stops playing.
    void set_frame(std::size_t frame);
    // Plays frames first..last, each for frame_ms; once or repeating.
    void play(std::size_t first, std::size_t last, double frame_ms, bool repeat);
    void stop() { playing_ = false; }
    bool playing() const { return playing_; }
    std::size_t frame() const { return frame_; }
    const std::string& current_file() const;
    // Advances the animation by dt ms; called by the stage every frame.
    void advance(double dt_ms);

    // The frames' files, given when the sprite is made.
    const std::vector<std::string>& frames() const { return frames_; }
    double width = 0;
    double height = 0;
    double outline = 0; // as an image's: the ring round the shown frame's shape

protected:
    Sprite() : DisplayObject(DisplayKind::Sprite) {}

private:
    // Shows `frame`, telling the readers of pictures when that is another one.
    void show(std::size_t frame);

    std::vector<std::string> frames_;
    std::size_t frame_ = 0;
    std::size_t first_ = 0, last_ = 0;
    double frame_ms_ = 0, elapsed_ = 0;
    bool playing_ = false, repeat_ = false;
};

} // namespace platform
