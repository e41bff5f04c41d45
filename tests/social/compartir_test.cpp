/*
 * Plays the sharing of a result on Twitter and Facebook from the result windows, with both
 * networks answered by the test and time moved on by hand through h->run_ms. In a single window a
 * press adds 10000 points to the score and the stored ranking before anything is sent; success
 * keeps them and failure takes them back, while a tour is shared without a bonus. Tests press a
 * button, let the wait for the picture pass, then answer, refuse or stay silent, and check status
 * text, status picture, ranking and submitted records. The fixture owns both scripted networks, so
 * the flows must be dropped before it goes.
 */
#include "social/compartir.h"

#include "core/textos.h"
#include "platform/network/facebook.h"
#include "platform/runtime/log.h"
#include "results/ventanas_support.h"
#include "support/clasificaciones.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using results::VentanaResultado;
using results::VentanaSingle;
using ventanas_support::VentanasTest;

constexpr const char* kAppId = "481726395018342";
constexpr const char* kFanPage = "https://www.example.com/tarvexa/fans";

// A Twitter client the test answers: it keeps each tweet with its three answers.
class TwitterGuionado : public social::ClienteTwitter {
public:
    // The three answers are kept as callbacks, so a test chooses when an attempt ends and can also
    // answer one the flow has already given up.
    struct Tweet {
        std::string mensaje, foto;
        std::function<void()> exito, cancelado, fallo;
    };
    void tweet(const std::string& mensaje, const std::string& foto, std::function<void()> exito,
               std::function<void()> cancelado, std::function<void()> fallo) override
    {
        tweets.push_back({mensaje, foto, std::move(exito), std::move(cancelado), std::move(fallo)});
    }
    bool autorizado() override { return conautorizacion; }
    bool configurado() override { return conclave; }
    void cerrarvista() override { ++cierres; }

    std::vector<Tweet> tweets;
    // By default an authorisation is stored and a key is present, which gives the short watchdog
    // and the text-only retry; tests of the sign-in or of the missing key change these after
    // resetting the client.
    bool conautorizacion = true;
    bool conclave = true;
    // Counts requests to close the sign-in view, which are expected on success as well as when a
    // sign-in runs out of time.
    int cierres = 0;
};

TEST(Textocompartir, ScreenAndTourMessagesWithTheFanPageWithoutItsScheme)
{
    // One row per wording: the screen name is passed for the tour too, but its text must not
    // contain it.
    struct Case {
        const char* tipo;
        long long puntos;
        const char* fanpage;
        const char* texto;
    };
    // The rows cover both schemes being cut off, an address without one left as it is, dots every
    // three digits (1234567 gives 1.234.567) and a minus sign kept in front of the grouped digits
    // (-1500 gives -1.500).
    for (const Case& c : {
             Case{"Pantalla", 10500, kFanPage,
                  "New score of 10.500 in screen 'Classic Ducks' from game 'Tarvexa' (www.example.com/tarvexa/fans)"},
             Case{"Tour", 1234567, "http://fans.example.org",
                  "New score of 1.234.567 in 'Tour Modality' from game 'Tarvexa' (fans.example.org)"},
             Case{"Pantalla", -1500, "fans.example.org",
                  "New score of -1.500 in screen 'Classic Ducks' from game 'Tarvexa' (fans.example.org)"},
         })
        EXPECT_EQ(social::textocompartir(c.tipo, c.puntos, "Classic Ducks", c.fanpage), c.texto) << c.tipo;
}

class Compartir : public VentanasTest {
protected:
    void SetUp() override
    {
        // The base goes first because everything after it works through h.
        VentanasTest::SetUp();
        jugando(1, "Single-Aleatorio");
        h->results().instalarcompartir(social::nuevoscompartir({twitter, facebook, kAppId, kFanPage}));
        auto& estado = h->state();
        estado.loggedIntoGC = true;
        // Submitted records are noted here as row and points, so a test can tell that a score went
        // out once, late or not at all.
        testing_support::clasificaciones(estado).alenviar = [this](int fila, double puntos) {
            enviados.push_back({fila, puntos});
        };
        estado.puntuacionesGC = core::tablapuntuacionesGC({});
    }
    // The flows were built on twitter and facebook, members of this class that are destroyed
    // before the inherited ones, so they are dropped while both still exist. Dropping them also
    // ends a share that is still running.
    void TearDown() override { h->results().instalarcompartir(nullptr); }

    // A fresh game gets the flows again: they belong to the game's result module, which goes with it.
    void nuevo()
    {
        VentanasTest::nuevo();
        h->results().instalarcompartir(social::nuevoscompartir({twitter, facebook, kAppId, kFanPage}));
    }

