/*
 * Drives the leaderboard client frame by frame against a scripted service that records the calls
 * it receives, and checks both those calls and the game's state. A login leads to the local
 * player's name and then to the eleven boards, one per frame; a submitted record leads to an
 * alert, and its answer to a reload. Answers arrive on later frames, so the cases must let frames
 * run between a request and its check. The harness owns the application, its state and the
 * service, and the fixture keeps only a plain pointer to the service. The last two cases use no
 * scripted service and go through the real start event instead.
 */
#include "core/leaderboard.h"

#include "platform/services/leaderboard_scripted.h"
#include "platform/runtime/log.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using core::FilaGC;
using platform::ScriptedLeaderboard;
using testing_support::Harness;
using testing_support::HarnessOptions;

// The harness points TMPDIR into its own folder and removes it: each harness here starts from this one.
const std::string kTmpDir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";

// TMPDIR has to be put back before the harness is built, because the previous one left it pointing
// into a folder that is gone.
std::unique_ptr<Harness> harness(HarnessOptions options)
{
    setenv("TMPDIR", kTmpDir.c_str(), 1);
    return std::make_unique<Harness>(options);
}


// One distinct identifier per row, so a request for the wrong row shows up by name.
std::vector<std::string> ids()
{
    std::vector<std::string> out;
    for (int i = 1; i <= 11; ++i)
        out.push_back("CgkIboard" + std::to_string(i));
    return out;
}

// A harness with the leaderboard client installed over a scripted service, on the given platform.
class ClienteGC : public ::testing::Test {
protected:
    void start(const std::string& plataforma, platform::DeviceKind device)
    {
        HarnessOptions options;
        options.device = device;
        // The old harness is destroyed before the new one is built; assigning over it directly
        // would build the new one first and run the old one's clean-up afterwards.
        h.reset();
        h = harness(options);
        auto backend = std::make_unique<ScriptedLeaderboard>();
        // The pointer is taken before the move gives the service to the application. It dies with
        // the harness, so it must be read again after each start.
        service = backend.get();
        h->app().leaderboard().set_backend(std::move(backend));
        auto& estado = h->state();
        // The platform's name in the state and the device kind in the options are separate
        // settings, and callers must pass a pair that agrees. The table is filled before the
        // client is installed, so the client finds its rows ready.
        estado.plataforma = plataforma;
        estado.puntuacionesGC = core::tablapuntuacionesGC(ids());
        core::instalarclienteGC(h->app(), estado);
    }
    void login_ios()
    {
        start("Apple", platform::DeviceKind::Ios);
        h->state().eventos.clasificaciones->login();
        h->run_ms(500);
        // An ASSERT inside a helper ends only the helper, so a failed login is reported but the
        // calling test carries on.
        ASSERT_TRUE(h->state().loggedIntoGC);
    }
    // Rows are counted from 1 and the array from 0: board(3) reads entry 2.
    std::string board(int fila) const { return std::string(core::categoriasGC[static_cast<std::size_t>(fila - 1)]); }

    std::unique_ptr<Harness> h;
    ScriptedLeaderboard* service = nullptr;
};

