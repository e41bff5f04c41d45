/*
 * Runs the game's start-up on a headless app and checks what it leaves behind: files in the
 * documents folder, the game state, log lines and the current scene. A test typically prepares the
 * documents folder, calls start(), steps some frames if the result depends on them, and then
 * compares. start() builds a new app and state but keeps the folder, so calling it twice in a test
 * stands for two launches by the same player. Work tied to the start event happens in the first
 * frame, not in start() itself, so tests can still change the state or the badge in between.
 */
#include "core/lifecycle.h"
#include "core/links.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/app/app.h"
#include "platform/storage/config.h"
#include "platform/storage/files.h"
#include "platform/runtime/log.h"
#include "support/clasificaciones.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kShipped = TARVEXA_RESOURCE_DIR;

// The placeholder lets a comparison with a missing file fail with a readable message instead of
// reading an empty optional.
std::string bytes_of(const fs::path& file)
{
    return platform::read_file(file).value_or("<missing>");
}

// mkdtemp replaces the X's in place, which is why it gets the string's own buffer: afterwards
// pattern holds the real folder name.
fs::path fresh_folder()
{
    std::string pattern = (fs::temp_directory_path() / "tarvexa-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "mkdtemp failed";
    return pattern;
}

// A copy of the files start-up reads, so that a test can ship another settings.xml.
fs::path resources_with_settings(const fs::path& root, const std::string& settings_text)
{
    // copy_file throws when the target already exists, so root has to be a folder not used for
    // this before.
    const fs::path res = root / "res";
    fs::create_directories(res);
    for (const char* name : {"pantallas.xml", "build.conf", "cargarifle_avance.mp3", "cargarifle_retroceso.mp3"})
        fs::copy_file(kShipped / name, res / name);
    platform::write_file(res / "settings.xml", settings_text);
    return res;
}

// Changes the first match only and expects the text to carry version 2.0. Without a match it
// records a failure and returns the text as it was, since replacing at npos would throw.
std::string with_version(std::string text, const std::string& version)
{
    const std::string from = "numeroversion='2.0'";
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        text.replace(at, from.size(), "numeroversion='" + version + "'");
    return text;
}

// Owns one temporary root per test, with the documents folder inside it. Tests may point docs_ at
// another subfolder before calling start(), and the root is still removed as a whole.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fresh_folder();
        // Only named here, not created: a first start has to manage without the folder, and tests
        // that place files in it create it themselves.
        docs_ = root_ / "docs";
        // Keep the developer's own Twitter secrets out of the run.
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        // Cleared before each test, so a test that wants credentials sets them itself, before
        // start().
        unsetenv("TARVEXA_TWITTER_KEY");
        unsetenv("TARVEXA_TWITTER_SECRET");
    }
    void TearDown() override
    {
        // The app goes first, while its folder and the state it was started with still exist. Left
        // to the members' destructors, state_ would go before app_, being declared after it.
        app_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Starts the game once, as main does; the previous app (if any) is closed first.
    void start(const fs::path& resources = kShipped, platform::DeviceKind device = platform::DeviceKind::Desktop,
               int width = 960, int height = 640)
    {
        // Closed before state_ is replaced, so the old app never outlives the state it was started
        // with.
        app_.reset();
        state_ = std::make_unique<core::GameState>();
        platform::AppOptions options;
        options.headless = true;
        options.data_dir = docs_;
        options.resources = resources;
        options.device = device;
        options.width = width;
        options.height = height;
        // A fixed seed keeps runs repeatable.
        options.seed = 1;
        options.seed_given = true;
        app_ = std::make_unique<platform::App>(options);
        ASSERT_TRUE(app_->init());
        // Drops what init and earlier starts logged, so counts in the tests begin with this
        // arrancar.
        log_.clear();
        core::arrancar(*app_, *state_);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            app_->step();
    }

    fs::path root_, docs_;
    std::unique_ptr<platform::App> app_;
    std::unique_ptr<core::GameState> state_;
    platform::LogCapture log_;
};