    // Asked from the state on each call, so it follows a change of the file in use.
    std::string fichero() const { return h->state().ficheropuntos; }
    // The stored values of the screen, best first.
    std::vector<std::string> guardados() const
    {
        // Reads the file again each time, so the tests compare what was really stored and not what
        // the window shows.
        std::vector<std::string> out;
        for (const auto& e : results::leerpuntuaciones(h->app().folders(), fichero()).entradas)
            out.push_back(e.valor);
        return out;
    }
    // The status picture of that name, from the language folder or the neutral stand-in.
    const platform::DisplayObject* estado(const std::string& imagen) const
    {
        // Either lookup may find nothing, and then the result is null; callers that use the
        // picture directly must be sure it is up.
        const auto* o = h->find_image("english/" + imagen);
        return o ? o : h->find_image(imagen);
    }
    bool visible(const std::string& imagen) const
    {
        // A picture that is absent and one that is present but hidden both count as not visible.
        const auto* o = estado(imagen);
        return o && testing_support::shown(*o);
    }
    std::string foto() const { return (h->temporary() / "pantallapuntos.jpg").string(); }
    // Facebook's status belongs to the result module, whereas Twitter's belongs to the window. It
    // is returned by reference, so a caller that keeps it sees later changes.
    const std::string& estadofacebook() const { return h->results().estado().estadofacebook; }

    // A single window of 500 with 300 and 900 stored, the share buttons faded in.
    std::shared_ptr<VentanaSingle> ventana500()
    {
        // The ranking is written before the window is made, so 500 enters between the two as 900,
        // 500, 300. With the bonus it becomes 10500 and moves to the top.
        guardarpuntuaciones(fichero(), {900, 300});
        auto v = single(500);
        enviados.clear(); // the window's own record submission; only the shares' are looked at here
        return v;
    }
    // Facebook pressed and both logins answered: the photo post is out.
    void facebookhastapublicar()
    {
        // Needs a facebook without earlier requests, since exactly one is expected at the end. The
        // 1600 ms cover the wait for the picture. The first login asks for no permissions and the
        // second for publishing. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_TRUE(h->tap_button("facebook"));
        h->run_ms(1600);
        ASSERT_TRUE(facebook.answer_login("login"));
        ASSERT_TRUE(facebook.answer_login("login"));
        ASSERT_EQ(facebook.requests().size(), 1u);
    }

    TwitterGuionado twitter;
    platform::ScriptedFacebook facebook;
    struct Envio {
        int fila;
        double puntos;
    };
    std::vector<Envio> enviados;
};

TEST_F(Compartir, FacebookShareOfAScreenPostsThePictureWithTheBonusAndKeepsIt)
{
    auto v = ventana500();
    platform::LogCapture log;
    ASSERT_TRUE(h->tap_button("facebook"));
    // The text already carries the score with the bonus, 500 + 10000, because the bonus is added
    // before the message is made.
    const std::string mensaje =
        "New score of 10.500 in screen '" + pantalla(1).nombre + "' from game 'Tarvexa' (www.example.com/tarvexa/fans)";
    // The line logs the status as it was before the press; the press then changes it to "In
    // progress".
    EXPECT_TRUE(log.contains("statusfacebook: Not sent"));
    EXPECT_TRUE(log.contains("Mensaje Facebook: " + mensaje));
    EXPECT_EQ(estadofacebook(), "In progress");
    // The bonus is in the ranking and the file at once; the post waits for the picture that shows it.
    EXPECT_EQ(v->S, 10500);
    EXPECT_EQ(guardados(), (std::vector<std::string>{"10500", "900", "300"}));
    // The new row is redrawn along with the ranking: it was second with 500 and is now first with
    // 10.500.
    EXPECT_EQ(contenidos("filanueva"), (std::vector<std::string>{"1", "10.500", v->hoy}));
    h->run_ms(1000);
    EXPECT_TRUE(visible("facebook_sending.png"));
    // After 1000 ms the sending picture is up but no login has been asked for; that comes within
    // the next 500 ms.
    EXPECT_TRUE(facebook.logins().empty());
    h->run_ms(500);
    ASSERT_EQ(facebook.logins().size(), 1u);
    EXPECT_EQ(facebook.logins()[0].app_id, kAppId);
    EXPECT_TRUE(facebook.logins()[0].permissions.empty());

    ASSERT_TRUE(facebook.answer_login("login"));
    EXPECT_TRUE(log.contains("LOGIN INICIAL CORRECTO: FACEBOOK Session Status: login"));
    ASSERT_EQ(facebook.logins().size(), 2u);
    // The right to publish is asked for in a second login, and only once the first has succeeded.
    EXPECT_EQ(facebook.logins()[1].permissions, (std::vector<std::string>{"publish_actions"}));
    ASSERT_TRUE(facebook.answer_login("login"));
    ASSERT_EQ(facebook.requests().size(), 1u);
    const auto& post = facebook.requests()[0];
    EXPECT_EQ(post.path, "me/photos");
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.params.message, mensaje);
    EXPECT_EQ(post.params.source, std::filesystem::path(foto()));
    EXPECT_TRUE(std::filesystem::exists(post.params.source)); // renewed 750 ms after the bonus

    // The first argument is the error flag, so false means the post was accepted.
    ASSERT_TRUE(facebook.answer_request(false, R"({"id":"1"})"));
    EXPECT_TRUE(log.contains(R"(event.response: {"id":"1"})"));
    EXPECT_FALSE(visible("facebook_sending.png"));
    EXPECT_TRUE(visible("facebook_success_sent.png"));
    // Success is not final at once: the status stays "In progress" while the success picture
    // stands, about 3000 ms, and the record is submitted only at the end of that time. The steps
    // of 2900 and 200 ms check both sides of that limit.
    EXPECT_EQ(estadofacebook(), "In progress");
    h->run_ms(2900);
    EXPECT_TRUE(enviados.empty());
    h->run_ms(200);
    EXPECT_EQ(estadofacebook(), "Sent");
    EXPECT_FALSE(visible("facebook_success_sent.png"));
    ASSERT_EQ(enviados.size(), 1u);
    // The record goes to the row the state holds for this screen, with the bonus included.
    EXPECT_EQ(enviados[0].fila, static_cast<int>(h->state().indicepuntuacionGC));
    EXPECT_EQ(enviados[0].puntos, 10500);
    EXPECT_EQ(guardados(), (std::vector<std::string>{"10500", "900", "300"}));
}

