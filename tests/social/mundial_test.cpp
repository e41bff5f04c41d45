/*
 * Tests the world boards from the bottom up: first the crypto, JSON, name, time and key-file
 * helpers alone, then BoardsClient against FakeBoards, then a headless game with Mundial switched
 * on. Requests are answered through callbacks, so each networked test starts one, steps frames
 * until the callback has set a local variable, and only then checks. Each fixture builds its own
 * server, so ids begin again at p1 and t1 in every test. In the game tests the registration has to
 * be over before tickets or entries are expected.
 */
#include "platform/network/boards.h"
#include "platform/network/crypto.h"
#include "platform/network/json.h"
#include "platform/runtime/log.h"
#include "platform/display/scheduler.h"
#include "core/tablamundial.h"
#include "levels/jugar.h"
#include "menus/menu_play.h"
#include "replays/diaria.h"
#include "replays/grabadora.h"
#include "social/fake_boards.h"
#include "social/mundial.h"
#include "support/frames.h"
#include "support/harness.h"
#include "support/temp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

namespace {

using platform::BoardsAnswer;
using platform::BoardsClient;
using testing_support::FakeBoards;

// Takes two digits at a time; an odd last digit is dropped, and std::stoi throws on a pair that
// does not start with a hex digit.
std::string unhex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Fixed vectors show that the functions agree with the standards and not merely with each other;
// the generated pairs then show that a public key can be worked out again from its private key.
TEST(WorldBoardsCrypto, Ed25519AndSha256MatchTheirPublishedVectors)
{
    // RFC 8032, section 7.1, test 1 (the empty message), and FIPS 180-2's "abc".
    const std::string secret = unhex("9d68b2611d09c6f951f6cec145ff2f35cd9047342d34e1508eb9f3485dc22c1f");
    EXPECT_EQ(platform::to_hex(platform::ed25519_public_key(secret)),
              "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const std::string signature = platform::ed25519_sign(secret, "");
    EXPECT_EQ(platform::to_hex(signature),
              "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    EXPECT_TRUE(platform::ed25519_verify(platform::ed25519_public_key(secret), "", signature));
    // The same signature over another message must fail, or the line above would also pass with a
    // verify that accepts everything.
    EXPECT_FALSE(platform::ed25519_verify(platform::ed25519_public_key(secret), "x", signature));
    EXPECT_EQ(platform::to_hex(platform::sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    const auto pair = platform::ed25519_generate();
    ASSERT_EQ(pair.private_key.size(), 32u);
    EXPECT_EQ(platform::ed25519_public_key(pair.private_key), pair.public_key);
    EXPECT_NE(platform::ed25519_generate().private_key, pair.private_key);
    // A secret of the wrong length gives an empty signature, which a caller can test for.
    EXPECT_TRUE(platform::ed25519_sign("short", "m").empty());
}

// The lengths 0 to 3 go through each padding case. The bytes with a leading zero are given their
// length, since a C string would end at the first of them.
TEST(WorldBoardsCrypto, Base64ReadsBackAndRefusesOtherText)
{
    for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                    std::string("\x00\xff\x10", 3), std::string(33, '\x7f')})
        EXPECT_EQ(platform::base64_decode(platform::base64_encode(bytes)), bytes);
    // A single character cannot carry a whole byte; the others hold a character outside the
    // alphabet, a space included.
    for (const char* bad : {"a", "ab$d", "Zm9v!", "Zm 9v"})
        EXPECT_FALSE(platform::base64_decode(bad)) << bad;
}

// Covers what the boards' answers rely on: escapes turned into UTF-8, numbers that keep their
// digits, and a clean failure on text that is not exactly one JSON value.
TEST(WorldBoardsJson, ReadsAnswersAndRefusesBrokenOnes)
{
    const auto v = platform::parse_json(
        R"( {"a": "x\"\u00e9\ud83d\ude00", "n": -12, "big": 18446744073709551615, "t": true, "l": [1, {"k": null}]} )");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->string_field("a"), "x\"\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(v->whole_field("n"), -12);
    // This is 2^64 - 1, which neither a signed 64-bit integer nor a double can hold exactly.
    EXPECT_EQ(v->string_field("big"), "18446744073709551615") << "numbers keep their text: 64-bit seeds survive";
    EXPECT_TRUE(v->field("t")->boolean);
    EXPECT_EQ(v->field("l")->items.size(), 2u);
    // In turn: nothing at all, an open object, a missing colon, a trailing comma, text after the
    // value, half a surrogate pair, a raw control character, and nesting too deep to follow.
    for (const char* bad : {"", "{", "{\"a\" 1}", "[1,]", "{\"a\": 1} x", "\"\\ud800\"", "\"a\x01\"",
                            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"})
        EXPECT_FALSE(platform::parse_json(bad)) << bad;
    EXPECT_EQ(platform::json_quote("a\"b\\\n"), "\"a\\\"b\\\\\\u000a\"");
}

// The limit counts characters and not bytes: 16 Cyrillic letters pass although they take 32 bytes,
// while 17 ASCII letters fail.
TEST(WorldBoardsNames, OneToSixteenPrintableCharactersWithoutBidiControls)
{
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"Ana", true}, {"sixteen_chars_ok", true}, {"seventeen_chars_x", false}, {"", false},
        {"\xe5\xb0\x84\xe6\x89\x8b", true},            // two Chinese characters
        {"\xd0\x90\xd0\xb0\xd0\x90\xd0\xb0\xd0\x90\xd0\xb0\xd0\x90\xd0\xb0\xd0\x90\xd0\xb0\xd0\x90\xd0\xb0\xd0\x90\xd0\xb0\xd0\x90\xd0\xb0",
         true},                                        // 16 Cyrillic letters, 32 bytes
        {"tab\there", false}, {"del\x7f", false}, {"a\xc2\x85", false},
        {"evil\xe2\x80\xae", false},                   // right-to-left override
        {"iso\xe2\x81\xa6", false},                    // left-to-right isolate
        {"bad\xff", false}, {"\xc0\xaf", false},       // broken and overlong UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::valid_board_name(c.name), c.valid) << c.name;
}

// The ranking file loses "puntuacion_" and ".xml" and gains its difficulty, so
// "puntuacion_bolas.xml" at 2 is "bolas-2". The daily board takes its date in place of the
// difficulty. An empty result means that the round has no world board, as with difficulty 4 or a
// daily file without a date.
TEST(WorldBoardsNames, BoardsAreNamedByTheirRankingFileAndDifficulty)
{
    EXPECT_EQ(core::tablamundial("puntuacion_bolas.xml", 2, ""), "bolas-2");
    EXPECT_EQ(core::tablamundial("puntuacion_patos_clasicos.xml", 1, ""), "patos_clasicos-1");
    EXPECT_EQ(core::tablamundial("retodiario.xml", 3, "2027-01-04"), "daily-2027-01-04");
    EXPECT_EQ(core::tablamundial("retodiario.xml", 3, ""), "");
    EXPECT_EQ(core::tablamundial("tour.xml", 1, ""), "");
    EXPECT_EQ(core::tablamundial("puntuaciontour.xml", 2, ""), "tour") << "one board for the whole tour";
    EXPECT_EQ(core::tablamundial("puntuacion_bolas.xml", 4, ""), "");
}

// The server may write a time either way. 07:15:00.250 at +01:00 is 06:15:00 UTC once the offset
// is taken off and the fraction dropped, so three of the inputs give 1799043300.
TEST(WorldBoardsTimes, IsoTimesAndUnixSecondsReadAlike)
{
    const auto at = [](const std::string& json) {
        return platform::boards_time(*platform::parse_json(json));
    };
    EXPECT_EQ(at("\"1970-01-01T00:00:00Z\""), 0);
    EXPECT_EQ(at("\"2027-01-04T06:15:00Z\""), 1799043300);
    EXPECT_EQ(at("\"2027-01-04T07:15:00.250+01:00\""), 1799043300);
    EXPECT_EQ(at("1799043300"), 1799043300);
    EXPECT_FALSE(at("\"tomorrow\""));
    // There is no month 13: it must be refused, not carried over into the next year.
    EXPECT_FALSE(at("\"2027-13-04T06:15:00Z\""));
}

// The file holds the private key, so only its owner may read or write it; the mask 0777 leaves
// just the permission bits for the comparison.
TEST(WorldBoardsKey, KeptMode0600AndReadBack)
{
    testing_support::TempFolder folder;
    const auto file = folder.path() / "boards_key";
    const auto pair = platform::ed25519_generate();
    platform::BoardsIdentity identity{pair.private_key, pair.public_key, "http://127.0.0.1:1", "p7", "Ana"};
    ASSERT_TRUE(platform::write_boards_key(file, identity));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto read = platform::read_boards_key(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->public_key, pair.public_key);
    EXPECT_EQ(read->player, "p7");
    EXPECT_EQ(read->name, "Ana");

    // The first line is right but the key is far shorter than 32 bytes, so the file must be
    // refused as a whole and a reason given.
    platform::write_file(file, "tarvexa boards key 1\nprivate AAAA\n");
    std::string why;
    EXPECT_FALSE(platform::read_boards_key(file, &why));
    EXPECT_NE(why, "");
}

// The client against the small boards server, answers waited for on frames.
struct WorldBoardsClient : ::testing::Test {
    // Members go in reverse order of declaration: the HTTP client before the scheduler it was
    // built on, and both before the server.
    FakeBoards boards;
    platform::Scheduler frames;
    platform::HttpClient http{frames};
    double now = 0;

    // Steps the scheduler until `done` holds, and returns false when it gives up, so callers
    // assert on the result before they read what a callback should have set.
    template <class Done>
    bool wait(Done done)
    {
        return testing_support::scheduler_frames_until(frames, now, done);
    }

    // Registers `name` under a new key and returns a client ready to sign as that player. It uses
    // EXPECT and not ASSERT because gtest's ASSERT macros can only be used in functions returning
    // void.
    BoardsClient registered(const std::string& name)
    {
        BoardsClient client(http, boards.base());
        const auto pair = platform::ed25519_generate();
        // The key must be set first because the registration is itself signed with it; the player
        // id is still empty and is filled in below from the server's answer.
        client.set_identity({pair.private_key, pair.public_key, boards.base(), {}, {}});
        std::optional<std::string> player;
        client.register_player(name, 5000, [&](const BoardsAnswer& r, std::string id) {
            EXPECT_EQ(r.status, 201) << r.describe();
            player = id;
        });
        EXPECT_TRUE(wait([&] { return player.has_value(); }));
        auto identity = client.identity();
        identity.player = player.value_or("");
        client.set_identity(identity);
        return client;
    }
};

// The whole path in the order the server demands, each step waiting for the one before: ticket,
// finish, submission, verdict, board.
TEST_F(WorldBoardsClient, ARoundGoesFromTicketToVerifiedRank)
{
    BoardsClient client = registered("Ana");
    std::optional<platform::BoardsTicket> ticket;
    bool answered = false;
    client.ticket("bolas-2", 5000, [&](const BoardsAnswer& r, std::optional<platform::BoardsTicket> t) {
        EXPECT_EQ(r.status, 201) << r.describe();
        ticket = std::move(t);
        answered = true;
    });
    ASSERT_TRUE(wait([&] { return answered; }));
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->board, "bolas-2");
    EXPECT_EQ(ticket->seed, FakeBoards::seed_of("bolas-2"));
    // The fake's "2999-01-01T00:00:00Z" as Unix seconds: 375835 days of 86400 s.
    EXPECT_EQ(ticket->expires, 32472144000);

    // The fake reads only the score line and hashes the whole text, so the same string has to go
    // to finish() and to submit(); a single changed byte would end in a rejection.
    const std::string replay = "tarvexa replay 1\nround\nticket " + ticket->id + "\nscore 4321\nend\n";
    answered = false;
    client.finish(ticket->id, platform::to_hex(platform::sha256(replay)), 5000, [&](const BoardsAnswer& r) {
        EXPECT_TRUE(r.ok()) << r.describe();
        answered = true;
    });
    ASSERT_TRUE(wait([&] { return answered; }));
    std::string submission;
    answered = false;
    client.submit(ticket->id, replay, 5000, [&](const BoardsAnswer& r, std::string id) {
        EXPECT_EQ(r.status, 202) << r.describe();
        submission = std::move(id);
        answered = true;
    });
    ASSERT_TRUE(wait([&] { return answered; }));
    ASSERT_NE(submission, "");
    // Nothing has been sent since the submission, so the last request served is that one.
    EXPECT_EQ(boards.server().requests().back().header("x-tarvexa-ticket"), ticket->id);
    EXPECT_EQ(boards.server().requests().back().header("content-type"), "text/plain");

    // Queued first, verified on a later read.
    std::vector<std::string> statuses;
    // Only "queued" keeps the loop going. A read without a verdict adds "none" and ends it, so a
    // failure shows in the comparison below and not as an endless loop.
    while (statuses.empty() || statuses.back() == "queued") {
        answered = false;
        client.verdict(submission, 5000, [&](const BoardsAnswer&, std::optional<platform::BoardsVerdict> v) {
            statuses.push_back(v ? v->status : "none");
            if (v && v->status == "verified") {
                EXPECT_EQ(v->rank, 1);
            }
            answered = true;
        });
        ASSERT_TRUE(wait([&] { return answered; }));
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"queued", "verified"}));