TEST_F(ClienteGC, AfterLoginTheElevenBoardsAreRequestedInRowOrderOneAtATime)
{
    struct Case {
        std::string plataforma;
        platform::DeviceKind device;
        bool by_category;
        double expected_best; // field 4 of board 2: own best on iOS, top of the global list on Android
    };
    for (const Case& c : {Case{"Apple", platform::DeviceKind::Ios, true, 300},
                          Case{"Android", platform::DeviceKind::Android, false, 900}}) {
        SCOPED_TRACE(c.plataforma);
        start(c.plataforma, c.device);
        // The service is asked by category on iOS and by identifier on Android, so the scripted
        // scores must be stored under the matching name.
        auto name = [&](int fila) { return c.by_category ? board(fila) : ids()[static_cast<std::size_t>(fila - 1)]; };
        // The player is second on this board, which is what tells the two platforms apart: iOS
        // keeps the player's own 300, Android the 900 at the top.
        service->scores[name(2)] = {{1, "rival", 900, "900", 0}, {2, "Tester", 300, "300", 0}};
        service->scores[name(5)] = {{1, "Tester", 42, "42", 0}};
        h->state().eventos.clasificaciones->login();

        std::size_t loads = 0;
        for (int frame = 0; frame < 60; ++frame) {
            h->frames(1);
            const std::size_t now = service->calls_of("load").size();
            // Compared with the frame before, so the count may grow by one at most; a burst would
            // pass a check made only at the end.
            EXPECT_LE(now, loads + 1) << "two boards requested in one frame";
            loads = now;
        }
        std::vector<std::string> expected;
        for (int fila = 1; fila <= 11; ++fila)
            expected.push_back("load " + name(fila) + " Global AllTime 1-25");
        EXPECT_EQ(service->calls_of("load"), expected);
        EXPECT_EQ(h->state().usuarioGC, "Tester");
        for (int fila = 1; fila <= 11; ++fila) {
            const FilaGC& f = h->state().puntuacionesGC[static_cast<std::size_t>(fila - 1)];
            // Only boards 2 and 5 were given scores. An answer without scores leaves its row at
            // "No Cargado", yet the boards after it are still requested.
            EXPECT_EQ(f.estado, fila == 2 || fila == 5 ? "Cargado" : "No Cargado") << fila;
        }
        EXPECT_EQ(h->state().puntuacionesGC[1].puntuacion, c.expected_best);
        EXPECT_EQ(h->state().puntuacionesGC[4].puntuacionformateada, "42");
    }
}

TEST_F(ClienteGC, NothingIsSubmittedAndNoAlertShownWhileNotLoggedIn)
{
    start("Apple", platform::DeviceKind::Ios);
    // Tried both ways, by the direct function and through the event, since either could reach the
    // service without a login.
    core::enviarpuntuacionmaximaGC(h->app(), h->state(), 3, 5000);
    h->state().eventos.clasificaciones->enviarpuntuacionmaxima(3, 5000);
    h->run_ms(200);
    EXPECT_TRUE(service->calls_of("submit").empty());
    EXPECT_FALSE(h->app().services().alert_open());
}

TEST_F(ClienteGC, TheRecordAlertOffersTheBoardAndEveryAnswerReloadsIt)
{
    struct Case {
        int button;
        bool view;
        bool failing; // the service refuses the score: the alert comes all the same
    };
    for (const Case& c : {Case{1, true, false}, Case{2, false, false}, Case{2, false, true}}) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << (c.failing ? ", failing" : ""));
        login_ios();
        service->failing_submissions = c.failing;
        // Forgets the calls made by the login, whose eleven loads would otherwise be counted with
        // the reload checked below.
        service->calls.clear();
        h->state().eventos.clasificaciones->enviarpuntuacionmaxima(3, 1500);
        EXPECT_EQ(service->calls_of("submit"), (std::vector<std::string>{"submit " + board(3) + " 1500"}));
        EXPECT_FALSE(h->app().services().alert_open()); // the answer comes on a later frame
        h->frames(2);
        ASSERT_TRUE(h->app().services().alert_open());
        EXPECT_EQ(h->app().services().open_alert_title(), "Tester");
        // The reload waits for the answer: showing the alert must not request the board by itself.
        EXPECT_TRUE(service->calls_of("load").empty());

        ASSERT_TRUE(h->app().services().answer_alert(c.button));
        EXPECT_EQ(h->app().leaderboard().view_open(), c.view);
        if (c.view) {
            EXPECT_EQ(h->app().leaderboard().view_board(), board(3));
        }
        h->frames(2);
        // The view reads the board for its own rows; the reload follows it.
        const auto loads = service->calls_of("load");
        ASSERT_EQ(loads.size(), c.view ? 2u : 1u);
        EXPECT_EQ(loads.back(), "load " + board(3) + " Global AllTime 1-25");
        // Row 3 is entry 2. The reload shows what the service holds, so a refused score leaves the
        // row at 0 even though the alert appeared.
        EXPECT_EQ(h->state().puntuacionesGC[2].puntuacion, c.failing ? 0 : 1500);
    }
}

