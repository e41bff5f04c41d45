/*
 * Plays a leaderboard service out of fields that a test sets: a request is first written to the
 * call list, then the scripted failures decide whether it fails, and otherwise the answer comes
 * from the score map. Signing in sets the state that the player request and submissions depend on,
 * while loading and listing boards work without it. Submitted scores go into the same map, so
 * later loads return them.
 */
#include "platform/services/leaderboard_scripted.h"

#include "platform/runtime/log.h"

#include <algorithm>

namespace platform {

std::vector<std::string> ScriptedLeaderboard::calls_of(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const auto& call : calls)
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}

// Spends one failure from the caller's counter: starting at 2, two calls fail and the third
// succeeds. A negative counter is left as it is, so it never runs out.
bool ScriptedLeaderboard::take_failure(int& count)
{
    if (count < 0)
        return true;
    if (count == 0)
        return false;
    --count;
    return true;
}

std::optional<std::string> ScriptedLeaderboard::open()
{
    calls.push_back("open");
    return open_error;
}

bool ScriptedLeaderboard::sign_in(bool interactive)
{
    calls.push_back(interactive ? "sign_in interactive" : "sign_in silent");
    // Evaluation stops at the first false part, so an attempt that fails on open_error does not
    // use up a scripted refusal.
    signed_in_ = !open_error && !take_failure(refused_sign_ins) && connected_after_sign_in;
    return signed_in_;
}

std::optional<LocalPlayer> ScriptedLeaderboard::local_player()
{
    calls.push_back("player");
    if (!signed_in_ || take_failure(players_without_data))
        return std::nullopt;
    return LocalPlayer{alias, "scripted:" + alias};
}

std::optional<ScoreList> ScriptedLeaderboard::load(const std::string& board, PlayerScope player_scope,
                                                   TimeScope time_scope, int first, int last)
{
    calls.push_back("load " + board + " " + to_string(player_scope) + " " + to_string(time_scope) + " " +
                    std::to_string(first) + "-" + std::to_string(last));
    if (all_loads_without_data || boards_without_data.count(board))
        return std::nullopt;
    const auto it = scores.find(board);
    if (it == scores.end() || it->second.empty())
        return std::nullopt;
    ScoreList list;
    for (const auto& score : it->second) {
        if (score.rank >= first && score.rank <= last)
            list.scores.push_back(score);
        // The player's own score is reported even when its rank lies outside first to last.
        if (score.player == alias)
            list.local_player = score;
    }
    return list;
}

bool ScriptedLeaderboard::submit(const std::string& board, double value)
{
    calls.push_back("submit " + board + " " + format_number(value));
    if (failing_submissions || !signed_in_)
        return false;
    auto& list = scores[board];
    auto own = std::find_if(list.begin(), list.end(), [&](const LeaderboardScore& s) { return s.player == alias; });
    // A score that is no better changes nothing but still counts as submitted: 50 after 80 keeps
    // 80.
    if (own != list.end() && own->value >= value)
        return true;
    if (own != list.end())
        list.erase(own);
    list.push_back({0, alias, value, format_number(value), 0});
    // The new score was appended last, so the stable sort places it behind equal ones. Its rank of
    // 0 holds only until the renumbering below.
    std::stable_sort(list.begin(), list.end(),
                     [](const LeaderboardScore& a, const LeaderboardScore& b) { return a.value > b.value; });
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].rank = static_cast<int>(i) + 1;
    return true;
}

std::vector<std::string> ScriptedLeaderboard::boards()
{
    calls.push_back("boards");
    std::vector<std::string> out;
    for (const auto& [board, list] : scores)
        if (!list.empty())
            out.push_back(board);
    return out;
}

} // namespace platform