    std::optional<std::vector<platform::BoardsEntry>> rows;
    answered = false;
    client.board("bolas-2", 25, client.identity().player, 5000, [&](const BoardsAnswer&, auto entries) {
        rows = std::move(entries);
        answered = true;
    });
    ASSERT_TRUE(wait([&] { return answered; }));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().name, "Ana");
    EXPECT_EQ(rows->front().score, 4321);
    // The fake ignores the query, so what the client asked for can only be seen in the target it
    // sent.
    EXPECT_EQ(boards.server().requests().back().target, "/v1/boards/bolas-2?limit=25&around=" + client.identity().player);
    // No signed request along the way was turned down, so the steps above did not pass by way of a
    // hidden refusal.
    EXPECT_EQ(boards.refused_signatures(), 0);
}

// Builds the signed text by hand and verifies it apart from the server, then sends the server one
// signed request twice and one signed with the wrong player's key.
TEST_F(WorldBoardsClient, SignaturesCoverTheRequestAndANonceGoesOnce)
{
    BoardsClient client = registered("Ana");
    // The exact form the server checks: method, path with its query, body hash, time, nonce.
    const auto headers = client.signed_headers("POST", "/v1/tickets?x=1", "{}");
    // The map is looked up with the client's own capitals; the server asks for the same headers in
    // lower case.
    std::map<std::string, std::string> h(headers.begin(), headers.end());
    const auto signature = platform::base64_decode(h["X-Tarvexa-Signature"]);
    ASSERT_TRUE(signature);
    EXPECT_TRUE(platform::ed25519_verify(client.identity().public_key,
                                         "POST\n/v1/tickets?x=1\n" + platform::to_hex(platform::sha256("{}")) + "\n" +
                                             h["X-Tarvexa-Time"] + "\n" + h["X-Tarvexa-Nonce"],
                                         *signature));
    EXPECT_EQ(platform::base64_decode(h["X-Tarvexa-Nonce"])->size(), 16u);
    EXPECT_EQ(h["X-Tarvexa-Player"], client.identity().player);

    // The same signed request twice: the second is refused; another player's key is refused.
    platform::HttpRequest request;
    request.method = "POST";
    request.url = boards.base() + "/v1/tickets";
    request.body = "{\"board\": \"bolas-1\"}";
    // Signed once, outside the loop, so that both requests carry the same time, nonce and
    // signature. BoardsClient is bypassed here in order to send the same headers again.
    request.headers = client.signed_headers("POST", "/v1/tickets", request.body);
    std::vector<int> statuses;
    for (int i = 0; i < 2; ++i) {
        http.request(request, [&](const platform::HttpResponse& r) { statuses.push_back(r.status); });
        // Waiting for each answer fixes the order: the first spends the nonce and gets 201, the
        // second finds it spent and gets 401.
        ASSERT_TRUE(wait([&] { return statuses.size() == static_cast<std::size_t>(i + 1); }));
    }
    EXPECT_EQ(statuses, (std::vector<int>{201, 401}));

    BoardsClient other = registered("Bea");
    auto forged = other.identity();
    // The server looks up the key by the id in the header, so it verifies Bea's signature against
    // Ana's key, which fails.
    forged.player = client.identity().player; // Bea's key, Ana's id
    other.set_identity(forged);
    std::optional<int> status;
    other.ticket("bolas-1", 5000, [&](const BoardsAnswer& r, auto) { status = r.status; });
    ASSERT_TRUE(wait([&] { return status.has_value(); }));
    EXPECT_EQ(*status, 401);
}