TEST_F(ClienteGC, AndroidLoginStates)
{
    // A row scripts the service, presses the listed buttons as alerts appear, and gives the alert
    // titles, the sign-in attempts and the final state expected.
    struct Case {
        std::string name;
        std::string estadologin; // before the procedure runs
        std::function<void(ScriptedLeaderboard&)> script;
        std::vector<int> answers; // alert buttons pressed, in order
        std::vector<std::string> alerts;
        std::vector<std::string> sign_ins;
        bool logged;
        std::string estadologin_after;
        std::string estadoconexion_after;
    };
    // refused_sign_ins counts the refusals still to come, and -1 refuses without end. With 1, the
    // silent attempt fails, the "Info" alert opens, button 1 starts the interactive attempt, and
    // that one succeeds, leaving "Login atendido". Declining, or a second refusal, ends in "No
    // login".
    const Case cases[] = {
        {"silent login works", "Login automatico", [](ScriptedLeaderboard&) {}, {}, {}, {"sign_in silent"}, true,
         "Login automatico", "Normal"},
        {"init error", "Login automatico", [](ScriptedLeaderboard& s) { s.open_error = "no service"; }, {1},
         {"Alert!"}, {}, false, "No login", "Normal"},
        {"refused, player accepts, interactive works", "Login automatico",
         [](ScriptedLeaderboard& s) { s.refused_sign_ins = 1; }, {1}, {"Info"},
         {"sign_in silent", "sign_in interactive"}, true, "Login atendido", "Normal"},
        {"refused, player declines", "Login automatico", [](ScriptedLeaderboard& s) { s.refused_sign_ins = 1; },
         {2}, {"Info"}, {"sign_in silent"}, false, "No login", "Normal"},
        {"refused twice", "Login automatico", [](ScriptedLeaderboard& s) { s.refused_sign_ins = -1; }, {1, 1},
         {"Info", "Alert!"}, {"sign_in silent", "sign_in interactive"}, false, "No login", "Normal"},
        {"reconnect after a resume", "Login automatico. Reconectar", [](ScriptedLeaderboard&) {}, {}, {},
         {"sign_in silent"}, true, "Login automatico", "Normal"},
        {"no login asks nothing", "No login", [](ScriptedLeaderboard&) {}, {}, {}, {}, false, "No login", "Normal"},
        {"attended login asks nothing", "Login atendido", [](ScriptedLeaderboard&) {}, {}, {}, {}, false,
         "Login atendido", "Normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("Android", platform::DeviceKind::Android);
        c.script(*service);
        h->state().estadologin = c.estadologin;
        h->state().eventos.clasificaciones->login();
        std::vector<std::string> alerts;
        std::size_t next = 0;
        for (int frame = 0; frame < 30; ++frame) {
            h->frames(1);
            // Once the listed answers run out, a further alert is left open on purpose, and the
            // check after the loop catches it.
            if (h->app().services().alert_open() && next < c.answers.size()) {
                alerts.push_back(h->app().services().open_alert_title());
                h->app().services().answer_alert(c.answers[next++]);
            }
        }
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_FALSE(h->app().services().alert_open());
        EXPECT_EQ(service->calls_of("sign_in"), c.sign_ins);
        EXPECT_EQ(h->state().loggedIntoGC, c.logged);
        EXPECT_EQ(h->state().estadologin, c.estadologin_after);
        EXPECT_EQ(h->state().estadoconexion, c.estadoconexion_after);
        EXPECT_EQ(h->state().eventos.clasificaciones->conectado(), c.logged);
    }
}

TEST_F(ClienteGC, ReconnectingShowsTheConnectingStateUntilTheAnswer)
{
    start("Android", platform::DeviceKind::Android);
    h->state().estadologin = "Login automatico. Reconectar";
    h->state().eventos.clasificaciones->login();
    // Checked before a frame has run: the ". Reconectar" ending goes at once, so the request to
    // reconnect is used up by this call.
    EXPECT_EQ(h->state().estadologin, "Login automatico");
    EXPECT_EQ(h->state().estadoconexion, "Conectando a Google Play");
    EXPECT_TRUE(service->calls_of("open").empty()); // straight to the silent login
    h->frames(2);
    EXPECT_EQ(h->state().estadoconexion, "Normal");
}

TEST_F(ClienteGC, AndroidLogsInOnceWhenTheMainMenuIsFirstShown)
{
    start("Android", platform::DeviceKind::Android);
    h->go_to("menu_idioma");
    h->run_ms(200);
    EXPECT_TRUE(service->calls.empty());
    // The fade lasts 300 ms. After 100 ms the menu is not yet fully shown and nothing may be
    // called; 400 ms more take it well past the end.
    h->go_to("menu", {platform::Effect::Fade, 300});
    h->run_ms(100);
    EXPECT_TRUE(service->calls.empty()) << "still fading in";
    h->run_ms(400);
    EXPECT_EQ(service->calls_of("open").size(), 1u);
    EXPECT_TRUE(h->state().loggedIntoGC);
    h->go_to("menu_play");
    h->run_ms(100);
    // Coming back to the menu must not open the service again, so the count stays at 1.
    h->go_to("menu");
    h->run_ms(300);
    EXPECT_EQ(service->calls_of("open").size(), 1u);
}

TEST(EsperaReintentoGC, TheNextFrameFirstThenDoublingUpToFourSeconds)
{
    struct Case {
        int intento;
        double ms;
    };
    // Attempt n waits 2^(n-1) frames of 1000 / 60 ms. Attempt 8 waits 128 frames, about 2133 ms;
    // attempt 9 would wait 256, about 4267 ms, and is cut to 4000. Attempt 1000 shows that the
    // doubling does not overflow, and 0 is treated like 1.
    for (const Case& c : {Case{1, 1000.0 / 60}, Case{2, 2000.0 / 60}, Case{5, 16000.0 / 60}, Case{8, 128000.0 / 60},
                          Case{9, 4000}, Case{1000, 4000}, Case{0, 1000.0 / 60}})
        EXPECT_DOUBLE_EQ(core::esperareintentoGC(c.intento), c.ms) << c.intento;
}

TEST_F(ClienteGC, AFailingIosLoginIsRetriedOnLaterFramesBackingOffAndLogged)
{
    start("Apple", platform::DeviceKind::Ios);
    service->refused_sign_ins = -1;
    platform::LogCapture log;
    h->state().eventos.clasificaciones->login();
    std::size_t attempts = 0;
    // Twenty seconds of frames. The first eight waits add up to 255 frames, 4.25 s, which makes 9
    // attempts with the initial one; waits of 4 s then add those at about 8.25, 12.25 and 16.25 s,
    // or 12 in all. The limits below leave two on either side.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        h->frames(1);
        const std::size_t now = service->calls_of("sign_in").size();
        ASSERT_LE(now, attempts + 1) << "two attempts in one frame";
        attempts = now;
    }
    // 8 quick ones within the first ~4 s, then one every 4 s.
    EXPECT_GE(attempts, 10u);
    EXPECT_LE(attempts, 14u);
    // The first wait is 16.67 ms, logged rounded to 17.
    EXPECT_TRUE(log.contains("Reintento login GC 1 en 17 ms"));
    EXPECT_TRUE(log.contains("Reintento login GC 10 en 4000 ms"));
    EXPECT_FALSE(h->state().loggedIntoGC);

    service->refused_sign_ins = 0;
    // Longer than the longest wait of 4 s, so one more attempt is sure to fall due, with time left
    // for the eleven boards.
    h->run_ms(5000);
    EXPECT_TRUE(h->state().loggedIntoGC);
    EXPECT_EQ(service->calls_of("load").size(), 11u);
}

