#pragma once

#include "platform/services/leaderboard.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {

// A leaderboard backend that does what a test tells it and writes down every call it gets.
// Counts of failures: that many calls fail, then calls succeed; -1 makes every call fail.
class ScriptedLeaderboard : public LeaderboardBackend {
public:
    std::optional<std::string> open_error;   // open() reports this
    int refused_sign_ins = 0;                // sign-ins refused
    int players_without_data = 0;            // local-player requests answered without data
    bool connected_after_sign_in = true;     // false: sign-in "succeeds" but the service reports disconnected
    bool all_loads_without_data = false;
    std::set<std::string> boards_without_data;
    bool failing_submissions = false;
    std::string alias = "Tester";
    std::map<std::string, std::vector<LeaderboardScore>> scores; // per board, best first
    double latency = 0;

    // Every call in order: "open", "sign_in silent|interactive", "player", "load BOARD SCOPE TIME FIRST-LAST",
    // "submit BOARD VALUE", "boards".
    std::vector<std::string> calls;
    // The calls that start with `prefix`.
    std::vector<std::string> calls_of(const std::string& prefix) const;

    // The player drops out of the service (as after a long suspension).
    void disconnect() { signed_in_ = false; }

    std::optional<std::string> open() override;
    bool sign_in(bool interactive) override;
    bool signed_in() const override { return signed_in_; }
    std::optional<LocalPlayer> local_player() override;
    std::optional<ScoreList> load(const std::string& board, PlayerScope player_scope, TimeScope time_scope, int first,
                                  int last) override;
    bool submit(const std::string& board, double value) override;
    std::vector<std::string> boards() override;
    double latency_ms() const override { return latency; }

private:
    static bool take_failure(int& count);
    bool signed_in_ = false;
};

} // namespace platform