TEST_F(Compartir, EveryFacebookFailureEndsFailedWithTheBonusTakenBack)
{
    struct Case {
        const char* nombre;
        // The harness is passed as well because the case without an answer fails by letting time
        // pass instead of by a reply.
        std::function<void(platform::ScriptedFacebook&, testing_support::Harness&)> fallo;
        const char* linea;     // logged by the failure
        bool imagenfallo;      // the fail picture stands for 3000 ms before "Failed"
    };
    // The failures follow the order of the flow: first login, publishing login, post. A cancelled
    // publishing login is the exception in the table, as it ends in "Failed" straight away without
    // a picture.
    const std::vector<Case> casos = {
        {"first login refused", [](auto& fb, auto&) { fb.answer_login("loginFailed"); },
         "LOGIN INICIAL FALLIDO: FACEBOOK Session Status: loginFailed", true},
        {"publishing login refused",
         [](auto& fb, auto&) { fb.answer_login("login"), fb.answer_login("loginFailed"); },
         "SEGUNDO LOGIN FALLIDO: FACEBOOK Session Status: loginFailed", true},
        {"post refused",
         [](auto& fb, auto&) { fb.answer_login("login"), fb.answer_login("login"), fb.answer_request(true, "denied"); },
         "FALLO EN PUBLICAR. isError: true", true},
        {"publishing login cancelled",
         [](auto& fb, auto&) { fb.answer_login("login"), fb.answer_login("loginCancelled"); }, "", false},
        {"no answer", [](auto&, auto& h) { h.run_ms(30100); }, "CANCELANDO FACEBOOK POR TIEMPO", true},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nombre);
        nuevo();
        jugando(1, "Single-Aleatorio");
        // Assigned in place, so the flows that nuevo has just installed go on using this same
        // object, now without old logins or requests.
        facebook = {};
        auto v = ventana500();
        platform::LogCapture log;
        ASSERT_TRUE(h->tap_button("facebook"));
        h->run_ms(1600);
        // The bonus must be in the file before the failure, or the later check that it was taken
        // back would prove nothing.
        ASSERT_EQ(guardados(), (std::vector<std::string>{"10500", "900", "300"}));
        c.fallo(facebook, *h);
        EXPECT_TRUE(log.contains(c.linea));
        EXPECT_FALSE(visible("facebook_sending.png"));
        EXPECT_EQ(visible("facebook_fail_sent.png"), c.imagenfallo);
        if (c.imagenfallo) {
            // The fail picture holds the status for 3000 ms, so the 3100 ms below go just past it.
            EXPECT_EQ(estadofacebook(), "In progress");
            h->run_ms(3100);
        }
        EXPECT_FALSE(visible("facebook_fail_sent.png"));
        EXPECT_EQ(estadofacebook(), "Failed");
        EXPECT_EQ(v->S, 500);
        // The score returns to 500 in the file as well as in the window, and drops from first
        // place to second.
        EXPECT_EQ(guardados(), (std::vector<std::string>{"900", "500", "300"}));
        EXPECT_EQ(contenidos("filanueva"), (std::vector<std::string>{"2", "500", v->hoy}));
        EXPECT_TRUE(enviados.empty());
    }
}