TEST_F(ClienteGC, TheLocalPlayerIsAskedAgainSafelyAndOnlyWhileLoggedIn)
{
    start("Apple", platform::DeviceKind::Ios);
    // The login itself succeeds here and only the player's data stay away. The boards depend on
    // that data, so no load may happen meanwhile.
    service->players_without_data = -1;
    platform::LogCapture log;
    h->state().eventos.clasificaciones->login();
    h->run_ms(10000);
    // The waits are those of the login: one request, eight more within 4.25 s and another at about
    // 8.25 s make ten in 10 s.
    const std::size_t asked = service->calls_of("player").size();
    EXPECT_GE(asked, 8u);
    EXPECT_LE(asked, 12u);
    EXPECT_TRUE(log.contains("Reintento jugador GC 1 en 17 ms"));
    EXPECT_TRUE(service->calls_of("load").empty());

    h->state().loggedIntoGC = false; // the player signs out: the requests stop
    h->run_ms(10000);
    // One more is allowed, for a request already due when the flag was cleared; if the retries
    // went on, 10 s would add at least two.
    EXPECT_LE(service->calls_of("player").size(), asked + 1);

    service->players_without_data = 0;
    // A new login starts the chain again by itself: player first, then the eleven boards.
    h->state().eventos.clasificaciones->login();
    h->run_ms(1000);
    EXPECT_EQ(h->state().usuarioGC, "Tester");
    EXPECT_EQ(service->calls_of("load").size(), 11u);
}

