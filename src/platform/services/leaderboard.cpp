/*
 * Puts two service faces over one backend and draws the leaderboard view. A face asks the backend
 * at once, stores the result in an event and hands it to answer_later(); advance(), called with
 * the frame clock, later passes it to the listener, so a listener does not run inside the call
 * that made the request. The view takes a shorter path: show_view() sets the boards and scope, and
 * draw_view() loads the current board directly and rebuilds the whole overlay, again each time an
 * arrow changes the board. close_view() removes it and then tells whoever opened it.
 */
#include "platform/services/leaderboard.h"

#include "platform/display/stage.h"
#include "platform/runtime/log.h"

#include <algorithm>

namespace platform {

namespace {

// Sets both the ranks asked of the backend and the height of a row, so more rows means smaller
// ones in the same panel.
constexpr int kViewRows = 25;

const Color backdrop_fill{0, 0, 0, 0.6};
const Color panel_fill = Color::rgb(28, 30, 38, 245);
const Color title_colour = Color::rgb(255, 255, 255);
const Color row_colour = Color::rgb(225, 228, 235);
const Color own_row_colour = Color::rgb(120, 200, 255);
const Color button_fill = Color::rgb(60, 66, 84);
const Color button_pressed_fill = Color::rgb(95, 105, 135);

} // namespace

const char* to_string(PlayerScope scope)
{
    return scope == PlayerScope::Global ? "Global" : "FriendsOnly";
}

// AllTime leaves the switch for the final return, so a value outside the enum also gets a valid
// string.
const char* to_string(TimeScope scope)
{
    switch (scope) {
    case TimeScope::Today: return "Today";
    case TimeScope::Week: return "Week";
    case TimeScope::AllTime: break;
    }
    return "AllTime";
}

// ---- Game Center face ----

void GameCenter::init(std::function<void(const GameCenterInitEvent&)> listener)
{
    auto& backend = *service_.backend_;
    GameCenterInitEvent event;
    // open() returns an error message, so an empty result means success. When it fails, sign_in()
    // is not tried and the player counts as not authenticated.
    event.data = !backend.open() && backend.sign_in(false);
    log_line(std::string("Game Center: init, player ") + (event.data ? "authenticated" : "not authenticated"));
    service_.answer_later([listener = std::move(listener), event] {
        if (listener)
            listener(event);
    });
}

void GameCenter::load_scores(const std::string& category, PlayerScope player_scope, TimeScope time_scope, int first,
                             int last, std::function<void(const ScoresEvent&)> listener)
{
    ScoresEvent event;
    event.board = category;
    // Not being signed in and a backend without data look the same to the listener: has_data stays
    // false and only the board name is filled in.
    if (service_.backend_->signed_in())
        if (auto list = service_.backend_->load(category, player_scope, time_scope, first, last)) {
            event.has_data = true;
            event.data = std::move(*list);
        }
    // The event moves into the closure, so the answer owns its scores and needs nothing from the
    // backend when it is delivered. An empty listener still takes its turn in the queue.
    service_.answer_later([listener = std::move(listener), event = std::move(event)] {
        if (listener)
            listener(event);
    });
}

void GameCenter::set_high_score(const std::string& category, double value,
                                std::function<void(const SubmitEvent&)> listener)
{
    SubmitEvent event;
    event.board = category;
    event.is_error = !service_.backend_->submit(category, value);
    log_line("Game Center: score " + format_number(value) + " to " + category + (event.is_error ? " failed" : ""));
    service_.answer_later([listener = std::move(listener), event] {
        if (listener)
            listener(event);
    });
}

void GameCenter::load_local_player(std::function<void(const PlayerEvent&)> listener)
{
    PlayerEvent event;
    if (auto player = service_.backend_->local_player()) {
        event.has_data = true;
        event.player = std::move(*player);
    }
    service_.answer_later([listener = std::move(listener), event = std::move(event)] {
        if (listener)
            listener(event);
    });
}

void GameCenter::show_leaderboards(const std::string& category, TimeScope time_scope, std::function<void()> on_dismissed)
{
    service_.show_view({category}, time_scope, std::move(on_dismissed));
}

// ---- Google Play Games face ----

void GooglePlayGames::init(std::function<void(const GooglePlayInitEvent&)> listener)
{
    GooglePlayInitEvent event;
    if (auto error = service_.backend_->open()) {
        event.is_error = true;
        event.error = *error;
    }
    log_line(std::string("Google Play Games: init") + (event.is_error ? ", error: " + event.error : ""));
    service_.answer_later([listener = std::move(listener), event = std::move(event)] {
        if (listener)
            listener(event);
    });
}

void GooglePlayGames::login(bool user_initiated, std::function<void(const LoginEvent&)> listener)
{
    LoginEvent event;
    event.is_error = !service_.backend_->sign_in(user_initiated);
    log_line(std::string("Google Play Games: login") + (user_initiated ? " (interactive)" : " (silent)") +
             (event.is_error ? " refused" : ""));
    service_.answer_later([listener = std::move(listener), event] {
        if (listener)
            listener(event);
    });
}

bool GooglePlayGames::is_connected() const
{
    return service_.backend_->signed_in();
}

// Goes through the Game Center face, so the sign-in check and the queued answer are the same for
// both; the board identifier is used as the category.
void GooglePlayGames::load_scores(const std::string& board_id, PlayerScope player_scope, TimeScope time_scope,
                                  int first, int last, std::function<void(const ScoresEvent&)> listener)
{
    service_.game_center_.load_scores(board_id, player_scope, time_scope, first, last, std::move(listener));
}

void GooglePlayGames::submit_score(const std::string& board_id, double value,
                                   std::function<void(const SubmitEvent&)> listener)
{
    SubmitEvent event;
    event.board = board_id;
    event.is_error = !service_.backend_->submit(board_id, value);
    log_line("Google Play Games: score " + format_number(value) + " to " + board_id +
             (event.is_error ? " failed" : ""));
    service_.answer_later([listener = std::move(listener), event] {
        if (listener)
            listener(event);
    });
}

void GooglePlayGames::show_leaderboards(std::function<void()> on_dismissed)
{
    // The boards are listed when the view opens; one that gets its first score later appears the
    // next time it is opened.
    service_.show_view(service_.backend_->boards(), TimeScope::AllTime, std::move(on_dismissed));
}

// ---- The service ----

LeaderboardService::LeaderboardService(std::unique_ptr<LeaderboardBackend> backend, GroupPtr overlay,
                                       double content_width, double content_height)
    : backend_(std::move(backend)), overlay_(std::move(overlay)), width_(content_width), height_(content_height)
{
}

// Takes an open view off the stage without calling its dismissal callback.
LeaderboardService::~LeaderboardService()
{
    if (view_)
        view_->remove_self();
}

void LeaderboardService::set_backend(std::unique_ptr<LeaderboardBackend> backend)
{
    backend_ = std::move(backend);
    // The dropped answers never reach their listeners, so a caller waiting for one must not count
    // on it after a change of backend.
    answers_.clear();
}

void LeaderboardService::answer_later(std::function<void()> deliver)
{
    // Timed from the last advance(), not from a clock of its own. With a latency of 120, a request
    // made at 1000 falls due at 1120: a frame at 1116 leaves it queued and one at 1133 delivers
    // it.
    answers_.push_back({now_ms_, now_ms_ + backend_->latency_ms(), std::move(deliver)});
}

void LeaderboardService::advance(double now_ms)
{
    now_ms_ = now_ms;
    // Answers queued while delivering wait for a later frame, as the remote service would make them.
    std::size_t due = 0;
    // Counting stops at the first answer not yet due, even if a later one is, which keeps request
    // order. The strict test on requested_ms holds back an answer with zero latency until the
    // clock has moved past its request.
    while (due < answers_.size() && answers_[due].requested_ms < now_ms && answers_[due].due_ms <= now_ms)
        ++due;
    // The number due is fixed before the first delivery, since listeners may queue more. Each
    // answer leaves the queue before it runs, and the empty check covers a listener that calls
    // set_backend() and so clears the rest.
    for (std::size_t i = 0; i < due && !answers_.empty(); ++i) {
        auto deliver = std::move(answers_.front().deliver);
        answers_.pop_front();
        deliver();
    }
}

bool LeaderboardService::close_view()
{
    if (!view_)
        return false;
    view_->remove_self();
    view_.reset();
    view_board_.clear();
    log_line("Leaderboard view closed");
    // By now the view is gone and the callback has been moved out, so it may open a new view with
    // a callback of its own without that being overwritten here. A moved-from std::function has no
    // guaranteed state, hence the explicit nullptr.
    if (auto dismissed = std::move(view_dismissed_)) {
        view_dismissed_ = nullptr;
        dismissed();
    }
    return true;
}

void LeaderboardService::show_view(std::vector<std::string> boards, TimeScope time_scope,
                                   std::function<void()> on_dismissed)
{
    if (view_) {
        view_->remove_self();
        view_.reset();
    }
    // An empty name stands for "no boards", so that draw_view() can always index view_boards_; it
    // then skips the load and shows the general title.
    if (boards.empty())
        boards.push_back("");
    view_boards_ = std::move(boards);
    view_index_ = 0;
    view_scope_ = time_scope;
    view_dismissed_ = std::move(on_dismissed);
    draw_view();
}

// Needs view_boards_ filled and view_index_ within it. Nothing is updated in place: the old group
// is removed and a new one built, with the scores read afresh.
void LeaderboardService::draw_view()
{
    if (view_)
        view_->remove_self();
    view_board_ = view_boards_[view_index_];
    std::optional<ScoreList> list;
    if (!view_board_.empty())
        list = backend_->load(view_board_, PlayerScope::Global, view_scope_, 1, kViewRows);
    log_line("Leaderboard view: " + (view_board_.empty() ? std::string("no boards") : view_board_) + ", " +
             std::to_string(list ? list->scores.size() : 0) + " scores");

    view_ = Group::create(overlay_.get());
    view_->tag = "leaderboard";
    // Sizes are in units of a 960 by 640 layout, scaled by the tighter side so that they fit both
    // ways: a 1280 by 640 area gives min(1.33, 1) = 1.
    const double unit = std::min(width_ / 960.0, height_ / 640.0);
    auto backdrop = Rect::create(view_.get(), width_, height_);
    backdrop->tag = "leaderboard-backdrop";
    backdrop->set_anchor(0, 0);
    backdrop->fill = backdrop_fill;
    backdrop->on_touch([](const TouchEvent&) { return true; }); // modal: nothing below gets a touch

    const double panel_w = std::min(640 * unit, width_ - 40 * unit);
    const double panel_h = height_ - 40 * unit;
    const double left = (width_ - panel_w) / 2, top = 20 * unit;
    auto panel = Rect::create(view_.get(), panel_w, panel_h, 14 * unit);
    panel->set_anchor(0, 0);
    panel->set_position(left, top);
    panel->fill = panel_fill;

    auto title = Text::create(view_.get(), view_board_.empty() ? "Leaderboards" : view_board_, "Arial Bold", 26 * unit);
    title->tag = "leaderboard-title";
    title->color = title_colour;
    title->set_anchor(0.5, 0);
    title->set_position(width_ / 2, top + 12 * unit);

    // Of the 120 units kept free, 56 lie above the rows and 64 below, for the buttons. At 960 by
    // 640 the panel is 600 high, so a row gets 480 / 25 = 19.2 and text of 16.32.
    const double row_h = (panel_h - 120 * unit) / kViewRows;
    const double text_size = std::min(row_h * 0.85, 20 * unit);
    const std::string own = backend_->local_player() ? backend_->local_player()->alias : std::string();
    if (!list || list->scores.empty()) {
        auto none = Text::create(view_.get(), "No scores yet", "Arial", 22 * unit);
        none->tag = "leaderboard-empty";
        none->color = row_colour;
        none->set_position(width_ / 2, height_ / 2);
    } else {
        for (const auto& score : list->scores) {
            // Placed by rank, not by position in the list: at 960 by 640, rank 1 sits at 76 and
            // rank 25 at 76 + 24 * 19.2 = 536.8.
            const double y = top + 56 * unit + (score.rank - 1) * row_h;
            const Color colour = score.player == own ? own_row_colour : row_colour;
            const std::string texts[] = {std::to_string(score.rank), score.player,
                                         score.formatted.empty() ? format_number(score.value) : score.formatted};
            const double xs[] = {left + 70 * unit, left + 100 * unit, left + panel_w - 30 * unit};
            const TextAlign aligns[] = {TextAlign::Right, TextAlign::Left, TextAlign::Right};
            for (int c = 0; c < 3; ++c) {
                auto text = Text::create(view_.get(), texts[c], "Arial", text_size);
                text->tag = "leaderboard-row";
                text->color = colour;
                text->align = aligns[c];
                text->set_anchor(aligns[c] == TextAlign::Right ? 1 : 0, 0);
                text->set_position(xs[c], y);
            }
        }
    }

    // Buttons act on release inside, as the platform's alerts do.
    std::weak_ptr<int> token = alive_;
    auto button = [&](const std::string& label, const std::string& tag, double x, std::function<void()> action) {
        const double w = 130 * unit, h = 44 * unit, y = top + panel_h - 34 * unit;
        auto area = Rect::create(view_.get(), w, h, 10 * unit);
        area->tag = tag;
        area->focusable = true;
        area->fill = button_fill;
        area->set_position(x, y);
        auto text = Text::create(view_.get(), label, "Arial Bold", 22 * unit);
        text->color = title_colour;
        text->set_position(x, y);
        Rect* raw = area.get();
        area->on_touch([token, raw, action = std::move(action)](const TouchEvent& event) {
            if (token.expired())
                return true;
            Stage* stage = Stage::of(*raw);
            const bool inside = raw->hit_test({event.x, event.y});
            // Looks pressed while the finger is on it: sliding off restores the plain fill and
            // sliding back presses it again. Ended and Cancelled both restore it.
            raw->fill = event.phase == TouchPhase::Began || (event.phase == TouchPhase::Moved && inside)
                            ? button_pressed_fill
                            : button_fill;
            if (event.phase == TouchPhase::Began && stage)
                stage->set_focus(raw->shared_from_this(), event.id);
            // A cancelled touch must give up the focus too, though it does not trigger the action.
            if ((event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled) && stage)
                stage->clear_focus(event.id);
            // Kept last because the action may remove or rebuild the view this area belongs to;
            // nothing of the button is used after it.
            if (event.phase == TouchPhase::Ended && inside)
                action();
            return true;
        });
    };
    button("Done", "leaderboard-done", width_ / 2, [this] { close_view(); });
    if (view_boards_.size() > 1) {
        const auto count = view_boards_.size();
        button("<", "leaderboard-previous", left + 90 * unit, [this, count] {
            // Adding count before subtracting keeps the unsigned index from wrapping below zero:
            // from 0 of 3 boards it goes to (0 + 3 - 1) % 3 = 2.
            view_index_ = (view_index_ + count - 1) % count;
            draw_view();
        });
        button(">", "leaderboard-next", left + panel_w - 90 * unit, [this, count] {
            view_index_ = (view_index_ + 1) % count;
            draw_view();
        });
    }
}

} // namespace platform
