/*
 * Answers the world-boards requests from maps held in memory, so that a test can take a client
 * through a whole round and then look at what arrived. A request goes from the server's thread
 * into handle(), which picks the route, has signer() check the POSTs and changes the maps. The
 * tests set modes and take copies from their own thread, and one mutex guards both sides. A round
 * keeps a fixed order: register a key, ask for a ticket, finish it with the replay's hash, submit
 * the replay, read its status twice. GET requests need no signature.
 */
#pragma once

// A small world-boards server for the client's tests, on LocalServer: it speaks the HTTP API of the
// boards, checks every signature, time and nonce as the real one does, and keeps its players, tickets and
// submissions in memory. It does not play replays again: a submission is verified on its second status
// read with the score its replay names, so the client's polling is exercised. Modes let a test make the
// service slow or away.

#include "platform/network/crypto.h"
#include "platform/network/json.h"
#include "social/local_server.h"

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace testing_support {

// The object has to stay where it was built, because the server's handler keeps its address; the
// mutex member already rules out copying and moving. Ids are a letter and the map's size plus one
// (p1, t1, s1), which stays unique because nothing is erased from those maps.
class FakeBoards {
public:
    // `used` is set in two ways: by the submission that spends the ticket, and by a newer ticket
    // for the same player, which voids it. Either way a later finish or submission gets 409.
    struct Ticket {
        std::string player, board, finished; // finished: the replay hash its finish named
        bool used = false;
    };
    // `replay` is the request body as received; entries put in by add_entry() leave it empty and
    // so have no replay to fetch. `reads` counts status reads: at 1 the answer is still "queued",
    // from 2 on it is the verdict.
    struct Submission {
        std::string player, board, ticket, replay;
        long long score = 0;
        int reads = 0;
    };

    FakeBoards() : server_([this](const ServedRequest& r) { return handle(r); }) {}

    std::string base() const { return server_.base(); }
    const LocalServer& server() const { return server_; }

    // Away: every request but health answers 503, as with the database stopped.
    void set_away(bool away) { std::lock_guard lock(mutex_); away_ = away; }
    // Submissions refused with 503 while tickets and finishes still go.
    void set_refuse_submissions(bool refuse) { std::lock_guard lock(mutex_); refuse_submissions_ = refuse; }
    // Tickets answered only after this long.
    void set_ticket_delay(int ms) { std::lock_guard lock(mutex_); ticket_delay_ms_ = ms; }
    // The difficulty the tickets of `board` name (1 when not set; the day's round has its own).
    void set_difficulty(const std::string& board, int difficulty) { std::lock_guard lock(mutex_); difficulty_[board] = difficulty; }
    // The next submissions are rejected with this reason.
    void set_reject(std::string reason) { std::lock_guard lock(mutex_); reject_ = std::move(reason); }

    // A verified entry on `board` for the player named `name` (a new player without a key when none has it).
    void add_entry(const std::string& name, const std::string& board, long long score)
    {
        std::lock_guard lock(mutex_);
        std::string player;
        // A name already registered gets the entry under its own id, so a test can give a score to
        // the very player its client registered.
        for (const auto& [id, n] : names_)
            if (n == name)
                player = id;
        if (player.empty()) {
            player = "p" + std::to_string(names_.size() + 1);
            names_[player] = name;
            lowered_[player] = name;
        }
        // Starts with two reads counted, so it is past the queued stage. Its id comes from the
        // same numbering as the posted submissions.
        submissions_["s" + std::to_string(submissions_.size() + 1)] = Submission{player, board, {}, {}, score, 2};
    }

    // These readers return copies made under the lock, so a test can walk them while the server
    // goes on. Keys sort as text, "t10" before "t2": the last element is the newest only while
    // there are fewer than ten.
    std::map<std::string, Submission> submissions() const { std::lock_guard lock(mutex_); return submissions_; }
    std::map<std::string, Ticket> tickets() const { std::lock_guard lock(mutex_); return tickets_; }
    std::map<std::string, std::string> names() const { std::lock_guard lock(mutex_); return names_; }
    int refused_signatures() const { std::lock_guard lock(mutex_); return refused_signatures_; }

    // The seed every ticket of `board` plays.
    static std::uint64_t seed_of(const std::string& board)
    {
        // Xor a byte, then multiply modulo 2^64, in the manner of FNV-1a: the same name gives the
        // same seed in every run, so a test can work out the expected seed without asking the
        // server.
        std::uint64_t h = 1469598103934665603ULL;
        for (const unsigned char c : board)
            h = (h ^ c) * 1099511628211ULL;
        // Dropping 12 bits leaves a seed below 2^52.
        return h >> 12;
    }

private:
    static ServedAnswer error(int status, const std::string& code, const std::string& message)
    {
        // The texts go into the JSON unescaped, so they must hold no quote, backslash or control
        // character.
        return {status, "{\"error\": \"" + code + "\", \"message\": \"" + message + "\"}"};
    }

    // The player whose key signed the request (`key` when the request registers that key); "" with the
    // reason in `refusal` when the signature, time or nonce is wrong.
    std::string signer(const ServedRequest& r, const std::string& key, ServedAnswer& refusal)
    {
        const std::string time = r.header("x-tarvexa-time"), nonce = r.header("x-tarvexa-nonce");
        const auto signature = platform::base64_decode(r.header("x-tarvexa-signature"));
        std::string player = r.header("x-tarvexa-player");
        std::string public_key = key;
        // Without a key to register, the player named in the header must be known. An unknown one
        // is refused here and does not add to refused_signatures_.
        if (key.empty()) {
            const auto found = keys_.find(player);
            if (found == keys_.end()) {
                refusal = error(401, "signature", "unknown player");
                return {};
            }
            public_key = found->second;
        }
        const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count();
        long long sent = 0;
        // A time that is empty, not a number or out of range becomes 0, which is 1970 and far
        // outside the 300 s window, so it is refused below rather than thrown out of the handler.
        try {
            sent = std::stoll(time);
        } catch (...) {
            sent = 0;
        }
        // Five parts joined by newlines, with none at the end. The client must build the same
        // bytes; the body enters only as the hex of its hash.
        const std::string text = r.method + "\n" + r.target + "\n" + platform::to_hex(platform::sha256(r.body)) + "\n" +
                                 time + "\n" + nonce;
        // The length is tested first, so a malformed nonce is not stored. A good one is spent here
        // even when the time or the signature then fails. The key is part of the entry, so two
        // players may use the same nonce.
        const bool nonce_ok = platform::base64_decode(nonce).value_or("").size() == 16 &&
                              nonces_.insert(public_key + " " + nonce).second;
        if (!signature || std::llabs(now - sent) > 300 || !nonce_ok ||
            !platform::ed25519_verify(public_key, text, *signature)) {
            ++refused_signatures_;
            refusal = error(401, "signature", "signature, time or nonce wrong");
            return {};
        }
        // A key being registered has no player id yet, so "ok" only tells the caller that the
        // result is not empty.
        return key.empty() ? player : std::string("ok");
    }

    ServedAnswer handle(const ServedRequest& r)
    {
        // Held for the whole request, so a test sees it fully done or not begun. That is also why
        // the ticket delay is passed on in the answer and not waited out here.
        std::lock_guard lock(mutex_);
        if (r.path() == "/v1/health")
            return away_ ? error(503, "database", "away") : ServedAnswer{200, "{\"database\": \"ok\", \"queue\": 0}"};
        if (away_)
            return error(503, "database", "away");
        const auto body = platform::parse_json(r.body);
        ServedAnswer refusal;
        if (r.method == "POST" && r.path() == "/v1/players") {
            if (!body)
                return error(400, "malformed", "not JSON");
            const std::string name = body->string_field("name");
            const std::string key = platform::base64_decode(body->string_field("public_key")).value_or("");
            // Text that is not base64 has become "", so it fails the same length test as a key of
            // the wrong size.
            if (key.size() != 32 || name.empty())
                return error(400, "malformed", "name and key");
            // Checked against the key in the body itself, which shows that the sender has its
            // private half.
            if (signer(r, key, refusal).empty())
                return refusal;
            // "Ana" and "aNA" both become "ana", so the second to register gets 409.
            std::string lower = name;
            for (auto& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (const auto& [id, taken] : lowered_)
                if (taken == lower)
                    return error(409, "name_taken", "that name is taken");
            const std::string id = "p" + std::to_string(names_.size() + 1);
            keys_[id] = key;
            names_[id] = name;
            lowered_[id] = lower;
            return {201, "{\"player\": \"" + id + "\"}"};
        }
        if (r.method == "POST" && r.path() == "/v1/tickets") {
            const std::string player = signer(r, "", refusal);
            if (player.empty())
                return refusal;
            const std::string board = body ? body->string_field("board") : "";
            if (board.empty())
                return error(400, "malformed", "board");
            // One open ticket per player, whatever the board. This runs before the new ticket is
            // stored, or it would be voided too.
            for (auto& [id, t] : tickets_)
                if (t.player == player && !t.used)
                    t.used = true; // voided by the new one
            const std::string id = "t" + std::to_string(tickets_.size() + 1);
            tickets_[id] = Ticket{player, board, {}, false};
            // The seed travels as a JSON string, so no reader has to pass it through a
            // floating-point number.
            return {201,
                    "{\"ticket\": \"" + id + "\", \"board\": \"" + board + "\", \"screen\": \"\", \"scene\": \"\", "
                    "\"difficulty\": " + std::to_string(difficulty_.count(board) ? difficulty_[board] : 1) +
                    ", \"seed\": \"" + std::to_string(seed_of(board)) + "\", "
                    "\"expires\": \"2999-01-01T00:00:00Z\"}",
                    ticket_delay_ms_};
        }
        if (r.method == "POST" && r.path().rfind("/v1/tickets/", 0) == 0 && r.path().size() > 19 &&
            r.path().substr(r.path().size() - 7) == "/finish") {
            const std::string player = signer(r, "", refusal);
            if (player.empty())
                return refusal;
            // 12 characters of prefix and 7 of suffix are cut: "/v1/tickets/t3/finish" is 21 long,
            // which leaves 2, "t3". The length test above keeps the id from being empty.
            const std::string id = r.path().substr(12, r.path().size() - 12 - 7);
            const auto found = tickets_.find(id);
            if (found == tickets_.end())
                return error(404, "unknown", "no such ticket");
            if (found->second.player != player)
                return error(403, "forbidden", "not this player's");
            if (found->second.used || !found->second.finished.empty())
                return error(409, "ticket", "used");
            found->second.finished = body ? body->string_field("replay_sha256") : "";
            return {200, "{}"};
        }
        if (r.method == "POST" && r.path() == "/v1/submissions") {
            const std::string player = signer(r, "", refusal);
            if (player.empty())
                return refusal;
            if (r.body.size() > 256 * 1024)
                return error(413, "too_large", "too large");
            // Refused before the ticket is looked at, so it stays unspent and the same submission
            // can be sent again later.
            if (refuse_submissions_)
                return error(503, "database", "away");
            const auto found = tickets_.find(r.header("x-tarvexa-ticket"));
            if (found == tickets_.end() || found->second.player != player || found->second.used)
                return error(409, "ticket", "ticket used, voided or expired");
            found->second.used = true;
            Submission s{player, found->second.board, found->first, r.body, 0, 0};
            // The newline in the pattern means the score must start a line after the first. The
            // number begins 7 characters on and ends at the first non-digit: "\nscore 4321\nend"
            // gives 4321, and no such line gives 0.
            const auto at = r.body.find("\nscore ");
            if (at != std::string::npos)
                s.score = std::atoll(r.body.c_str() + at + 7);
            // A ticket that was never finished has an empty hash, so its submission ends up
            // rejected here as well.
            if (platform::to_hex(platform::sha256(r.body)) != found->second.finished)
                reject_next_ = "clock";
            const std::string id = "s" + std::to_string(submissions_.size() + 1);
            submissions_[id] = s;
            // The reason set by a test wins over the one found here and lasts until it is changed;
            // reject_next_ serves this one submission.
            if (!reject_.empty() || !reject_next_.empty())
                rejected_[id] = reject_.empty() ? reject_next_ : reject_;
            reject_next_.clear();
            return {202, "{\"submission\": \"" + id + "\", \"status\": \"queued\"}"};
        }
        if (r.method == "GET" && r.path().rfind("/v1/submissions/", 0) == 0) {
            const auto found = submissions_.find(r.path().substr(16));
            if (found == submissions_.end())
                return error(404, "unknown", "no such submission");
            Submission& s = found->second;
            // The first read says "queued" even for a submission already marked as rejected.
            if (++s.reads < 2)
                return {200, "{\"status\": \"queued\"}"};
            if (rejected_.count(found->first))
                return {200, "{\"status\": \"rejected\", \"reason\": \"" + rejected_[found->first] + "\"}"};
            return {200, "{\"status\": \"verified\", \"score\": " + std::to_string(s.score) +
                             ", \"rank\": " + std::to_string(rank(s)) + "}"};
        }
        if (r.method == "GET" && r.path().rfind("/v1/boards/", 0) == 0) {
            const std::string board = r.path().substr(11);
            // The limit and the player in the query are ignored: every player on the board is
            // returned, in order of player id, not of rank.
            std::map<std::string, std::pair<long long, std::string>> best; // player: score, submission
            for (const auto& [id, s] : submissions_)
                if (s.board == board && !rejected_.count(id) && (!best.count(s.player) || s.score > best[s.player].first))
                    best[s.player] = {s.score, id};
            std::string entries;
            for (const auto& [player, entry] : best) {
                // rank() reads only the player, board and score, so a probe with just those is
                // enough.
                Submission probe{player, board, {}, {}, entry.first, 0};
                entries += std::string(entries.empty() ? "" : ", ") + "{\"rank\": " + std::to_string(rank(probe)) +
                           ", \"name\": " + platform::json_quote(names_[player]) + ", \"score\": " +
                           std::to_string(entry.first) + ", \"date\": \"2027-01-04\", \"replay\": \"" + entry.second + "\"}";
            }
            return {200, "{\"board\": \"" + board + "\", \"entries\": [" + entries + "]}"};
        }
        if (r.method == "GET" && r.path().rfind("/v1/replays/", 0) == 0) {
            const auto found = submissions_.find(r.path().substr(12));
            if (found == submissions_.end() || rejected_.count(found->first) || found->second.replay.empty())
                return error(404, "unknown", "no such replay");
            return {200, found->second.replay};
        }
        return error(404, "unknown", "no such request");
    }

    // 1 + the players whose best verified score on the board is higher.
    long long rank(const Submission& s) const
    {
        // The player's own entries are left out, so an older and better score of theirs does not
        // push this one down.
        std::map<std::string, long long> best;
        for (const auto& [id, other] : submissions_)
            if (other.board == s.board && other.player != s.player && !rejected_.count(id))
                best[other.player] = std::max(best[other.player], other.score);
        long long higher = 0;
        // Only higher scores count, so equal ones share a rank: 500, 500 and 300 rank 1, 1 and 3.
        for (const auto& [player, score] : best)
            higher += score > s.score;
        return higher + 1;
    }

    // Mutable, so that the const readers can lock it too.
    mutable std::mutex mutex_;
    // All three are keyed by player id: the raw public key, the name as given, and the name used
    // to find duplicates.
    std::map<std::string, std::string> keys_, names_, lowered_;
    std::set<std::string> nonces_;
    std::map<std::string, Ticket> tickets_;
    std::map<std::string, Submission> submissions_;
    std::map<std::string, std::string> rejected_;
    std::map<std::string, int> difficulty_;
    bool away_ = false, refuse_submissions_ = false;
    int ticket_delay_ms_ = 0;
    std::string reject_, reject_next_;
    int refused_signatures_ = 0;
    // Last: its thread calls handle(), so it starts after the state and stops before it goes.
    LocalServer server_;
};

} // namespace testing_support