TEST_F(Compartir, AFacebookSuccessAfterTheWatchdogEndsSentWithoutTheBonus)
{
    auto v = ventana500();
    facebookhastapublicar();
    // Together with the 1600 ms of the helper this makes 31700 ms since the press, past the 1000
    // ms wait and the 30000 ms watchdog, while the fail picture is still up.
    h->run_ms(30100);
    EXPECT_TRUE(visible("facebook_fail_sent.png"));
    // The post did reach Facebook, so the status must still end as "Sent", but the bonus is taken
    // back and no record is submitted.
    facebook.answer_request(false, "{}");
    h->run_ms(3100);
    EXPECT_EQ(v->S, 500);
    h->run_ms(3100);
    EXPECT_EQ(estadofacebook(), "Sent");
    EXPECT_EQ(guardados(), (std::vector<std::string>{"900", "500", "300"}));
    EXPECT_TRUE(enviados.empty());
}

TEST_F(Compartir, AFacebookSignInLeftWaitingIsClosedAtTheWatchdogAndItsLateAnswerIgnored)
{
    auto v = ventana500();
    ASSERT_TRUE(h->tap_button("facebook"));
    h->run_ms(1600);
    ASSERT_EQ(facebook.logins().size(), 1u);
    EXPECT_EQ(facebook.closes(), 0);
    // The total is now 31600 ms, past the watchdog at about 31000, which also has to close the
    // sign-in left open.
    h->run_ms(30000);
    EXPECT_EQ(facebook.closes(), 1);
    h->run_ms(3100);
    ASSERT_EQ(estadofacebook(), "Failed");
    facebook.answer_login("login");
    h->run_ms(100);
    // An accepted first login would ask for the publishing one, so a count still at 1 shows that
    // the late answer started nothing.
    EXPECT_EQ(facebook.logins().size(), 1u);
    EXPECT_EQ(estadofacebook(), "Failed");
    EXPECT_EQ(v->S, 500);
}

TEST_F(Compartir, ClosingTheGameDuringAShareTakesItsBonusBackAndKeepsASuccessfulOne)
{
    struct Case {
        const char* nombre;
        std::function<void()> antes; // what happened before the game closed
        // In the last case the tweet raised 500 to 10500 for good and Facebook raised it to 20500
        // for the moment; closing takes back only the second bonus.
        std::vector<std::string> guardados;
    };
    const std::vector<Case> casos = {
        {"tweet running", [this] { h->tap_button("twitter"), h->run_ms(1100); }, {"900", "500", "300"}},
        {"Facebook running", [this] { h->tap_button("facebook"), h->run_ms(1600); },
         {"900", "500", "300"}},
        {"tweet sent, Facebook running",
         [this] {
             // The tweet exists only after the wait for the picture, so tweets[0] can be answered
             // after 1100 ms but not right after the press. The 3100 ms then let the success
             // picture finish, since Facebook does nothing while a tweet is in progress.
             h->tap_button("twitter"), h->run_ms(1100), twitter.tweets[0].exito(), h->run_ms(3100);
             h->tap_button("facebook"), h->run_ms(1600);
         },
         {"10500", "900", "300"}},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nombre);
        nuevo();
        jugando(1, "Single-Aleatorio");
        twitter = {};
        facebook = {};
        h->results().instalarcompartir(social::nuevoscompartir({twitter, facebook, kAppId, kFanPage}));
        ventana500();
        c.antes();
        // Removing the flows stands for the game closing: the unfinished share has to be settled
        // here, as no later timer will do it.
        h->results().instalarcompartir(nullptr);
        EXPECT_EQ(guardados(), c.guardados);
    }
}

TEST_F(Compartir, TweetOfAScreenWithAStoredAuthorisationSendsThePictureAndKeepsTheBonus)
{
    auto v = ventana500();
    platform::LogCapture log;
    ASSERT_TRUE(h->tap_button("twitter"));
    EXPECT_TRUE(log.contains("statustweet: Not sent"));
    EXPECT_EQ(v->estadotwitter, "In progress");
    EXPECT_EQ(guardados(), (std::vector<std::string>{"10500", "900", "300"}));
    h->run_ms(900);
    // The tweet waits for the picture with the new score: none after 900 ms, one by 1100.
    EXPECT_TRUE(twitter.tweets.empty());
    h->run_ms(200);
    ASSERT_EQ(twitter.tweets.size(), 1u);
    EXPECT_TRUE(visible("tweet_sending.png"));
    EXPECT_EQ(twitter.tweets[0].mensaje, "New score of 10.500 in screen '" + pantalla(1).nombre +
                                              "' from game 'Tarvexa' (www.example.com/tarvexa/fans)");
    EXPECT_EQ(twitter.tweets[0].foto, foto());
    EXPECT_TRUE(std::filesystem::exists(foto()));

    twitter.tweets[0].exito();
    EXPECT_TRUE(log.contains("Tweet Publicado"));
    EXPECT_EQ(twitter.cierres, 1);
    EXPECT_TRUE(visible("tweet_success_sent.png"));
    EXPECT_EQ(v->estadotwitter, "In progress");
    h->run_ms(3100);
    EXPECT_EQ(v->estadotwitter, "Sent");
    EXPECT_FALSE(visible("tweet_success_sent.png"));
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0].puntos, 10500);
    EXPECT_EQ(v->S, 10500);
    // Nothing expires later: the watchdog was stopped by the success.
    h->run_ms(30000);
    // The 30000 ms are longer than the 25000 an authorised attempt is given, so a watchdog still
    // running would have shown itself.
    EXPECT_EQ(v->estadotwitter, "Sent");
    EXPECT_FALSE(visible("tweet_fail_sent.png"));
}

