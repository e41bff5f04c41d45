// The share flow over the game's own Twitter client, against the fake Twitter on 127.0.0.1.
#include "social/compartir.h"

#include "platform/network/facebook.h"
#include "platform/network/http.h"
#include "platform/runtime/log.h"
#include "platform/runtime/random.h"
#include "platform/services/webview.h"
#include "results/ventanas_support.h"
#include "social/fake_twitter.h"
#include "social/twitterfacade.h"
#include "support/frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using testing_support::FakeTwitter;
using ventanas_support::VentanasTest;

class CompartirConCliente : public VentanasTest {
protected:
    void SetUp() override
    {
        VentanasTest::SetUp();
        jugando(1, "Single-Aleatorio");
        http = std::make_unique<platform::HttpClient>(h->app().scheduler());
        cliente = std::make_unique<social::TwitterFacade>(social::TwitterServices{
            *http, vista, h->app().scheduler(), h->app().folders(), azar, fake.base(), {}});
        cliente->init(FakeTwitter::consumer_key, FakeTwitter::consumer_secret, FakeTwitter::callback);
        adaptador = social::clientetwitter(*cliente);
        h->results().instalarcompartir(
            social::nuevoscompartir({*adaptador, facebook, "481726395018342", "https://www.example.com/fans"}));
    }
    void TearDown() override { h->results().instalarcompartir(nullptr); }

    // Frames (with real time for the server's thread) until `hecho`, or five real seconds. While a request is
    // on its way only the client is polled: virtual time runs about fifteen times faster than real time here, so
    // on a slow machine the share's 25 s watchdog of virtual time could otherwise fire before the local server
    // has answered.
    template <class Hecho>
    bool hasta(Hecho hecho)
    {
        return testing_support::frames_until(
            [&] {
                if (http->in_flight() > 0)
                    http->poll();
                else
                    h->frames(1);
            },
            hecho);
    }
    std::vector<std::string> guardados() const
    {
        std::vector<std::string> out;
        for (const auto& e : results::leerpuntuaciones(h->app().folders(), h->state().ficheropuntos).entradas)
            out.push_back(e.valor);
        return out;
    }

    FakeTwitter fake;
    platform::ScriptedWebView vista;
    platform::Random azar{3};
    platform::ScriptedFacebook facebook;
    std::unique_ptr<platform::HttpClient> http;
    std::unique_ptr<social::TwitterFacade> cliente;
    std::unique_ptr<social::ClienteTwitter> adaptador;
};

TEST_F(CompartirConCliente, AFirstTweetSignsInThroughTheViewAndPostsTheScoreWithThePicture)
{
    auto v = single(500);
    ASSERT_FALSE(cliente->isAuthorized());
    platform::LogCapture log;
    ASSERT_TRUE(h->tap_button("twitter"));
    ASSERT_TRUE(hasta([&] { return !vista.opened().empty(); }));
    EXPECT_EQ(vista.opened()[0], fake.authorise_page());
    EXPECT_FALSE(vista.navigate(FakeTwitter::allowed()));
    ASSERT_TRUE(hasta([&] { return log.contains("Tweet Publicado"); }));
    EXPECT_EQ(fake.statuses(), (std::vector<std::string>{"New score of 10.500 in screen '" + pantalla(1).nombre +
                                                         "' from game 'Tarvexa' (www.example.com/fans)"}));
    EXPECT_TRUE(cliente->isAuthorized());
    EXPECT_FALSE(vista.is_open());
    h->run_ms(3100);
    EXPECT_EQ(v->estadotwitter, "Sent");
    EXPECT_EQ(guardados(), (std::vector<std::string>{"10500"}));
}

TEST_F(CompartirConCliente, WhenTwitterRefusesBothAttemptsTheShareFailsAndTheBonusGoes)
{
    // An account signed in before.
    cliente->tweet(std::string("warm-up"));
    ASSERT_TRUE(hasta([&] { return !vista.opened().empty(); }));
    vista.navigate(FakeTwitter::allowed());
    ASSERT_TRUE(hasta([&] { return fake.statuses().size() == 1 && !cliente->isBusy(); }));
    h->run_ms(100);
    ASSERT_TRUE(cliente->isAuthorized());

    fake.post_status = 503;
    auto v = single(500);
    ASSERT_TRUE(h->tap_button("twitter"));
    ASSERT_TRUE(hasta([&] { return v->modotwitter == "Texto"; })); // the attempt with the picture failed
    ASSERT_TRUE(hasta([&] { return v->estadotwitter == "Failed"; }));
    EXPECT_EQ(v->modotwitter, "Imagen");
    EXPECT_EQ(v->S, 500);
    EXPECT_EQ(guardados(), (std::vector<std::string>{"500"}));
    EXPECT_EQ(fake.statuses().size(), 1u);
}

} // namespace