// Only the server can know that a name is taken, so what is tested is that its 409 and its error
// code both reach the callback.
TEST_F(WorldBoardsClient, ATakenNameIsRefusedWhateverItsCase)
{
    // The returned client is dropped at once; the name stays taken because the server keeps the
    // player.
    registered("Ana");
    BoardsClient client(http, boards.base());
    const auto pair = platform::ed25519_generate();
    client.set_identity({pair.private_key, pair.public_key, {}, {}, {}});
    std::optional<BoardsAnswer> answer;
    client.register_player("aNA", 5000, [&](const BoardsAnswer& r, std::string) { answer = r; });
    ASSERT_TRUE(wait([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->status, 409);
    EXPECT_EQ(answer->error, "name_taken");
}

// A ticket's id becomes part of a later request's path, so the client must refuse one with
// slashes, spaces, nothing but dots, no characters or too many, even when the answer is a 201.
// Letters, digits, '-', '.' and '_' pass.
TEST_F(WorldBoardsClient, IdsThatCouldLeaveAPathOrAFileNameAreRefused)
{
    struct Case {
        std::string ticket;
        bool taken;
    };
    const Case cases[] = {{"t-1.a_B", true}, {"../../boards_key", false}, {"..", false}, {"a b", false},
                          {"", false}, {std::string(129, 't'), false}};
    for (const auto& c : cases) {
        // A bare server without the fake's rules, since FakeBoards only gives out ids like "t1".
        // Its answer holds just an id and a seed, which is enough for a ticket to be taken.
        testing_support::LocalServer hostile([&](const testing_support::ServedRequest&) {
            return testing_support::ServedAnswer{201, "{\"ticket\": " + platform::json_quote(c.ticket) + ", \"seed\": 5}"};
        });
        BoardsClient client(http, hostile.base());
        const auto pair = platform::ed25519_generate();
        client.set_identity({pair.private_key, pair.public_key, hostile.base(), "p1", "Ana"});
        // The outer optional says that the callback ran, the inner one whether it was given a
        // ticket. With a single one, a refusal would look like no answer yet.
        std::optional<std::optional<platform::BoardsTicket>> got;
        client.ticket("bolas-1", 5000, [&](const BoardsAnswer&, std::optional<platform::BoardsTicket> t) { got = t; });
        ASSERT_TRUE(wait([&] { return got.has_value(); }));
        EXPECT_EQ(got->has_value(), c.taken) << c.ticket;
    }
}

// The game's side in a headless game: a round entered with the boards on waits for its ticket and plays
// its seed, or plays offline when no answer comes within 2 s.
struct WorldBoardsGame : ::testing::Test {
    FakeBoards boards;
    testing_support::Harness game;
    // Built on the game's app and state, so it is declared after the game and goes before it.
    replays::Grabadora grabadora{game.app(), game.state()};

    // Creating the Mundial starts the registration of "Ana"; the caller keeps the pointer for as
    // long as the boards are to stay on.
    std::unique_ptr<social::Mundial> turn_on()
    {
        return std::make_unique<social::Mundial>(game.app(), game.state(), grabadora,
                                                 social::AjustesMundial{boards.base(), "Ana", std::nullopt});
    }
    template <class Done>
    bool run(Done done)
    {
        return testing_support::frames_until([&] { game.frames(1); }, done);
    }
};

// The seed in the game's state is compared with the one the server works out from the board's
// name, so a round on a seed of the game's own would fail here.
TEST_F(WorldBoardsGame, ARoundStartsOnItsTicketsSeed)
{
    auto mundial = turn_on();
    ASSERT_TRUE(run([&] { return !boards.names().empty(); })) << "registered at start";
    const auto screen = levels::buscarpantalla(game.state(), "Fixed Balls");
    ASSERT_TRUE(screen);
    levels::jugarpantalla(game.app(), game.state(), *screen);
    // Checked before any frame has run: the hold must be in place as soon as the round is asked
    // for.
    EXPECT_TRUE(game.app().scenes().entry_held()) << "the level waits for its ticket";
    ASSERT_TRUE(run([&] { return game.current_scene() == "bolas" || !game.app().scenes().entry_held(); }));
    ASSERT_TRUE(game.state().mundial);
    const auto tickets = boards.tickets();
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets.begin()->second.board, "bolas-" + std::to_string(static_cast<int>(game.state().dificultad)));
    EXPECT_EQ(game.state().mundial->billete, tickets.begin()->first);
    EXPECT_EQ(game.state().mundial->semilla, FakeBoards::seed_of(tickets.begin()->second.board));
    // The registration has also left the player's key among the game's documents.
    EXPECT_TRUE(game.document_exists("boards_key"));
}

// Uses real time, because the delay is on the server's side. The ticket would come after 2600 ms,
// so the game has to give up before it does.
TEST_F(WorldBoardsGame, NoTicketWithinTwoSecondsPlaysOffline)
{
    auto mundial = turn_on();
    ASSERT_TRUE(run([&] { return !boards.names().empty(); }));
    boards.set_ticket_delay(2600);
    const auto screen = levels::buscarpantalla(game.state(), "Fixed Balls");
    ASSERT_TRUE(screen);
    levels::jugarpantalla(game.app(), game.state(), *screen);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(run([&] { return !game.app().scenes().entry_held(); }));
    const auto waited = std::chrono::steady_clock::now() - asked;
    // The clock starts just after the request, hence the 100 ms of slack below the two seconds.
    // Staying under 2600 shows that it was the time limit and not the late ticket that let the
    // level in.
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::milliseconds(2600));
    EXPECT_FALSE(game.state().mundial) << "the round plays offline, on no ticket";
}