TEST_F(Compartir, WithTheNetworkDownTheTweetIsRetriedAsTextThenFailsAndTheBonusGoes)
{
    auto v = ventana500();
    ASSERT_TRUE(h->tap_button("twitter"));
    h->run_ms(1100);
    ASSERT_EQ(twitter.tweets.size(), 1u);
    // With an authorisation stored, a failed attempt with the picture is followed by one more
    // without it; an empty foto marks that one.
    twitter.tweets[0].fallo();
    // The text-only retry goes at once, with the same message and the sending picture still up.
    ASSERT_EQ(twitter.tweets.size(), 2u);
    EXPECT_EQ(twitter.tweets[1].mensaje, twitter.tweets[0].mensaje);
    EXPECT_EQ(twitter.tweets[1].foto, "");
    EXPECT_EQ(v->modotwitter, "Texto");
    EXPECT_TRUE(visible("tweet_sending.png"));
    EXPECT_EQ(v->S, 10500); // the retry adds no second bonus
    // The first attempt's late answers are not heard.
    twitter.tweets[0].exito();
    EXPECT_EQ(v->estadotwitter, "In progress");
    twitter.tweets[1].fallo();
    EXPECT_TRUE(visible("tweet_fail_sent.png"));
    // The mode goes back to the picture after the final failure, so the next press in this window
    // begins with it again.
    EXPECT_EQ(v->modotwitter, "Imagen");
    EXPECT_EQ(v->estadotwitter, "In progress");
    h->run_ms(3100);
    EXPECT_EQ(v->estadotwitter, "Failed");
    EXPECT_EQ(v->S, 500);
    EXPECT_EQ(guardados(), (std::vector<std::string>{"900", "500", "300"}));
    EXPECT_EQ(twitter.tweets.size(), 2u);
}

TEST_F(Compartir, TweetWatchdogsAllowLongerForASignInAndEndAsTheAuthorisationDecides)
{
    struct Case {
        bool autorizado;
        // The time counts from the sending of the tweet, which comes about 1000 ms after the
        // press.
        double vigilante;  // ms the attempt with the picture is given
        std::size_t tweets; // attempts once it has run out
        const char* estado; // right after it ran out
    };
    for (const Case& c : {Case{true, 25000, 2, "In progress"}, Case{false, 120000, 1, "In progress"}}) {
        SCOPED_TRACE(c.autorizado);
        nuevo();
        jugando(1, "Single-Aleatorio");
        twitter = {};
        twitter.conautorizacion = c.autorizado;
        auto v = ventana500();
        ASSERT_TRUE(h->tap_button("twitter"));
        // Stops 200 ms short of the limit, and the 400 ms below end 200 ms past it: 25800 and
        // 26200 ms with an authorisation, 120800 and 121200 without.
        h->run_ms(1000 + c.vigilante - 200);
        EXPECT_EQ(twitter.tweets.size(), 1u);
        EXPECT_TRUE(visible("tweet_sending.png"));
        h->run_ms(400);
        EXPECT_EQ(twitter.tweets.size(), c.tweets);
        EXPECT_EQ(v->estadotwitter, c.estado);
        // Without an authorisation the timeout is final, whereas with one it leads to the
        // text-only attempt and the fail picture has to wait for that.
        EXPECT_EQ(visible("tweet_fail_sent.png"), !c.autorizado);
        if (c.autorizado) {
            EXPECT_EQ(v->modotwitter, "Texto");
            // The retry starts at about 26000 ms and has 25000 of its own, so it runs out at about
            // 51000; this step reaches 51400.
            h->run_ms(25200); // the text-only attempt's own watchdog
            EXPECT_TRUE(visible("tweet_fail_sent.png"));
        } else {
            EXPECT_EQ(twitter.cierres, 1); // the sign-in view does not stay behind
        }
        h->run_ms(3100);
        EXPECT_EQ(v->estadotwitter, "Failed");
        EXPECT_EQ(v->S, 500);
        EXPECT_EQ(guardados(), (std::vector<std::string>{"900", "500", "300"}));
    }
}

