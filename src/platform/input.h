#pragma once

#include "platform/display.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

namespace platform {

enum class Key { Escape, F11, Space, Left, Right, Up, Down, PageUp, PageDown, Enter, Other };

// The input events the app loop hands to the game, one type per kind. Each names itself and lists its
// fields (whole numbers, numbers or enumerations), so that recording and replaying need no per-kind code.
struct TouchInput {
    static constexpr std::string_view name = "touch";
    TouchPhase phase = TouchPhase::Began;
    int finger = 0;
    double x = 0, y = 0; // content units
    auto fields() { return std::tie(phase, finger, x, y); }
};

struct KeyInput {
    static constexpr std::string_view name = "key";
    Key key = Key::Other;
    auto fields() { return std::tie(key); }
};

// A mouse wheel turn at a point: notches, positive away from the player.
struct WheelInput {
    static constexpr std::string_view name = "wheel";
    double x = 0, y = 0;
    double notches = 0;
    auto fields() { return std::tie(x, y, notches); }
};

// A mouse button other than the left one (which is a finger).
struct MouseButtonInput {
    static constexpr std::string_view name = "button";
    int button = 0;
    bool down = false;
    double x = 0, y = 0;
    auto fields() { return std::tie(button, down, x, y); }
};

using InputEvent = std::variant<TouchInput, KeyInput, WheelInput, MouseButtonInput>;

// A number as the shortest text that reads back to the same bits, and reading one (whole text, finite).
// Written by hand over printf and strtod: the standard library's floating-point charconv is not everywhere.
std::string exact_number(double value);
bool parse_exact_number(std::string_view text, double& value);

// One line of words: the kind's name, then its fields in order ("touch 0 1 412.5 300"). Numbers are
// written so that reading them back gives the same bits.
std::string input_to_text(const InputEvent& event);
// The event of such a line; nullopt when the kind is unknown or a field is missing or malformed.
std::optional<InputEvent> input_from_text(std::string_view text);

} // namespace platform