// The service is away before the Mundial is made, so even the registration gets 503 and the round
// starts with no player known to the server.
TEST_F(WorldBoardsGame, AServiceAwayPlaysOfflineAtOnce)
{
    boards.set_away(true);
    auto mundial = turn_on();
    const auto screen = levels::buscarpantalla(game.state(), "Fixed Balls");
    ASSERT_TRUE(screen);
    levels::jugarpantalla(game.app(), game.state(), *screen);
    ASSERT_TRUE(run([&] { return !game.app().scenes().entry_held(); }));
    EXPECT_FALSE(game.state().mundial);
}

// The view may cost the server nothing until it is opened, and then one read for each board shown.
// "Ana" is p1 from the registration, so add_entry() gives her the 1500 under the id that the
// client asks about.
TEST_F(WorldBoardsGame, TheScoresBrowserReadsAWorldBoardOnlyWhenShown)
{
    auto mundial = turn_on();
    ASSERT_TRUE(run([&] { return !boards.names().empty(); }));
    const std::string board = "bolas-1";
    for (int i = 1; i <= 30; ++i)
        boards.add_entry("P" + std::to_string(i), board, 1000 * i);
    // P2 to P30 have 2000 to 30000, 29 scores above 1500, which makes Ana 30th; P1 with 1000 comes
    // after her.
    boards.add_entry("Ana", board, 1500); // 30th: below the top 25
    game.go_to("scores");
    game.run_ms(600);
    const auto reads = [&] { return boards.server().count("/v1/boards/" + board); };
    EXPECT_EQ(boards.server().requests().size(), 1u) << "only the registration: nothing is read until the view opens";

    // The first board is the catalogue's first screen at difficulty 1.
    ASSERT_TRUE(game.tap_object([](const platform::DisplayObject& o) { return o.tag == "controlmundial"; }));
    // The player's own row has a tag of its own, so waiting for it shows that the answer has been
    // drawn.
    ASSERT_TRUE(run([&] { return !game.find([](const platform::DisplayObject& o) { return o.tag == "filamundialpropia"; }).empty(); }));
    EXPECT_EQ(reads(), 1);
    EXPECT_EQ(boards.server().requests().back().target, "/v1/boards/" + board + "?limit=25&around=p1");
    const auto rows = game.find([](const platform::DisplayObject& o) { return o.tag == "filamundial"; });
    // The fake sends all 31 players, so it is the view that stops at 25; the own row is not
    // counted among them.
    EXPECT_EQ(rows.size(), 25u);
    ASSERT_TRUE(game.find_text("1.  P30   30.000"));
    ASSERT_TRUE(game.find_text("30.  Ana   1.500")) << "the player's own row after the top 25";

    // The next board is read when it is shown; a service away shows the offline state.
    boards.set_away(true);
    ASSERT_TRUE(game.tap_object([](const platform::DisplayObject& o) { return o.tag == "mundialsiguiente"; }));
    const std::string offline = "Offline: the world boards cannot be reached";
    ASSERT_TRUE(run([&] { return game.find_text(offline) != nullptr; }));
    // The rows of the board shown before must go, or they would be taken for those of the new one.
    EXPECT_TRUE(game.find([](const platform::DisplayObject& o) { return o.tag == "filamundial"; }).empty());
}