// Without a consumer key the press is answered with an alert in the player's language, and no bonus.
// A sign-in the player must go through in the browser gets the person's time, not the network's.
TEST_F(Compartir, FacebookWatchdogWaitsLongerForASignInInTheBrowser)
{
    for (const bool conectado : {true, false}) {
        SCOPED_TRACE(conectado);
        nuevo();
        jugando(1, "Single-Aleatorio");
        facebook = {};
        // Set after the reset above, which would otherwise put it back to its default.
        facebook.set_signed_in(conectado);
        auto v = ventana500();
        ASSERT_TRUE(h->tap_button("facebook"));
        h->run_ms(31200); // the post waits 1000 ms for the picture, then the watchdog runs
        // At 31200 ms the 1000 + 30000 of a signed-in player are over, but a sign-in in the
        // browser is still given time.
        EXPECT_EQ(facebook.closes(), conectado ? 1 : 0);
        h->run_ms(90000);
        // At 121200 ms the longer limit, 1000 + 120000, is over too. The count is 1 in both
        // rounds, so the signed-in one did not close a second time.
        EXPECT_EQ(facebook.closes(), 1);
        h->run_ms(3500);
        EXPECT_EQ(estadofacebook(), "Failed");
        EXPECT_EQ(v->S, 500);
    }
}

TEST_F(Compartir, WithoutATwitterKeyThePlayerIsToldWhyAndNoBonusIsTaken)
{
    for (const std::string idioma : {"english", "aleman"}) {
        SCOPED_TRACE(idioma);
        nuevo();
        jugando(1, "Single-Aleatorio");
        // The language is set after nuevo, which brings a fresh state, and before the press that
        // picks the alert's text.
        h->state().idioma = idioma;
        twitter = {};
        twitter.conclave = false;
        auto v = ventana500();
        ASSERT_TRUE(h->tap_button("twitter"));
        // Well past the 1100 ms in which a tweet would have gone out, so the empty list means that
        // none was started.
        h->run_ms(2000);
        EXPECT_TRUE(twitter.tweets.empty());
        const std::string titulo = idioma == "english" ? "Twitter is not set up" : "Twitter ist nicht eingerichtet";
        EXPECT_EQ(h->app().services().open_alert_title(), titulo);
        // Guards against the text key itself being shown in place of its wording.
        EXPECT_NE(h->app().services().open_alert_title(), "alert.twitter.nokey.title");
        EXPECT_EQ(v->S, 500);
        EXPECT_EQ(v->estadotwitter, "Not sent");
        EXPECT_EQ(guardados(), (std::vector<std::string>{"900", "500", "300"}));
        // Answers the alert so that it does not stay open into the next language's round.
        EXPECT_TRUE(h->app().services().answer_alert(1));
    }
    // Every language has its own wording.
    const auto& folders = h->app().folders();
    const std::string english = core::textoidioma(folders, "english", "alert.twitter.nokey");
    // A language whose text is the same as the English one fails, which catches an entry that was
    // never translated.
    for (const char* idioma : {"spanish", "chino", "indonesio", "frances", "portugues", "italiano", "catala", "ruso",
                               "turco", "aleman"})
        EXPECT_NE(core::textoidioma(folders, idioma, "alert.twitter.nokey"), english) << idioma;
}

TEST_F(Compartir, CancellingTheSignInIsAFinalFailureWithoutARetry)
{
    twitter.conautorizacion = false;
    auto v = ventana500();
    ASSERT_TRUE(h->tap_button("twitter"));
    h->run_ms(1100);
    ASSERT_EQ(twitter.tweets.size(), 1u);
    // Cancelling during a sign-in is the player's own decision, so unlike a network failure it
    // brings no text-only attempt.
    twitter.tweets[0].cancelado();
    EXPECT_EQ(twitter.tweets.size(), 1u);
    EXPECT_TRUE(visible("tweet_fail_sent.png"));
    h->run_ms(3100);
    EXPECT_EQ(v->estadotwitter, "Failed");
    EXPECT_EQ(guardados(), (std::vector<std::string>{"900", "500", "300"}));
    // A later press tries again with the picture and the bonus.
    ASSERT_TRUE(h->tap_button("twitter"));
    h->run_ms(1100);
    ASSERT_EQ(twitter.tweets.size(), 2u);
    EXPECT_EQ(twitter.tweets[1].foto, foto());
    // The first bonus was taken back, so this one starts from 500 again and gives 10500, not
    // 20500.
    EXPECT_EQ(v->S, 10500);
}

