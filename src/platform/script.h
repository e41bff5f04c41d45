#pragma once

#include <string>
#include <vector>

namespace platform {

class App;

// Timed input replayed from a file, one action per line, times in ms from start-up:
//   T down|move|up ID X Y, T key NAME, T suspend, T resume, T alert N,
//   T screenshot PATH, T dump PATH, T quit
// Blank lines and lines starting with '#' are ignored.
struct ScriptAction {
    double time_ms = 0;
    std::string verb;
    int finger = 0;
    double x = 0, y = 0;
    int number = 0;
    std::string text;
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
    std::vector<ScriptAction> actions_;
    std::size_t next_ = 0;
};

} // namespace platform