// The World view's last board is the tour's, one step back from its first: read when shown, its rows the
// tours' totals.
TEST_F(WorldBoardsGame, TheWorldViewShowsTheToursBoard)
{
    auto mundial = turn_on();
    ASSERT_TRUE(run([&] { return !boards.names().empty(); }));
    boards.add_entry("Bea", "tour", 1250000);
    boards.add_entry("Ana", "tour", 990000);
    game.go_to("scores");
    game.run_ms(600);
    ASSERT_TRUE(game.tap_object([](const platform::DisplayObject& o) { return o.tag == "controlmundial"; }));
    // Waits for the first board's read so that the tour's is certainly the last request when its
    // target is checked below.
    ASSERT_TRUE(run([&] { return boards.server().count("/v1/boards/bolas-1") == 1; })) << "the first board is read";
    ASSERT_TRUE(game.tap_object([](const platform::DisplayObject& o) { return o.tag == "mundialanterior"; }));
    ASSERT_TRUE(run([&] { return game.find_text("1.  Bea   1.250.000") != nullptr; }));
    EXPECT_EQ(boards.server().requests().back().target, "/v1/boards/tour?limit=25&around=p1");
    EXPECT_TRUE(game.find_text("2.  Ana   990.000"));
    EXPECT_TRUE(game.find_text("Tour")) << "headed as the play menu names the tour";
}