TEST(ClienteGCArranque, OnIosTheStartEventLogsInToTheDesktopBoards)
{
    HarnessOptions options;
    options.device = platform::DeviceKind::Ios;
    options.run_startup = true;
    auto owner = harness(options);
    Harness& h = *owner;
    // No login is called here: with run_startup and an iOS device, the start event has to do it.
    h.run_ms(3000);
    EXPECT_TRUE(h.state().loggedIntoGC);
    EXPECT_EQ(h.state().usuarioGC, platform::login_name());
    EXPECT_TRUE(h.document_exists("leaderboards.sqlite"));

    // A record goes into the database and comes back as the row's best after the alert.
    h.state().eventos.clasificaciones->enviarpuntuacionmaxima(4, 2500);
    h.run_ms(500);
    ASSERT_TRUE(h.app().services().alert_open());
    // Button 2 closes the alert without opening the board's view, so the row can only be filled by
    // the reload.
    h.app().services().answer_alert(2);
    h.run_ms(500);
    // Board 4 is entry 3, and its formatted text carries a thousands separator, unlike the plain
    // number beside it.
    EXPECT_EQ(h.state().puntuacionesGC[3].estado, "Cargado");
    EXPECT_EQ(h.state().puntuacionesGC[3].puntuacion, 2500);
    EXPECT_EQ(h.state().puntuacionesGC[3].puntuacionformateada, "2,500");
}

TEST(ClienteGCArranque, WithoutADeviceNothingLogsIn)
{
    HarnessOptions options;
    // The same start as the case above with the device left unset, so the device alone accounts
    // for the difference; not even the database file may be created.
    options.run_startup = true;
    auto owner = harness(options);
    Harness& h = *owner;
    h.run_ms(2000);
    EXPECT_FALSE(h.state().loggedIntoGC);
    EXPECT_FALSE(h.document_exists("leaderboards.sqlite"));
}

} // namespace