TEST_F(Startup, FirstStartSeedsSettingsAndFadesIntoTheLanguageScreen)
{
    start();
    EXPECT_EQ(bytes_of(docs_ / "settings.xml"), bytes_of(kShipped / "settings.xml"));
    EXPECT_TRUE(state_->recieninstalado);
    EXPECT_FALSE(log_.contains("REAJUSTANDO"));
    EXPECT_TRUE(log_.contains("VERSION SETTINGS: 2.0\n" + std::string(44, '-') + "\n"));

    // A 1000 ms fade: out to black for 500 ms, in for 500 ms, done on frame 60.
    auto& scenes = app_->scenes();
    // The scene must already exist while the transition is still running, because its alpha is
    // read below.
    ASSERT_NE(scenes.find("menu_idioma"), nullptr);
    // 45 frames are 750 ms: 500 ms to black and then 250 of the 500 ms in, so alpha is about 0.5.
    // Another 15 frames reach 1000 ms and end the fade.
    frames(45);
    EXPECT_TRUE(scenes.transitioning());
    EXPECT_NEAR(scenes.find("menu_idioma")->view().alpha, 0.5, 0.05);
    frames(15);
    EXPECT_FALSE(scenes.transitioning());
    EXPECT_EQ(scenes.current_name(), "menu_idioma");
}

// The first start leaves settings.xml in docs_, so the second finds it, does not count as a new
// install and goes to the menu instead of the language screen.
TEST_F(Startup, SecondStartEntersTheMenu)
{
    start();
    start();
    EXPECT_FALSE(state_->recieninstalado);
    EXPECT_FALSE(log_.contains("REAJUSTANDO"));
    frames(60);
    EXPECT_EQ(app_->scenes().current_name(), "menu");
}

TEST_F(Startup, FillsTheGameStateFromTheShippedFiles)
{
    start();
    const core::GameState& g = *state_;
    EXPECT_EQ(g.anchopantalla, 960);
    EXPECT_EQ(g.altopantalla, 640);
    EXPECT_EQ(g.ratiopantalla, 1);
    // Compared with the settings tree and not with literals: the point is that the state follows
    // the entries, numbers through anumero and texts unchanged.
    EXPECT_EQ(g.dificultad, core::anumero(core::valorsetting(g.settings, core::entrada_dificultad)));
    EXPECT_EQ(g.sonido, core::anumero(core::valorsetting(g.settings, core::entrada_sonido)));
    EXPECT_EQ(g.vibracion, core::anumero(core::valorsetting(g.settings, core::entrada_vibracion)));
    EXPECT_EQ(g.pospausa, core::valorsetting(g.settings, core::entrada_pospausa));
    EXPECT_EQ(g.idioma, core::valorsetting(g.settings, core::entrada_idioma));
    EXPECT_FALSE(g.idioma.empty());
    EXPECT_EQ(g.infopantallas.child.size(), 10u);
    EXPECT_EQ(g.modalidad, "");
    EXPECT_EQ(g.ficheropuntos, "");
    EXPECT_EQ(g.indicepuntuacionGC, 0);
    EXPECT_TRUE(g.iniciojuego);
    EXPECT_NE(g.sonidocargar, nullptr);
    EXPECT_NE(g.sonidocargarretroceso, nullptr);
    EXPECT_EQ(app_->audio().volume(), 1);
    EXPECT_FALSE(g.loggedIntoGC);
    EXPECT_FALSE(g.plataforma.has_value());
    EXPECT_EQ(g.usuarioGC, "No name");

    const auto config = platform::read_config_file(kShipped / "build.conf");
    ASSERT_TRUE(config);
    ASSERT_EQ(g.puntuacionesGC.size(), 11u);
    // The first and last of the eleven are compared with build.conf by name, so a table that was
    // shifted or reversed would fail even with the right size.
    EXPECT_EQ(g.puntuacionesGC[0].identificador, config->at("leaderboard.grp.Tour"));
    EXPECT_EQ(g.puntuacionesGC[10].identificador, config->at("leaderboard.grp.Eagles_on_Forest"));
    EXPECT_EQ(log_.count("Array maximo: 11\n"), 1);
    EXPECT_TRUE(log_.contains("Ratio:1\n"));
    EXPECT_EQ(g.TwitterManager.callback, config->at("app.fan_page"));
    // SetUp removed both variables and pointed the configuration folder at an empty place, so no
    // credentials can be found and the client must say so in the log.
    EXPECT_FALSE(g.TwitterManager.configurado());
    EXPECT_TRUE(log_.contains("Twitter: sin configurar"));
}