// A daily ticket names a difficulty, and the round counts for the boards only when that is the
// day's own. Both cases ask for a ticket; the second gets one and still plays offline.
TEST_F(WorldBoardsGame, ADailyRoundAsksForTheDaysTicketAndKeepsToItsDifficulty)
{
    auto mundial = turn_on();
    ASSERT_TRUE(run([&] { return !boards.names().empty(); }));
    const replays::Dia dia{2027, 1, 4};
    const auto reto = replays::retodiario(dia, game.state().infopantallas.child.size());
    const std::string board = "daily-2027-01-04";
    struct Case {
        int difficulty;
        bool played_for_the_boards;
    };
    // Always another difficulty from 1 to 3: 1 gives 2, 2 gives 3, 3 gives 1.
    const int other = static_cast<int>(reto.dificultad) % 3 + 1;
    for (const Case c : {Case{static_cast<int>(reto.dificultad), true}, Case{other, false}}) {
        boards.set_difficulty(board, c.difficulty);
        replays::jugarreto(game.app(), game.state(), reto);
        ASSERT_TRUE(game.app().scenes().entry_held()) << c.difficulty;
        ASSERT_TRUE(run([&] { return !game.app().scenes().entry_held(); }));
        const auto tickets = boards.tickets();
        ASSERT_FALSE(tickets.empty());
        // The last ticket in text order is the newest here, since only two are given out.
        EXPECT_EQ(std::prev(tickets.end())->second.board, board);
        EXPECT_EQ(game.state().mundial.has_value(), c.played_for_the_boards) << c.difficulty;
        if (game.state().mundial) {
            EXPECT_EQ(game.state().mundial->semilla, FakeBoards::seed_of(board));
        }
        // Leaves the round and lets the change of scene finish, so that the next pass starts from
        // the menu.
        game.go_to("menu");
        game.run_ms(1500);
    }
}