TEST_F(Compartir, WhileOneNetworkSharesTheOtherAndTheFooterDoNothing)
{
    auto v = ventana500();
    ASSERT_TRUE(h->tap_button("twitter"));
    h->run_ms(1100);
    platform::LogCapture log;
    // The button does take the press, so the tap succeeds; it is the flow that must ignore it
    // while the tweet is in progress.
    ASSERT_TRUE(h->tap_button("facebook"));
    h->run_ms(2000);
    EXPECT_TRUE(log.contains("statusfacebook: Not sent"));
    EXPECT_EQ(estadofacebook(), "Not sent");
    EXPECT_TRUE(facebook.logins().empty());
    ASSERT_TRUE(h->tap_button("repeat"));
    h->run_ms(500);
    // The footer's repeat button must not leave the window in the middle of a share, so the scene
    // stays the same.
    EXPECT_EQ(h->current_scene(), "nivel_prueba");
    twitter.tweets[0].exito();
    h->run_ms(3100);

    ASSERT_TRUE(h->tap_button("facebook"));
    h->run_ms(1600);
    ASSERT_EQ(facebook.logins().size(), 1u);
    // Cleared so that the check below sees only what the Twitter press writes. In this direction
    // not even the status is logged.
    log.clear();
    ASSERT_TRUE(h->tap_button("twitter"));
    h->run_ms(4000);
    EXPECT_FALSE(log.contains("statustweet:"));
    EXPECT_EQ(twitter.tweets.size(), 1u);
    EXPECT_EQ(v->estadotwitter, "Sent");
    // One bonus from each network, 500 + 10000 + 10000; the ignored presses added nothing.
    EXPECT_EQ(v->S, 20500);
}

TEST_F(Compartir, PressingANetworkAlreadySentShowsTheAlreadySentPictureAndSharesNothing)
{
    auto v = ventana500();
    ASSERT_TRUE(h->tap_button("twitter"));
    h->run_ms(1100);
    twitter.tweets[0].exito();
    h->run_ms(3100);
    facebookhastapublicar();
    facebook.answer_request(false, "{}");
    h->run_ms(3100);
    ASSERT_EQ(v->estadotwitter, "Sent");
    ASSERT_EQ(estadofacebook(), "Sent");
    EXPECT_EQ(guardados(), (std::vector<std::string>{"20500", "900", "300"}));

    for (const std::string red : {"twitter", "facebook"}) {
        SCOPED_TRACE(red);
        // Kept as a reference, so both checks below read the status of that moment.
        const std::string& estado = red == "twitter" ? v->estadotwitter : estadofacebook();
        ASSERT_TRUE(h->tap_button(red));
        EXPECT_EQ(estado, "In progress");
        // Twitter's pictures begin with "tweet" and not with the name of its button, hence the
        // choice of prefix.
        EXPECT_TRUE(visible((red == "twitter" ? "tweet" : red) + "_already_sent.png"));
        h->run_ms(3100);
        EXPECT_EQ(estado, "Sent");
        EXPECT_FALSE(visible((red == "twitter" ? "tweet" : red) + "_already_sent.png"));
    }
    // The attempts, the score and the ranking are as they were before the two extra presses, so a
    // network gives its bonus once per result.
    EXPECT_EQ(twitter.tweets.size(), 1u);
    EXPECT_EQ(facebook.requests().size(), 1u);
    EXPECT_EQ(v->S, 20500);
    EXPECT_EQ(guardados(), (std::vector<std::string>{"20500", "900", "300"}));
}

TEST_F(Compartir, StatusPicturesCoverTheHeaderAndListOfEitherWindow)
{
    auto v = ventana500();
    ASSERT_TRUE(h->tap_button("twitter"));
    h->run_ms(1100);
    const auto* imagen = estado("tweet_sending.png");
    ASSERT_TRUE(imagen);
    const auto b = imagen->content_bounds();
    // 960 x 640 at scale 1: 0.75 W wide, 0.5 H + 180 high, centred, its middle 150 + 0.25 H down; the
    // neutral stand-in is a square as high.
    const bool idioma = h->find_image("english/tweet_sending.png") != nullptr;
    // Worked out: 0.75 x 960 = 720 wide and 0.5 x 640 + 180 = 500 high, with the middle at 960 / 2
    // = 480 across and 150 + 0.25 x 640 = 310 down.
    EXPECT_NEAR(b.x_max - b.x_min, idioma ? 720 : 500, 0.5);
    EXPECT_NEAR(b.y_max - b.y_min, 500, 0.5);
    EXPECT_NEAR((b.x_min + b.x_max) / 2, 480, 0.5);
    EXPECT_NEAR((b.y_min + b.y_max) / 2, 310, 0.5);
    EXPECT_EQ(v->children().back().get(), imagen); // in front of everything in the window
}

