// The mapping of devices to actions: the binding table as the preferences write it, read back and from
// hand-written files, and the actions of device events under a remapped table.

#include "platform/input/actions.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// A comma both separates names and is itself a key's name, so its place decides: where a name is
// due it is the key, after a name it separates. In ",,Space" the first comma is the key and the
// second the separator; in "Space,," it is the other way round. Blanks around a name go, those
// inside it stay.
TEST(Bindings, ListsOfNamesSplitAtCommasAndKeepTheCommaKey)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Space,F", {"Space", "F"}}, {",,Space", {",", "Space"}}, {"Space,,", {"Space", ","}},
        {",", {","}},                {" Left Shift , A", {"Left Shift", "A"}}, {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(binding_names(c.text), c.names) << c.text;
}

TEST(Bindings, EveryKeyAndButtonNameReadsBackInAnyCase)
{
    for (int i = 0; i < key_count; ++i) {
        const Key k = static_cast<Key>(i);
        if (k == Key::Other)
            continue;
        // Lowering the whole name shows that the lookup ignores case; the cast to unsigned char is
        // needed because std::tolower is undefined for negative values.
        std::string lower(key_name(k));
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(key_of_name(lower), k) << key_name(k);
    }
    // Several names may lead to one key, and the loop above, which starts from keys, cannot reach
    // these extra names.
    EXPECT_EQ(key_of_name("Right Shift"), Key::Shift);
    EXPECT_EQ(key_of_name("Keypad Enter"), Key::Enter);
    EXPECT_FALSE(key_of_name("").has_value());
    EXPECT_FALSE(key_of_name("Hyper").has_value());
    for (int i = 0; i < static_cast<int>(PadButton::Other); ++i)
        EXPECT_EQ(pad_button_of_name(pad_button_name(static_cast<PadButton>(i))), static_cast<PadButton>(i));
    EXPECT_FALSE(pad_button_of_name("z").has_value());
}

TEST(Bindings, ATableWrittenReadsBackAndAHandWrittenOneIsMended)
{
    Bindings mine = Bindings::defaults();
    // The comma key must survive being written into a list that is split at commas.
    mine.keys_of(Action::Fire) = {Key::Space, *key_of_name("F"), *key_of_name(",")};
    mine.buttons_of(Action::Pause) = {PadButton::Back, PadButton::Y};
    // An emptied list has to come back empty, not as the default keys.
    mine.keys_of(Action::AimUp) = {};
    // This is the double next above 0.3; it reads back equal only if all 17 significant digits are
    // written.
    mine.pad_sensitivity = 0.30000000000000004;
    mine.key_speed = 4;
    EXPECT_EQ(bindings_of_entries(binding_entries(mine)), mine);

    const Bindings hand = bindings_of_entries({{"key.fire", "f, Nope ,F"},   // unknown and twice
                                               {"pad.fire", "x,lefttrigger"}, // a trigger is no button
                                               {"pad.sensitivity", "9"},      // above its range
                                               {"pad.deadzone", "wide"},      // no number
                                               {"key.speed", "0.1"},          // below
                                               {"music", "low"}});            // not a control
    // What the entries leave out or give unreadably keeps its default, as the dead zone does here.
    // Numbers out of range move to the nearest limit instead: 9 becomes 4 and 0.1 becomes 0.25.
    Bindings want = Bindings::defaults();
    want.keys_of(Action::Fire) = {*key_of_name("F")};
    want.buttons_of(Action::Fire) = {PadButton::X};
    want.pad_sensitivity = 4;
    want.key_speed = 0.25;
    EXPECT_EQ(hand, want);
}

TEST(Controls, BoundActionsComeFirstAndEscapeAndBStayBack)
{
    Controls controls;
    Bindings b = Bindings::defaults();
    b.keys_of(Action::Pause) = {*key_of_name("P")};
    // Escape and B are bound to Fire so that each press has to give two actions, whose order the
    // checks below compare.
    b.keys_of(Action::Fire) = {Key::Escape};
    b.buttons_of(Action::Fire) = {PadButton::B};
    controls.set_bindings(b);
    auto actions = [&](const InputEvent& e) {
        std::vector<Action> out;
        for (const auto& a : controls.translate(e))
            out.push_back(a.action);
        return out;
    };
    EXPECT_EQ(actions(KeyInput{Key::Escape, true}), (std::vector<Action>{Action::Fire, Action::Back}));
    EXPECT_EQ(actions(KeyInput{*key_of_name("P"), true}), std::vector<Action>{Action::Pause});
    EXPECT_EQ(actions(KeyInput{Key::Space, true}), std::vector<Action>{Action::Press}); // no longer fire
    EXPECT_EQ(actions(PadButtonInput{0, PadButton::B, true}), (std::vector<Action>{Action::Fire, Action::Back}));
    EXPECT_EQ(actions(PadButtonInput{0, PadButton::A, true}), std::vector<Action>{Action::Press});
    EXPECT_TRUE(controls.binds(*key_of_name("P")));
    EXPECT_FALSE(controls.binds(Key::Space));

    // While a player picks, the next press is the pick and nothing else.
    std::optional<Key> picked;
    controls.start_picking([&](std::optional<Key> k, std::optional<PadButton>) { picked = k; });
    // The callback runs inside translate, which ends the picking and swallows the press, so the
    // same Tab moves the focus again afterwards.
    EXPECT_TRUE(actions(KeyInput{Key::Tab, true}).empty());
    EXPECT_EQ(picked, Key::Tab);
    EXPECT_FALSE(controls.picking());
    EXPECT_EQ(actions(KeyInput{Key::Tab, true}), std::vector<Action>{Action::FocusNext});
}

} // namespace