// A tour asks for one ticket as its first screen starts, at the tour board's difficulty only; its screens
// after the first go on for that ticket, each on its own seed, until a round between them takes the ticket's
// place on the server, after which the rest of the tour plays offline.
TEST_F(WorldBoardsGame, ATourAsksForOneTicketAtItsStartAndLosesItToARoundBetweenItsScreens)
{
    auto mundial = turn_on();
    ASSERT_TRUE(run([&] { return !boards.names().empty(); }));
    const auto& catalogo = game.state().infopantallas;
    // Text of field k of catalogue entry i. As used below, field 1 finds the screen, field 2 is
    // its scene and field 3 its ranking file.
    const auto campo = [&](std::size_t i, std::size_t k) { return catalogo.child_at(i)->child_at(k)->text(); };
    const int suya = static_cast<int>(game.state().dificultad);
    // The difficulty that does not match goes first, so that the loop ends with a tour that holds
    // a ticket, which the rest of the test needs.
    for (const int dificultad : {suya % 3 + 1, suya}) {
        SCOPED_TRACE(dificultad);
        boards.set_difficulty("tour", dificultad);
        ASSERT_TRUE(menus::empezartour(game.app(), game.state(), results::TourEnCurso{}, "Tour-Nuevo"));
        ASSERT_TRUE(game.app().scenes().entry_held()) << "the tour's first screen waits for its ticket";
        ASSERT_TRUE(run([&] { return !game.app().scenes().entry_held(); }));
        const auto tickets = boards.tickets();
        ASSERT_FALSE(tickets.empty());
        EXPECT_EQ(std::prev(tickets.end())->second.board, "tour");
        EXPECT_EQ(game.state().mundial.has_value(), dificultad == suya) << "another difficulty plays offline";
        // Only the tour that plays offline is left here; the other stays on for the checks that
        // follow.
        if (dificultad != suya) {
            game.go_to("menu");
            game.run_ms(1500);
        }
    }
    ASSERT_TRUE(game.state().mundial);
    EXPECT_EQ(game.state().mundial->billete, std::prev(boards.tickets().end())->first);
    EXPECT_EQ(game.state().semillamundial(), FakeBoards::seed_of("tour")) << "the first screen: the ticket's own seed";

    // A single screen between the tour's: its own ticket, and the tour goes on offline.
    game.go_to("menu");
    game.run_ms(1500);
    // Set up before the round starts, so that it catches the line logged when the new ticket takes
    // the place of the tour's.
    platform::LogCapture log;
    const auto screen = levels::buscarpantalla(game.state(), campo(2, 1));
    ASSERT_TRUE(screen);
    levels::jugarpantalla(game.app(), game.state(), *screen);
    ASSERT_TRUE(run([&] { return !game.app().scenes().entry_held(); }));
    // The newest ticket is for the single screen's own board. The server voids a player's older
    // tickets when it gives a new one, so the tour's is now closed.
    EXPECT_EQ(std::prev(boards.tickets().end())->second.board, core::tablamundial(campo(2, 3), suya, ""));
    EXPECT_TRUE(log.contains("that tour plays offline from here on"));
    game.go_to("menu");
    game.run_ms(1500);
    // Counted before the tour goes on, so that any further request for a ticket would show as a
    // difference.
    const std::size_t pedidos = boards.tickets().size();
    // Goes on with the tour by hand: the mode, then the tour's ranking file with the screen's
    // fields, and only then the scene, which has to find both already set when it is entered.
    game.state().actualizar_modalidad("Tour-Continuar");
    game.state().actualizar_ficheropuntuacion("puntuaciontour.xml", campo(2, 1), campo(2, 2), "1");
    game.app().scenes().go_to(campo(2, 2));
    game.run_ms(1500);
    EXPECT_FALSE(game.app().scenes().entry_held()) << "a tour's later screen asks for nothing";
    EXPECT_EQ(boards.tickets().size(), pedidos);
    EXPECT_FALSE(game.state().mundial) << "the tour's second screen plays offline";
}

} // namespace
