#pragma once

#include <string>
#include <vector>

namespace platform {

class App;

// Timed input replayed from a file, one action per line, times in ms from start-up:
//   T down|move|up ID X Y, T key NAME, T suspend, T resume, T alert N,
//   T screenshot PATH, T dump PATH, T quit,
//   T pointer X Y, T mouse down|up left|right|middle X Y, T keydown|keyup SDL-KEY-NAME,
//   T pad attach|detach, T pad axis AXIS VALUE, T pad down|up BUTTON
// Blank lines and lines starting with '#' are ignored. The mouse, key and controller actions are pushed
// to SDL as events (a virtual controller for the pad) and handled at once, as SDL delivers them.
struct ScriptAction {
    double time_ms = 0;
    std::string verb;
    int finger = 0;
    double x = 0, y = 0;
    int number = 0;      // alert button; SDL mouse button, key code, controller axis or button
    double value = 0;    // a controller axis' position
    std::string text;    // path, key name; "down"/"up"/"attach"/"detach"/"axis" for the mouse and pad
    int line = 0;
};

class ScriptPlayer {
public:

    // Parses the whole script; false with `error` ("script:LINE: reason") on the first bad line.
    bool load(const std::string& content, std::string* error);
    // Performs every action due at or before now_ms.
    void run_due(App& app, double now_ms);
    bool finished() const { return next_ >= actions_.size(); }
    const std::vector<ScriptAction>& actions() const { return actions_; }

private:
    void run_pad(App& app, const ScriptAction& action);

    std::vector<ScriptAction> actions_;
    std::size_t next_ = 0;
};

} // namespace platform