TEST_F(Startup, TwitterSecretsReachTheClientButNeverTheLog)
{
    const std::string key = "Kq7ZpX2mN8vB4cR1tY6wE";
    const std::string secret = "s3yk1sF3kI5lU4xQ2fT7mN4nU9cS9bX3lX1pM5kU5j";
    // Set before start(), because the client's values are checked as soon as arrancar returns.
    setenv("TARVEXA_TWITTER_KEY", key.c_str(), 1);
    setenv("TARVEXA_TWITTER_SECRET", secret.c_str(), 1);
    start();
    EXPECT_TRUE(state_->TwitterManager.configurado());
    EXPECT_EQ(state_->TwitterManager.consumer_key, key);
    EXPECT_EQ(state_->TwitterManager.consumer_secret, secret);
    // The log was cleared just before arrancar, so this covers whatever start-up printed after
    // receiving the values.
    EXPECT_FALSE(log_.contains(key));
    EXPECT_FALSE(log_.contains(secret));
}

TEST_F(Startup, VersionUpgradesKeepThePlayersChoices)
{
    // shipped and stored are version numbers; the two flags say whether the tour files go and
    // whether the player's settings.xml is written again.
    struct Case {
        std::string shipped, stored;
        bool tour_files_deleted, rewritten;
    };
    // Going from 1.5 to 2.0 deletes the tour files and rewrites the settings. Going from 2.0 to
    // 2.1 rewrites the settings but keeps the tour files. Equal versions touch nothing.
    const Case cases[] = {
        {"2.0", "1.5", true, true},
        {"2.1", "2.0", false, true},
        {"2.0", "2.0", false, false},
    };
    const std::string shipped_text = bytes_of(kShipped / "settings.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored + " -> " + c.shipped);
        // Each case has its own root, so files kept or deleted in one cannot decide the next, and
        // the resource copy finds an empty folder.
        const fs::path case_root = root_ / ("case-" + c.stored + "-" + c.shipped);
        docs_ = case_root / "docs";
        fs::create_directories(docs_);
        const fs::path res = resources_with_settings(case_root, with_version(shipped_text, c.shipped));

        // The player's copy: other choices than the shipped ones, and a trailing line the writer never adds.
        auto tree = core::XmlParser::ParseXmlText(with_version(shipped_text, c.stored));
        ASSERT_TRUE(tree);
        ASSERT_TRUE(core::fijarsetting(*tree, core::entrada_dificultad, "3"));
        ASSERT_TRUE(core::fijarsetting(*tree, core::entrada_idioma, "catala"));
        // The extra newline is the marker: it disappears if start-up writes the file again and
        // stays if the file is left alone, even where the content would be the same.
        const std::string stored_text = core::textosettings(*tree) + "\n";
        platform::write_file(docs_ / "settings.xml", stored_text);
        platform::write_file(docs_ / "puntuaciontour.xml", "<puntuaciones></puntuaciones>\n");
        platform::write_file(docs_ / "tourencurso.xml", "<tour></tour>\n");

        start(res);
        EXPECT_FALSE(state_->recieninstalado);
        EXPECT_EQ(state_->dificultad, 3);
        EXPECT_EQ(state_->idioma, "catala");
        EXPECT_EQ(fs::exists(docs_ / "puntuaciontour.xml"), !c.tour_files_deleted);
        EXPECT_EQ(fs::exists(docs_ / "tourencurso.xml"), !c.tour_files_deleted);
        EXPECT_EQ(log_.contains("--------- REAJUSTANDO PANTALLAS ---------\n"), c.tour_files_deleted);
        const std::string version = c.rewritten ? c.shipped : c.stored;
        EXPECT_TRUE(log_.contains("VERSION SETTINGS: " + version + "\n"));
        EXPECT_EQ(state_->settings.properties.at("numeroversion"), version);
        if (c.rewritten) {
            // The expected file is the player's own tree with only the version changed. Difficulty
            // 3 and catala must therefore survive, which copying the shipped file over it would
            // not achieve.
            tree->properties["numeroversion"] = c.shipped;
            EXPECT_EQ(bytes_of(docs_ / "settings.xml"), core::textosettings(*tree));
        } else {
            EXPECT_EQ(bytes_of(docs_ / "settings.xml"), stored_text);
        }
    }
}