// A tour on its last screen, the earlier ones scored `cada`.
class CompartirTour : public Compartir {
protected:
    std::shared_ptr<results::VentanaTour> ultimapantalla(long long cada, long long puntos)
    {
        results::TourEnCurso t = results::tournuevo("3", h->state().infopantallas);
        long long suma = 0;
        // Fills in all screens but the last, each with its own score and the running sum: with
        // four screens of 1000 the sums are 1000, 2000 and 3000. The last is left for the window
        // to score. The tour needs at least one screen, as back() is used below.
        for (std::size_t i = 0; i + 1 < t.pantallas.size(); ++i) {
            suma += cada;
            t.pantallas[i].score = std::to_string(cada);
            t.pantallas[i].scoreacump = std::to_string(suma);
        }
        t.siguiente_nombre = t.pantallas.back().nombre;
        t.siguiente_fic_lua = t.pantallas.back().fic_lua;
        // The tour is saved and the state pointed at its last screen before the window is made, so
        // that the window finds a tour with one result still to come.
        results::guardartour(h->app().folders(), t);
        h->state().actualizar_modalidad("Tour-Continuar");
        h->state().actualizar_ficheropuntuacion("puntuaciontour.xml", t.pantallas.back().nombre,
                                                t.pantallas.back().fic_lua, std::string_view("1"));
        auto v = tour(puntos);
        // Storing the finished tour submits its total; that is cleared so enviados holds only what
        // a share sends.
        enviados.clear();
        return v;
    }
};

TEST_F(CompartirTour, ATourIsSharedWithoutBonusAndItsTweetStaysTextOnlyAfterARetry)
{
    auto v = ultimapantalla(1000, 500);
    ASSERT_TRUE(v && v->completo);
    const long long total = v->acumulado;
    const std::string mensaje =
        "New score of " + results::formatearpuntos(static_cast<double>(total)) +
        " in 'Tour Modality' from game 'Tarvexa' (www.example.com/tarvexa/fans)";
    // Taken before the first share and compared at the end, to show that neither network changed
    // the tour ranking.
    const std::string ranking = h->read_document("puntuaciontour.xml");

    ASSERT_TRUE(h->tap_button("twitter"));
    EXPECT_TRUE(visible("tweet_sending.png")); // at once in a tour window
    const auto b = estado("tweet_sending.png")->content_bounds();
    // A tour window is covered more widely than a single one: 0.9 x 960 = 864.
    EXPECT_NEAR(b.x_max - b.x_min, h->find_image("english/tweet_sending.png") ? 0.9 * 960 : 500, 0.5);
    h->run_ms(400);
    // The wait is shorter than in a single window: the tweet goes out between 400 and 600 ms after
    // the press.
    EXPECT_TRUE(twitter.tweets.empty());
    h->run_ms(200);
    ASSERT_EQ(twitter.tweets.size(), 1u);
    EXPECT_EQ(twitter.tweets[0].mensaje, mensaje);
    EXPECT_EQ(twitter.tweets[0].foto, foto());
    // Without a stored authorisation a tour still retries as text alone.
    twitter.conautorizacion = false;
    // In a single window the same cancellation without an authorisation would be final; here a
    // second attempt without the picture must follow.
    twitter.tweets[0].cancelado();
    h->run_ms(600);
    ASSERT_EQ(twitter.tweets.size(), 2u);
    EXPECT_EQ(twitter.tweets[1].foto, "");
    twitter.tweets[1].fallo();
    EXPECT_TRUE(visible("tweet_fail_sent.png"));
    h->run_ms(3100);
    EXPECT_EQ(v->estadotwitter, "Failed");
    // Unlike a single window, a tour keeps the text mode after its final failure, so the next
    // press goes out without the picture too.
    EXPECT_EQ(v->modotwitter, "Texto");
    ASSERT_TRUE(h->tap_button("twitter"));
    h->run_ms(600);
    ASSERT_EQ(twitter.tweets.size(), 3u);
    EXPECT_EQ(twitter.tweets[2].foto, "");
    twitter.tweets[2].exito();
    h->run_ms(3100);
    EXPECT_EQ(v->estadotwitter, "Sent");

    platform::LogCapture log;
    facebookhastapublicar();
    EXPECT_TRUE(log.contains("Mensaje Facebook: " + mensaje));
    EXPECT_EQ(facebook.requests()[0].params.message, mensaje);
    facebook.answer_request(false, "{}");
    h->run_ms(3100);
    EXPECT_EQ(estadofacebook(), "Sent");
    EXPECT_EQ(v->acumulado, total);
    // The document is compared whole, so any rewriting of the tour ranking with other contents
    // would fail.
    EXPECT_EQ(h->read_document("puntuaciontour.xml"), ranking);
    EXPECT_TRUE(enviados.empty()); // the tour total went in when the tour was stored
}

TEST_F(CompartirTour, ATourWindowAfterAScreenSharedOnFacebookStartsNotSent)
{
    ventana500();
    facebookhastapublicar();
    facebook.answer_request(false, "{}");
    h->run_ms(3100);
    ASSERT_EQ(estadofacebook(), "Sent");
    entrar();
    ultimapantalla(1000, 500);
    // The status is kept by the result module and outlives the screen's window, so it has to be
    // set back for the new one; left at "Sent", the press below would only show the already sent
    // picture.
    EXPECT_EQ(estadofacebook(), "Not sent");
    ASSERT_TRUE(h->tap_button("facebook"));
    EXPECT_TRUE(visible("facebook_sending.png"));
    EXPECT_EQ(estadofacebook(), "In progress");
}

} // namespace
