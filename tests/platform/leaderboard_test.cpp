/*
 * Exercises the leaderboard from the stored scores up to the on-screen view. The desktop backend
 * is tested directly against a SQLite file in a temporary folder, reopened for each submission,
 * and once through the service with a path that cannot be opened. The service is then tested over
 * a scripted backend: requests go in, and their callbacks run from later advance() calls. The view
 * is driven by touches sent through a real stage, whose overlay is handed to the service.
 */
#include "platform/services/leaderboard.h"
#include "platform/services/leaderboard_scripted.h"

#include "platform/display/stage.h"
#include "support/temp.h"

#include <gtest/gtest.h>

namespace {

using platform::LeaderboardService;
using platform::PlayerScope;
using platform::TimeScope;
using testing_support::TempFolder;

// Flattens a list to "player=rank" strings, so that one comparison covers who is listed, in what
// order and at what rank.
std::vector<std::string> players(const platform::ScoreList& list)
{
    std::vector<std::string> out;
    for (const auto& s : list.scores)
        out.push_back(s.player + "=" + std::to_string(s.rank));
    return out;
}

TEST(DesktopLeaderboard, KeepsEachPlayersBestRankedAndSurvivesReopening)
{
    TempFolder folder;
    const auto db = folder.path() / "leaderboards.sqlite";
    struct Submit {
        std::string player;
        double value;
    };
    // A name that would break a pasted-together statement is stored as it is.
    const Submit submits[] = {{"ana", 500}, {"luis", 900}, {"x'); DROP TABLE scores; --", 700},
                              {"ana", 300}, {"ana", 1200}, {"luis", 100}};
    for (const auto& s : submits) {
        auto backend = platform::make_desktop_leaderboard(db, s.player, 0);
        ASSERT_FALSE(backend->open());
        ASSERT_TRUE(backend->sign_in(false));
        EXPECT_TRUE(backend->submit("grp.Tour", s.value));
    }
    auto backend = platform::make_desktop_leaderboard(db, "luis", 0);
    ASSERT_FALSE(backend->open());
    ASSERT_TRUE(backend->sign_in(false));
    EXPECT_TRUE(backend->submit("grp.Crazy_Ducks", -1500));

    const auto list = backend->load("grp.Tour", PlayerScope::Global, TimeScope::AllTime, 1, 25);
    ASSERT_TRUE(list);
    EXPECT_EQ(players(*list), (std::vector<std::string>{"ana=1", "luis=2", "x'); DROP TABLE scores; --=3"}));
    EXPECT_EQ(list->scores[0].value, 1200);
    EXPECT_EQ(list->scores[0].formatted, "1,200");
    ASSERT_TRUE(list->local_player);
    EXPECT_EQ(list->local_player->rank, 2);
    EXPECT_EQ(list->local_player->value, 900);

    // Both ends of the range count, and ranks are those of the whole board: asking for 2 to 3
    // gives ranks 2 and 3, not 1 and 2.
    const auto range = backend->load("grp.Tour", PlayerScope::Global, TimeScope::AllTime, 2, 3);
    ASSERT_TRUE(range);
    EXPECT_EQ(players(*range), (std::vector<std::string>{"luis=2", "x'); DROP TABLE scores; --=3"}));
    const auto own = backend->load("grp.Tour", PlayerScope::FriendsOnly, TimeScope::Today, 1, 25);
    ASSERT_TRUE(own);
    EXPECT_EQ(players(*own), (std::vector<std::string>{"luis=1"})); // ranks count within the scope
    EXPECT_EQ(own->local_player->rank, 1);

    EXPECT_EQ(backend->load("grp.Crazy_Ducks", PlayerScope::Global, TimeScope::AllTime, 1, 25)->scores[0].formatted,
              "-1,500");
    EXPECT_FALSE(backend->load("grp.Flying_Cans", PlayerScope::Global, TimeScope::AllTime, 1, 25));
    // Name order, not the order of submission, and the failed query for grp.Flying_Cans has not
    // created a board.
    EXPECT_EQ(backend->boards(), (std::vector<std::string>{"grp.Crazy_Ducks", "grp.Tour"}));
}

TEST(DesktopLeaderboard, AnUnusableDatabaseIsAnInitErrorAndNothingIsSubmitted)
{
    TempFolder folder;
    // SQLite creates a missing file but not a missing folder, so this path cannot be opened.
    LeaderboardService service(platform::make_desktop_leaderboard(folder.path() / "missing" / "leaderboards.sqlite",
                                                                  "ana", 0),
                               nullptr, 960, 640);
    std::optional<platform::GooglePlayInitEvent> init;
    std::optional<platform::SubmitEvent> submit;
    service.google_play().init([&](const platform::GooglePlayInitEvent& e) { init = e; });
    // Asked before the outcome of init is known. The single advance() below must still answer it,
    // with an error, rather than leave the caller waiting.
    service.google_play().submit_score("CgkI", 10, [&](const platform::SubmitEvent& e) { submit = e; });
    service.advance(16);
    ASSERT_TRUE(init && submit);
    EXPECT_TRUE(init->is_error);
    EXPECT_NE(init->error.find("leaderboards.sqlite"), std::string::npos);
    EXPECT_TRUE(submit->is_error);
    EXPECT_FALSE(service.google_play().is_connected());
}

TEST(LeaderboardService, AnswersComeOnLaterFramesInRequestOrder)
{
    auto scripted = std::make_unique<platform::ScriptedLeaderboard>();
    scripted->latency = 100;
    LeaderboardService service(std::move(scripted), nullptr, 960, 640);
    std::vector<std::string> answers;
    service.game_center().init([&](const platform::GameCenterInitEvent& e) {
        answers.push_back(e.data ? "init" : "init without data");
        // Asked from inside an answer: it waits for its own latency.
        service.game_center().load_local_player([&](const platform::PlayerEvent& p) { answers.push_back(p.player.alias); });
    });
    service.game_center().load_scores("grp.Tour", PlayerScope::Global, TimeScope::AllTime, 1, 25,
                                      [&](const platform::ScoresEvent& e) {
                                          answers.push_back(e.has_data ? "scores" : "no scores");
                                      });
    // advance() is given the time on the clock, not the time since the last call. Both requests
    // are due at 100; the player request is made during that frame and is due at 200, which is why
    // 150 brings nothing new.
    service.advance(0);
    service.advance(50);
    EXPECT_TRUE(answers.empty());
    service.advance(100);
    EXPECT_EQ(answers, (std::vector<std::string>{"init", "no scores"}));
    service.advance(150);
    EXPECT_EQ(answers.size(), 2u);
    service.advance(200);
    EXPECT_EQ(answers.back(), "Tester");
}

TEST(LeaderboardService, ViewListsTheBoardsBest25AsAModalOverlayUntilDone)
{
    platform::Stage stage(960, 640);
    auto scripted = std::make_unique<platform::ScriptedLeaderboard>();
    for (int i = 1; i <= 30; ++i)
        scripted->scores["grp.Tour"].push_back({i, "p" + std::to_string(i), 1000.0 - i, "", 0});
    scripted->scores["grp.Cans_Clay"].push_back({1, "ana", 5, "5", 0});
    LeaderboardService service(std::move(scripted), stage.overlay(), 960, 640);

    int dismissed = 0;
    service.google_play().show_leaderboards([&] { ++dismissed; });
    ASSERT_TRUE(service.view_open());
    EXPECT_EQ(service.view_board(), "grp.Cans_Clay"); // boards in name order

    // Each score is drawn as three tagged nodes, hence the division: one score gives 3 / 3 = 1.
    auto count_rows = [&] {
        int rows = 0;
        for (const auto& child : stage.overlay()->children())
            if (auto* g = dynamic_cast<platform::Group*>(child.get()))
                for (const auto& c : g->children())
                    rows += c->tag == "leaderboard-row";
        return rows / 3;
    };
    auto tap_tag = [&](const std::string& tag) {
        for (const auto& child : stage.overlay()->children())
            if (auto* g = dynamic_cast<platform::Group*>(child.get()))
                for (const auto& c : g->children())
                    if (c->tag == tag && !c->removed()) {
                        // The bounds are copied before the first touch, so both phases land on the
                        // same centre even if the tap changes the node.
                        const auto b = c->content_bounds();
                        for (auto phase : {platform::TouchPhase::Began, platform::TouchPhase::Ended}) {
                            platform::TouchEvent e;
                            e.phase = phase;
                            e.x = (b.x_min + b.x_max) / 2;
                            e.y = (b.y_min + b.y_max) / 2;
                            stage.dispatch_touch(e);
                        }
                        // count_rows() does not skip removed nodes, so the old board's must be out
                        // of the tree before it runs again: its one row left behind would give (3
                        // + 75) / 3 = 26.
                        stage.end_frame();
                        return true;
                    }
        return false;
    };
    EXPECT_EQ(count_rows(), 1);
    ASSERT_TRUE(tap_tag("leaderboard-next"));
    EXPECT_EQ(service.view_board(), "grp.Tour");
    EXPECT_EQ(count_rows(), 25);

    // A touch anywhere else stops at the backdrop.
    bool below = false;
    // This rectangle fills the scene beneath the overlay, starting from the corner, so the touch
    // at 5, 5 would set the flag if the open view let it through.
    auto under = platform::Rect::create(stage.scenes().get(), 960, 640);
    under->set_anchor(0, 0);
    under->on_touch([&](const platform::TouchEvent&) { return below = true; });
    platform::TouchEvent e;
    e.x = 5;
    e.y = 5;
    stage.dispatch_touch(e);
    EXPECT_FALSE(below);

    EXPECT_EQ(dismissed, 0);
    ASSERT_TRUE(tap_tag("leaderboard-done"));
    EXPECT_FALSE(service.view_open());
    EXPECT_EQ(dismissed, 1);
    // With the view already gone there is nothing to close, and close_view() says so by returning
    // false.
    EXPECT_FALSE(service.close_view());
}

} // namespace