TEST_F(Startup, DamagedSettingsAreKeptAsideAndReseeded)
{
    // The dificultad element is never closed, so the text cannot be parsed even though it names a
    // valid version and value.
    const std::string damaged = "<settings numeroversion='2.0'>\n<dificultad>\n<actual>3</actual>\n</settings>\n";
    fs::create_directories(docs_);
    platform::write_file(docs_ / "settings.xml", damaged);
    start();
    // The player's bytes are kept under another name before the shipped copy takes their place,
    // and the game then behaves as newly installed.
    EXPECT_EQ(bytes_of(docs_ / "settings.xml.damaged"), damaged);
    EXPECT_EQ(bytes_of(docs_ / "settings.xml"), bytes_of(kShipped / "settings.xml"));
    EXPECT_TRUE(state_->recieninstalado);
    EXPECT_EQ(log_.count("settings.xml.damaged"), 1);
    EXPECT_TRUE(log_.contains("Entrando en escena: menu_idioma"));
}

// Files that would break every start: the unusable ones are set aside whole and re-seeded; values that
// would read past a table or hide every picture are repaired to the shipped ones, the original kept aside.
TEST_F(Startup, UnusableSettingsAreSetAsideOrRepairedOnce)
{
    const std::string shipped = bytes_of(kShipped / "settings.xml");
    // Builds a stored file with one bad value and one good choice, so a repair can be told from a
    // full reseed: only a repair keeps "Izquierda".
    const auto changed = [&](std::size_t entrada, const std::string& valor) {
        auto tree = core::XmlParser::ParseXmlText(shipped);
        core::fijarsetting(*tree, core::entrada_pospausa, "Izquierda"); // a choice of the player's to keep
        core::fijarsetting(*tree, entrada, valor);
        return core::textosettings(*tree);
    };
    // Well-formed XML whose only problem is its depth: a parser that calls itself for each level
    // could exhaust the stack on it.
    std::string deep = "<settings numeroversion='2.0'>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    deep += "</settings>\n";
    // 9 and 11 are the lengths of the opening text and of the whole end tag. Both tags change
    // together, so the text still parses and only the root's name is wrong.
    std::string wrong_root = shipped;
    wrong_root.replace(wrong_root.find("<settings"), 9, "<ajustes");
    wrong_root.replace(wrong_root.find("</settings>"), 11, "</ajustes>");
    // Removes the last entry; what is left parses but has four entries instead of five.
    auto four = core::XmlParser::ParseXmlText(shipped);
    four->child.pop_back();

    struct Case {
        std::string name, stored;
        bool reseeded;                  // the whole file set aside and the shipped copy in its place
        std::string dificultad, idioma; // as read afterwards
    };
    // The first three cases lose the whole file, the others just the bad value. "2.0" is repaired
    // although it equals 2 as a number, so being numerically right is not enough for a stored
    // difficulty.
    const Case cases[] = {
        {"nested 100000 deep", deep, true, "2", "english"},
        {"wrong root", wrong_root, true, "2", "english"},
        {"missing entry", core::textosettings(*four), true, "2", "english"},
        {"unknown language", changed(core::entrada_idioma, "klingon"), false, "2", "english"},
        {"difficulty 7", changed(core::entrada_dificultad, "7"), false, "2", "english"},
        {"difficulty 2.0", changed(core::entrada_dificultad, "2.0"), false, "2", "english"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // c is a reference into the array, so its address minus the array's start is the case's
        // index. A copy of the element would break this.
        docs_ = root_ / ("case-" + std::to_string(&c - cases)) / "docs";
        fs::create_directories(docs_);
        platform::write_file(docs_ / "settings.xml", c.stored);
        start();
        // The original is set aside in both kinds of case, also when only one value was repaired.
        EXPECT_EQ(bytes_of(docs_ / "settings.xml.damaged"), c.stored);
        EXPECT_EQ(state_->dificultad, core::anumero(c.dificultad));
        EXPECT_EQ(state_->idioma, c.idioma);
        EXPECT_EQ(state_->recieninstalado, c.reseeded);
        if (c.reseeded) {
            EXPECT_EQ(bytes_of(docs_ / "settings.xml"), shipped);
        } else {
            EXPECT_EQ(state_->pospausa, "Izquierda");
            // The repair has to reach the disk as well as memory, or the next start would meet the
            // bad value again.
            EXPECT_EQ(bytes_of(docs_ / "settings.xml"), core::textosettings(state_->settings));
        }
        // Mended once: the next start finds nothing to set aside.
        start();
        // Looks for a second set-aside file, which would mean that the mended settings were
        // rejected again.
        EXPECT_FALSE(fs::exists(docs_ / "settings.xml.damaged.2"));
        EXPECT_FALSE(log_.contains("damaged"));
    }
}

// Odd values that do no harm are not repaired: "loud" gives sound 0, and "Arriba" stays as text.
// The file must keep its bytes and no copy is set aside.
TEST_F(Startup, ValuesTheGameReadsSafelyAreKeptAsStored)
{
    auto tree = core::XmlParser::ParseXmlText(bytes_of(kShipped / "settings.xml"));
    core::fijarsetting(*tree, core::entrada_sonido, "loud");
    core::fijarsetting(*tree, core::entrada_pospausa, "Arriba");
    fs::create_directories(docs_);
    platform::write_file(docs_ / "settings.xml", core::textosettings(*tree));
    start();
    EXPECT_EQ(state_->sonido, 0);
    EXPECT_EQ(state_->pospausa, "Arriba");
    EXPECT_FALSE(fs::exists(docs_ / "settings.xml.damaged"));
    EXPECT_EQ(bytes_of(docs_ / "settings.xml"), core::textosettings(*tree));
}

TEST_F(Startup, TemporaryFilesOfInterruptedWritesAreRemoved)
{
    fs::create_directories(docs_);
    // The text is cut off inside a tag, as a write stopped halfway would leave it.
    for (const char* name : {"settingstmp.xml", "ficheropuntuaciontmp.xml", "tourencursotmp.xml", "puntuaciontourtmp.xml"})
        platform::write_file(docs_ / name, "<puntuac");
    start();
    for (const char* name : {"settingstmp.xml", "ficheropuntuaciontmp.xml", "tourencursotmp.xml", "puntuaciontourtmp.xml"})
        EXPECT_FALSE(fs::exists(docs_ / name)) << name;
    // One message for each of the four files, so none is removed silently.
    EXPECT_EQ(log_.count(", left by a write that was interrupted"), 4);
}

// A folder nothing can be written to (read-only, full): the game plays on the shipped settings.
TEST_F(Startup, UnwritableDocumentsFolderPlaysOnTheShippedSettings)
{
    fs::create_directories(docs_);
    // Refuses writes during start-up only. The hook is cleared straight after start(), so the
    // frames below and later tests write normally.
    platform::set_write_fault_hook([](std::size_t) { return false; });
    start();
    platform::set_write_fault_hook({});
    EXPECT_FALSE(fs::exists(docs_ / "settings.xml"));
    EXPECT_EQ(state_->idioma, "english");
    EXPECT_EQ(state_->dificultad, 2);
    // The player is told once that changes will not last, not once per failed write.
    EXPECT_EQ(log_.count("changes to them cannot be saved"), 1);
    frames(60);
    EXPECT_EQ(app_->scenes().current_name(), "menu_idioma");
}

TEST_F(Startup, TwentyFourRemindersAfterStartAndAfterEveryResume)
{
    start();
    frames(1); // the start event comes with the first frame
    const auto& services = app_->services();
    for (int round = 1; round <= 3; ++round) {
        // Read again in each round, after the resume has scheduled its own set.
        const auto& pending = services.pending_notifications();
        // Still 24 in rounds 2 and 3: a resume replaces the pending reminders. If it added to
        // them, round 2 would find 48.
        ASSERT_EQ(pending.size(), 24u) << "round " << round;
        for (std::size_t k = 0; k < pending.size(); ++k) {
            // 1296000 seconds are 15 days, so the first reminder is due after 15 days and the
            // last, with k = 23, after 360.
            EXPECT_EQ(pending[k].seconds_from_now, (k + 1) * 1296000.0);
            EXPECT_EQ(pending[k].alert, "Let's go to shoot!!");
            EXPECT_EQ(pending[k].badge, 1);
            EXPECT_EQ(pending[k].sound, "alarm.caf");
        }
        // The log is not cleared between rounds, so the count grows by one with each scheduling
        // and equals the round number.
        EXPECT_EQ(log_.count("Lanzadas Notifiaciones\n"), round);
        app_->suspend();
        app_->resume();
        frames(1);
    }
}

TEST_F(Startup, IosWelcomeAlertOnlyWithABadge)
{
    struct Case {
        platform::DeviceKind device;
        int badge;
        bool alert;
    };
    const Case cases[] = {
        {platform::DeviceKind::Ios, 1, true},
        {platform::DeviceKind::Ios, 0, false},
        {platform::DeviceKind::Android, 3, false},
        {platform::DeviceKind::Desktop, 3, false},
    };
    for (const auto& c : cases) {
        start(kShipped, c.device);
        // Set between start() and the first frame, because the start event that reads the badge
        // arrives with that frame.
        app_->services().set_badge(c.badge);
        frames(1);
        EXPECT_EQ(app_->services().open_alert_title() == "Tarvexa", c.alert) << c.badge;
        // Showing the alert uses up the badge. Where there is no alert, the number stays as it
        // was, such as 3 on Android.
        EXPECT_EQ(app_->services().badge(), c.alert ? 0 : c.badge);
        EXPECT_EQ(log_.contains("Welcome, it's time to shoot again!!"), c.alert);
        EXPECT_EQ(app_->services().pending_notifications().size(), 24u);
    }
}

TEST_F(Startup, StartEventNamesThePlatformAndStartsTheLoginOnIos)
{
    struct Case {
        platform::DeviceKind device;
        const char* plataforma; // "" when unset
        int logins;
    };
    const Case cases[] = {
        {platform::DeviceKind::Ios, "Apple", 1},
        {platform::DeviceKind::Android, "Android", 0},
        {platform::DeviceKind::Desktop, "", 0},
    };
    for (const auto& c : cases) {
        start(kShipped, c.device);
        int logins = 0;
        // Replaces the login action with a counter, so the test sees the request without a real
        // service.
        testing_support::clasificaciones(*state_).alentrar = [&] { ++logins; };
        // Both flags start with the opposite of what the event should leave: iOS must set
        // loggedIntoGC to false, the other devices must leave it alone, and iniciojuego must
        // become true on each device.
        state_->loggedIntoGC = true;
        state_->iniciojuego = false;
        frames(1);
        EXPECT_EQ(state_->plataforma.value_or(""), c.plataforma);
        EXPECT_EQ(logins, c.logins);
        EXPECT_EQ(state_->loggedIntoGC, c.logins == 0);
        EXPECT_TRUE(state_->iniciojuego);
    }
}

TEST_F(Startup, SuspensionDuringALevelReplaysTheMenuShots)
{
    struct Case {
        const char* scene;
        bool leaderboard_view;
        bool iniciojuego_after;
    };
    const Case cases[] = {
        {"bolas", false, true},  // suspended in a level: the shots play again
        {"menu", false, false},  // resumed on the menu: it stays as it was
        {"bolas", true, false},  // back from the Android leaderboard view: nothing changes
    };
    start();
    // One frame more than the 60 of the opening fade, so no transition is running when the first
    // go_to comes.
    frames(61);
    for (const auto& c : cases) {
        app_->scenes().go_to(c.scene);
        frames(1);
        ASSERT_EQ(app_->scenes().current_name(), c.scene);
        // Set to false after entering the scene, so a true value after the resume can only come
        // from the suspension.
        state_->actualizar_iniciojuego(false);
        state_->vistaleaderboard = c.leaderboard_view;
        app_->suspend();
        app_->resume();
        EXPECT_EQ(state_->iniciojuego, c.iniciojuego_after) << c.scene;
        // Expected in each case, also when the flag was set: it excuses one return from the
        // leaderboard view and must not affect the next suspension.
        EXPECT_FALSE(state_->vistaleaderboard);
    }
}

TEST_F(Startup, AndroidResumeAsksForAReconnectionWhenDisconnected)
{
    struct Case {
        bool recieninstalado, connected;
        std::string conexion;
        bool logged_after;
        std::string login_after;
    };
    // Reconnection is asked for only in the first case. While a connection is being made the login
    // mark drops but the text stays. With a live connection, or on a new install, nothing changes.
    const Case cases[] = {
        {false, false, "Normal", false, "Login automatico. Reconectar"},
        {false, false, "Conectando a Google Play", false, "Login automatico"},
        {false, true, "Normal", true, "Login automatico"},
        {true, false, "Normal", true, "Login automatico"},
    };
    for (const auto& c : cases) {
        start(kShipped, platform::DeviceKind::Android);
        frames(1);
        state_->recieninstalado = c.recieninstalado;
        // Starts as true, so a resume that notices the lost connection shows up as a change to
        // false.
        state_->loggedIntoGC = true;
        state_->estadoconexion = c.conexion;
        testing_support::clasificaciones(*state_).alpreguntar = [&] { return c.connected; };
        app_->suspend();
        app_->resume();
        EXPECT_EQ(state_->loggedIntoGC, c.logged_after);
        EXPECT_EQ(state_->estadologin, c.login_after);
    }
}

TEST_F(Startup, OutwardLinksOpenTheConfiguredPages)
{
    start();
    const auto config = platform::read_config_file(kShipped / "build.conf");
    ASSERT_TRUE(config);
    struct Case {
        const char* accion;
        std::string expected; // a fragment of what the services log
    };
    // The action chooses the store, not the device: the same desktop app logs an Android package
    // for one action and an iOS identifier for another.
    const Case cases[] = {
        {"Rate App Actual", "Android package " + config->at("app.android_package")},
        {"Pago Mosaiko", "iOS app " + config->at("mosaiko.ios_id")},
        {"Free Mosaiko", "Android package " + config->at("mosaiko_free.android_package")},
        {"Facebook App Actual", "URL: " + config->at("app.fan_page")},
        {"Facebook Mosaiko", "URL: " + config->at("mosaiko.fan_page")},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a page logged by an earlier action cannot satisfy this one.
        log_.clear();
        EXPECT_TRUE(core::navegacion_enlaces(app_->services(), state_->enlaces, c.accion));
        EXPECT_TRUE(log_.contains(std::string("accion: ") + c.accion + "\n")) << c.accion;
        EXPECT_TRUE(log_.contains(c.expected)) << log_.text();
    }
    log_.clear();
    // An unknown action returns false and logs nothing, not even its name, although it resembles
    // the accepted ones.
    EXPECT_FALSE(core::navegacion_enlaces(app_->services(), state_->enlaces, "Rate Mosaiko"));
    EXPECT_EQ(log_.text(), "");
}

TEST_F(Startup, SmallScreensScaleDown)
{
    // The factors are 800/960 = 0.83 and 480/640 = 0.75. The smaller one is used: at the mean of
    // 0.79 the design's 640 units would need about 507 pixels of the 480 available.
    start(kShipped, platform::DeviceKind::Desktop, 800, 480);
    EXPECT_NEAR(state_->ratiopantalla, 0.75, 1e-6); // the height's factor: the mean's 0.79 would cut it
    EXPECT_TRUE(log_.contains("Ancho:800\nAlto:480\nRatio:0.75\n"));
}

} // namespace
