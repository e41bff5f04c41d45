/*
 * Turns input events into one line of text each and back, keeps the current state of the
 * controllers, and maps window points to content. Writing and reading both walk the tuple an event
 * kind's fields() returns, so its order is the text layout in both directions, and text that does
 * not fit a kind exactly gives nullopt. PadState is separate from the text: apply() takes the
 * events in the order they happened, and axis(), held() and stick() answer from all its pads
 * merged.
 */
#include "platform/input/input.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <type_traits>
#include <vector>

namespace platform {

// Tries ever more digits until the text reads back as the same double: 0.1 stops at one digit,
// while 17 are enough for any finite value.
std::string exact_number(double value)
{
    char buffer[40];
    if (value == std::floor(value) && std::fabs(value) < 1e15) { // whole numbers as such, never 3e+02
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

// On failure `value` keeps what it held.
bool parse_exact_number(std::string_view text, double& value)
{
    if (text.empty() || text.size() > 60)
        return false;
    // Plain decimal numbers only: no hexadecimal, infinities or NaNs, no blanks.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    // strtod needs a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const double v = std::strtod(copy.c_str(), &end);
    // The character check lets "1-2" through; strtod stops after the 1, so `end` falls short.
    // "1e999" fails as out of range.
    if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

namespace {

// The last value of each enumeration a field can hold: a number past it is no event of ours.
constexpr TouchPhase last_value(TouchPhase) { return TouchPhase::Cancelled; }
// An enumerator added after the one named here would still be written, but read_field would refuse
// it.
constexpr Key last_value(Key) { return Key::Other; }
constexpr MouseButton last_value(MouseButton) { return MouseButton::Other; }
constexpr PadButton last_value(PadButton) { return PadButton::Other; }
constexpr PadAxis last_value(PadAxis) { return PadAxis::RightTrigger; }
constexpr bool last_value(bool) { return true; }

// Enumerations are written as their numbers, so reordering their values changes what stored text
// means.
template <typename T>
void write_field(std::string& out, const T& value)
{
    out += ' ';
    if constexpr (std::is_enum_v<T>)
        out += std::to_string(static_cast<long long>(value));
    else if constexpr (std::is_same_v<T, bool>)
        out += value ? '1' : '0';
    else if constexpr (std::is_floating_point_v<T>)
        out += exact_number(value);
    else
        out += std::to_string(value);
}

template <typename T>
bool read_field(std::string_view word, T& value)
{
    const char* end = word.data() + word.size();
    if constexpr (std::is_enum_v<T> || std::is_same_v<T, bool>) {
        long long n = 0;
        auto r = std::from_chars(word.data(), end, n);
        // The range is checked on the wide integer, before the cast. For a bool the limit is 1, so
        // "2" fails, as does "1x", where characters are left over.
        if (r.ec != std::errc{} || r.ptr != end || n < 0 || n > static_cast<long long>(last_value(T{})))
            return false;
        if constexpr (std::is_same_v<T, bool>) {
            value = n == 1;
        } else {
            value = static_cast<T>(n);
        }
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        return parse_exact_number(word, value);
    } else {
        auto r = std::from_chars(word.data(), end, value);
        return r.ec == std::errc{} && r.ptr == end;
    }
}

// The words are views into `text`, which must outlive them.
std::vector<std::string_view> words_of(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Tries every kind of the variant in turn, from index I on.
template <std::size_t I = 0>
std::optional<InputEvent> parse_kind(const std::vector<std::string_view>& words)
{
    if constexpr (I == std::variant_size_v<InputEvent>) {
        return std::nullopt;
    } else {
        using Kind = std::variant_alternative_t<I, InputEvent>;
        // Needs at least one word, which input_from_text ensures. Once the name matches, a bad
        // field ends the search; no later kind is tried.
        if (words.front() != Kind::name)
            return parse_kind<I + 1>(words);
        Kind event;
        auto fields = event.fields();
        // Must come before the fields are read, as the indexing below has no bounds check of its
        // own.
        if (words.size() != 1 + std::tuple_size_v<decltype(fields)>)
            return std::nullopt;
        std::size_t at = 1;
        // The fold runs left to right and stops at the first failure, pairing word 1 with the
        // first field. The values reach `event` only because fields() refers to its members.
        const bool ok = std::apply([&](auto&... field) { return (read_field(words[at++], field) && ...); }, fields);
        if (!ok)
            return std::nullopt;
        return InputEvent{event};
    }
}

} // namespace

std::string input_to_text(const InputEvent& event)
{
    return std::visit(
        [](auto copy) {
            std::string out(decltype(copy)::name);
            std::apply([&](const auto&... field) { (write_field(out, field), ...); }, copy.fields());
            return out;
        },
        event);
}

std::optional<InputEvent> input_from_text(std::string_view text)
{
    const auto words = words_of(text);
    if (words.empty())
        return std::nullopt;
    return parse_kind(words);
}

void PadState::apply(const InputEvent& event)
{
    if (const auto* plug = std::get_if<PadPlugInput>(&event)) {
        // Adding a known pad again keeps its state; removing one drops its held buttons and axes
        // with it.
        if (plug->added)
            pads_.try_emplace(plug->pad);
        else
            pads_.erase(plug->pad);
    } else if (const auto* button = std::get_if<PadButtonInput>(&event)) {
        // A pad not seen before gets its entry here, even without a plug event.
        pads_[button->pad].buttons[button->button] = button->down;
    } else if (const auto* motion = std::get_if<PadAxisInput>(&event)) {
        pads_[motion->pad].axes[static_cast<std::size_t>(motion->axis)] = std::clamp(motion->value, -1.0, 1.0);
    }
}

// The value furthest from zero wins with its sign: of 0.5 and -0.8 it is -0.8. Without pads it is
// 0.
double PadState::axis(PadAxis which) const
{
    double strongest = 0;
    for (const auto& [id, pad] : pads_) {
        const double v = pad.axes[static_cast<std::size_t>(which)];
        if (std::fabs(v) > std::fabs(strongest))
            strongest = v;
    }
    return strongest;
}

bool PadState::held(PadButton button) const
{
    for (const auto& [id, pad] : pads_)
        if (auto it = pad.buttons.find(button); it != pad.buttons.end() && it->second)
            return true;
    return false;
}

// Opposite D-pad directions cancel out. Each axis is clamped by itself, so a diagonal can reach
// (1, 1).
Point PadState::stick() const
{
    double x = axis(PadAxis::LeftX), y = axis(PadAxis::LeftY);
    x += (held(PadButton::DpadRight) ? dpad_deflection : 0) - (held(PadButton::DpadLeft) ? dpad_deflection : 0);
    y += (held(PadButton::DpadDown) ? dpad_deflection : 0) - (held(PadButton::DpadUp) ? dpad_deflection : 0);
    return {std::clamp(x, -1.0, 1.0), std::clamp(y, -1.0, 1.0)};
}

// Undoes a uniform scale with the content centred. For a 1000 by 600 window and 400 by 300
// content, s is 2 and ox 100, so (500, 300) becomes (200, 150). A point in the side margin lands
// outside the content: x 50 gives -25.
Point window_to_content(Point p, double ww, double wh, double cw, double ch)
{
    // An empty size would lead to a division by zero, so the point comes back unchanged.
    if (ww <= 0 || wh <= 0 || cw <= 0 || ch <= 0)
        return p;
    const double s = std::min(ww / cw, wh / ch);
    const double ox = (ww - cw * s) / 2, oy = (wh - ch * s) / 2;
    return {(p.x - ox) / s, (p.y - oy) / s};
}

} // namespace platform
