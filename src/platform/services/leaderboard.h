#pragma once

#include "platform/display/display.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class PlayerScope { Global, FriendsOnly };
enum class TimeScope { Today, Week, AllTime };

const char* to_string(PlayerScope scope);
const char* to_string(TimeScope scope);

struct LeaderboardScore {
    int rank = 0;          // 1 for the best
    std::string player;    // the player's alias
    double value = 0;
    std::string formatted; // the value as the service writes it ("" when the service gave none)
    std::int64_t date = 0; // seconds since the epoch
};

struct ScoreList {
    std::vector<LeaderboardScore> scores;        // the requested range, best first
    std::optional<LeaderboardScore> local_player; // the local player's own entry, when on the board
};

struct LocalPlayer {
    std::string alias;
    std::string player_id;
};

// Where the boards are kept. Calls are immediate; the service turns their results into answers on
// later frames. A backend is used by one service on the one thread.
class LeaderboardBackend {
public:
    virtual ~LeaderboardBackend() = default;
    // Reaches the service: an error message when it cannot be used.
    virtual std::optional<std::string> open() = 0;
    // Signs the player in (with the player's help when `interactive`); true when signed in.
    virtual bool sign_in(bool interactive) = 0;
    virtual bool signed_in() const = 0;
    // Empty when the player is not known (not signed in, or the service gave nothing).
    virtual std::optional<LocalPlayer> local_player() = 0;
    // A board's range [first, last] (1-based ranks); empty when the service returns no data.
    virtual std::optional<ScoreList> load(const std::string& board, PlayerScope player_scope, TimeScope time_scope,
                                          int first, int last) = 0;
    // Keeps `value` as the local player's score on `board` when it beats the stored one. False on failure.
    virtual bool submit(const std::string& board, double value) = 0;
    // Every board holding at least one score, in name order.
    virtual std::vector<std::string> boards() = 0;
    // How long an answer takes to come, in ms of the frame clock (0: the next frame).
    virtual double latency_ms() const { return 0; }
};

// The desktop's boards: an SQLite database `leaderboards.sqlite` in the documents folder. The player is
// `alias`, or the login name when it is empty.
std::unique_ptr<LeaderboardBackend> make_desktop_leaderboard(std::filesystem::path database, std::string alias,
                                                             double latency_ms = 120);

// The login name of the desktop's user ("Player" when none can be found).
std::string login_name();

struct GameCenterInitEvent {
    bool data = false; // the local player is authenticated
};
struct GooglePlayInitEvent {
    bool is_error = false;
    std::string error;
};
struct LoginEvent {
    bool is_error = false;
};
struct ScoresEvent {
    std::string board;
    bool has_data = false;
    ScoreList data;
};
struct PlayerEvent {
    bool has_data = false;
    LocalPlayer player;
};
struct SubmitEvent {
    std::string board;
    bool is_error = false;
};

class LeaderboardService;

// The Game Center face: boards named by category.
class GameCenter {
public:
    explicit GameCenter(LeaderboardService& service) : service_(service) {}
    void init(std::function<void(const GameCenterInitEvent&)> listener);
    void load_scores(const std::string& category, PlayerScope player_scope, TimeScope time_scope, int first, int last,
                     std::function<void(const ScoresEvent&)> listener);
    void set_high_score(const std::string& category, double value, std::function<void(const SubmitEvent&)> listener);
    void load_local_player(std::function<void(const PlayerEvent&)> listener);
    void show_leaderboards(const std::string& category, TimeScope time_scope,
                           std::function<void()> on_dismissed = {});

private:
    LeaderboardService& service_;
};

// The Google Play Games face: boards named by their identifier.
class GooglePlayGames {
public:
    explicit GooglePlayGames(LeaderboardService& service) : service_(service) {}
    void init(std::function<void(const GooglePlayInitEvent&)> listener);
    void login(bool user_initiated, std::function<void(const LoginEvent&)> listener);
    bool is_connected() const;
    void load_scores(const std::string& board_id, PlayerScope player_scope, TimeScope time_scope, int first, int last,
                     std::function<void(const ScoresEvent&)> listener);
    void submit_score(const std::string& board_id, double value, std::function<void(const SubmitEvent&)> listener);
    void show_leaderboards(std::function<void()> on_dismissed = {});

private:
    LeaderboardService& service_;
};

// The platform's leaderboard service with both faces over one backend. Answers are queued and delivered by
// advance() on a later frame, in request order; the leaderboard view is a modal overlay of a board's best 25.
class LeaderboardService {
public:
    // `overlay`: the stage layer above every scene, where the view is drawn.
    LeaderboardService(std::unique_ptr<LeaderboardBackend> backend, GroupPtr overlay, double content_width,
                       double content_height);
    ~LeaderboardService();
    LeaderboardService(const LeaderboardService&) = delete;
    LeaderboardService& operator=(const LeaderboardService&) = delete;

    GameCenter& game_center() { return game_center_; }
    GooglePlayGames& google_play() { return google_play_; }

    // Replaces the backend (tests use a scripted one); pending answers of the old one are dropped.
    void set_backend(std::unique_ptr<LeaderboardBackend> backend);
    LeaderboardBackend& backend() { return *backend_; }

    // Delivers the answers that are due at frame-clock time now_ms.
    void advance(double now_ms);
    std::size_t pending_answers() const { return answers_.size(); }

    bool view_open() const { return static_cast<bool>(view_); }
    // The board the view shows ("" when closed).
    const std::string& view_board() const { return view_board_; }
    // Closes the view as its "Done" button does; false when none is open.
    bool close_view();

private:
    friend class GameCenter;
    friend class GooglePlayGames;

    struct Answer {
        double requested_ms = 0;
        double due_ms = 0;
        std::function<void()> deliver;
    };

    // Queues a result for a later frame; the result is computed now, as a remote service would freeze it.
    void answer_later(std::function<void()> deliver);
    // Opens the view on `boards` (cycled with the arrows), starting with the first.
    void show_view(std::vector<std::string> boards, TimeScope time_scope, std::function<void()> on_dismissed);
    void draw_view();

    std::unique_ptr<LeaderboardBackend> backend_;
    GameCenter game_center_{*this};
    GooglePlayGames google_play_{*this};
    GroupPtr overlay_;
    double width_ = 0, height_ = 0;
    double now_ms_ = 0;
    std::deque<Answer> answers_;

    GroupPtr view_;
    std::vector<std::string> view_boards_;
    std::size_t view_index_ = 0;
    std::string view_board_;
    TimeScope view_scope_ = TimeScope::AllTime;
    std::function<void()> view_dismissed_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace platform
