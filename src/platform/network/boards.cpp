/*
 * Keeps a player's Ed25519 identity in a small text file and speaks a JSON HTTP API with it. A
 * public call builds a path and body and hands them to send(), which adds the base address,
 * signature headers when asked, and a callback that turns the raw response into a BoardsAnswer.
 * Where a typed result is wanted, a second callback reads it from the answer's body. The client's
 * identity is shared state that signing reads at the moment of the call, so it has to be set
 * before a signed request is made.
 */
#include "platform/network/boards.h"

#include "platform/network/crypto.h"
#include "platform/storage/files.h"
#include "platform/runtime/log.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <sstream>

namespace platform {

namespace {

constexpr std::string_view kKeyHeader = "tarvexa boards key 1";

long long system_seconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long days_from_civil(long long y, unsigned m, unsigned d)
{
    // January and February count as months of the year before, so a year runs from March and its
    // leap day falls at the very end, where it shifts no other month.
    y -= m <= 2;
    // Eras are 400 years, or 146097 days; the 399 makes the division round down for negative
    // years, since C++ rounds towards zero.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 becomes year 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 is 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Exactly `count` characters must be consumed: "7:" with a count of 2 parses as 7 but stops one
// short, and is refused.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    const auto r = std::from_chars(text.data() + at, text.data() + at + count, value);
    return r.ec == std::errc{} && r.ptr == text.data() + at + count;
}

// Decodes one UTF-8 sequence at `at`; false for a broken one.
bool next_code_point(const std::string& text, std::size_t& at, std::uint32_t& cp)
{
    const auto b = static_cast<unsigned char>(text[at]);
    int extra = 0;
    if (b < 0x80) { cp = b; }
    else if ((b & 0xe0) == 0xc0) { cp = b & 0x1f; extra = 1; }
    else if ((b & 0xf0) == 0xe0) { cp = b & 0x0f; extra = 2; }
    else if ((b & 0xf8) == 0xf0) { cp = b & 0x07; extra = 3; }
    else return false;
    if (at + static_cast<std::size_t>(extra) >= text.size())
        return false;
    for (int i = 1; i <= extra; ++i) {
        const auto c = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((c & 0xc0) != 0x80)
            return false;
        cp = (cp << 6) | (c & 0x3f);
    }
    // The smallest value each length may carry refuses overlong forms: c0 80 decodes to 0, below
    // 0x80. Surrogates and values past 10ffff are refused with them.
    static constexpr std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000))
        return false;
    at += static_cast<std::size_t>(extra) + 1;
    return true;
}

} // namespace

std::string BoardsAnswer::describe() const
{
    if (!reached)
        return "no answer (" + message + ")";
    std::string text = "status " + std::to_string(status);
    if (!error.empty())
        text += " " + error;
    if (!message.empty())
        text += ": " + message;
    return text;
}

std::optional<BoardsIdentity> read_boards_key(const std::filesystem::path& file, std::string* why)
{
    auto fail = [&](std::string reason) -> std::optional<BoardsIdentity> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    std::string error;
    const auto text = read_file(file, &error);
    if (!text)
        return fail(error);
    std::istringstream in(*text);
    std::string line;
    if (!std::getline(in, line) || line != kKeyHeader)
        return fail("not a key file");
    BoardsIdentity identity;
    while (std::getline(in, line)) {
        // Splits at the first space, so a name may hold spaces itself. Unknown keys are skipped,
        // and a repeated key takes its last value.
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (key == "private")
            identity.private_key = base64_decode(value).value_or("");
        else if (key == "server")
            identity.server = value;
        else if (key == "player")
            identity.player = value;
        else if (key == "name")
            identity.name = value;
    }
    // Base64 that does not decode became an empty string above, so this length check catches it
    // along with a missing private line.
    if (identity.private_key.size() != 32)
        return fail("its private key is damaged");
    // The public half is not stored in the file but derived again, so the two cannot disagree.
    identity.public_key = ed25519_public_key(identity.private_key);
    if (identity.public_key.empty())
        return fail("its private key cannot be used");
    return identity;
}

std::string boards_key_text(const BoardsIdentity& identity)
{
    std::string text = std::string(kKeyHeader) + "\nprivate " + base64_encode(identity.private_key) + "\n";
    if (!identity.server.empty() && !identity.player.empty())
        text += "server " + identity.server + "\nplayer " + identity.player + "\nname " + identity.name + "\n";
    return text;
}

bool write_boards_key(const std::filesystem::path& file, const BoardsIdentity& identity)
{
    return replace_file_atomically(file, file.string() + ".tmp", boards_key_text(identity), 0600);
}

bool valid_board_name(const std::string& name)
{
    // Counts code points, not bytes: sixteen four-byte characters pass at 64 bytes, while a single
    // malformed sequence refuses the whole name.
    std::size_t at = 0, count = 0;
    while (at < name.size()) {
        std::uint32_t cp = 0;
        if (!next_code_point(name, at, cp))
            return false;
        const bool control = cp < 0x20 || (cp >= 0x7f && cp < 0xa0);
        // The direction marks, embeddings, overrides and isolates are invisible but can reorder
        // the text shown around the name.
        const bool bidi = cp == 0x061c || cp == 0x200e || cp == 0x200f || (cp >= 0x202a && cp <= 0x202e) ||
                          (cp >= 0x2066 && cp <= 0x2069);
        if (control || bidi)
            return false;
        ++count;
    }
    return count >= 1 && count <= 16;
}

std::string boards_signed_text(const std::string& method, const std::string& path, const std::string& body,
                               const std::string& time, const std::string& nonce)
{
    // The body enters as its hash, so line breaks inside it cannot shift the five lines. There is
    // no line break at the end; a checker has to build the same bytes.
    return method + "\n" + path + "\n" + to_hex(sha256(body)) + "\n" + time + "\n" + nonce;
}

std::optional<long long> boards_time(const JsonValue& value)
{
    if (value.kind == JsonValue::Kind::Number) {
        long long seconds = 0;
        const auto r = std::from_chars(value.text.data(), value.text.data() + value.text.size(), seconds);
        if (r.ec == std::errc{} && r.ptr == value.text.data() + value.text.size())
            return seconds;
        return std::nullopt;
    }
    if (value.kind != JsonValue::Kind::String)
        return std::nullopt;
    // YYYY-MM-DDTHH:MM:SS, then fractions, then Z or +HH:MM / -HH:MM.
    const std::string& t = value.text;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The length test comes first, which keeps the fixed positions up to 18 in range. A second of
    // 60 is let through for leap seconds.
    if (t.size() < 19 || !digits(t, 0, 4, y) || t[4] != '-' || !digits(t, 5, 2, mo) || t[7] != '-' ||
        !digits(t, 8, 2, d) || (t[10] != 'T' && t[10] != ' ') || !digits(t, 11, 2, h) || t[13] != ':' ||
        !digits(t, 14, 2, mi) || t[16] != ':' || !digits(t, 17, 2, s) || mo < 1 || mo > 12 || d < 1 || d > 31 ||
        h > 23 || mi > 59 || s > 60)
        return std::nullopt;
    std::size_t at = 19;
    if (at < t.size() && t[at] == '.') {
        ++at;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9')
            ++at;
    }
    long long offset = 0;
    if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
        int oh = 0, om = 0;
        if (!digits(t, at + 1, 2, oh) || t.size() < at + 6 || t[at + 3] != ':' || !digits(t, at + 4, 2, om))
            return std::nullopt;
        // Local time is ahead of UTC by a positive offset, so the offset is subtracted at the end:
        // 06:15 at +02:00 is 04:15 UTC.
        offset = (t[at] == '+' ? 1 : -1) * (oh * 3600LL + om * 60LL);
        at += 6;
    } else if (at < t.size() && (t[at] == 'Z' || t[at] == 'z')) {
        ++at;
    }
    // Text with no zone at all also gets here and is read as UTC; anything left over refuses the
    // time.
    if (at != t.size())
        return std::nullopt;
    // For 2027-01-04T06:15:00Z: 20822 days * 86400 + 22500 seconds = 1799043300.
    return days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600LL + mi * 60LL + s -
           offset;
}

BoardsClient::BoardsClient(HttpClient& http, std::string base, Clock clock)
    : http_(http), base_(std::move(base)), clock_(clock ? std::move(clock) : Clock(system_seconds))
{
    while (!base_.empty() && base_.back() == '/')
        base_.pop_back();
}

HttpHeaders BoardsClient::signed_headers(const std::string& method, const std::string& path, const std::string& body) const
{
    // The time and nonce are kept as strings because the headers must carry the very text that was
    // signed.
    const std::string time = std::to_string(clock_());
    const std::string nonce = base64_encode(random_bytes(16));
    const std::string signature = ed25519_sign(identity_.private_key, boards_signed_text(method, path, body, time, nonce));
    HttpHeaders headers = {{"X-Tarvexa-Time", time}, {"X-Tarvexa-Nonce", nonce},
                           {"X-Tarvexa-Signature", base64_encode(signature)}};
    if (!identity_.player.empty())
        headers.emplace_back("X-Tarvexa-Player", identity_.player);
    return headers;
}

void BoardsClient::send(const std::string& method, const std::string& path, std::string body, std::string content_type,
                        bool sign, HttpHeaders extra, long timeout_ms, std::function<void(const BoardsAnswer&)> done)
{
    HttpRequest request;
    request.method = method;
    request.url = base_ + path;
    request.timeout_ms = timeout_ms;
    // Connecting gets at most 10 seconds of the total: a 30000 ms timeout gives 10000, a 4000 ms
    // one gives 4000.
    request.connect_timeout_ms = std::min(timeout_ms, 10000L);
    // Must come before the body is moved into the request below, since the signature hashes it.
    // The signed path leaves out the base address.
    if (sign)
        request.headers = signed_headers(method, path, body);
    for (auto& header : extra)
        request.headers.push_back(std::move(header));
    if (method == "POST")
        request.headers.emplace_back("Content-Type", content_type);
    request.headers.emplace_back("Accept", "application/json");
    request.body = std::move(body);
    // The callback holds `done` and nothing of the client, so it does not touch this object when
    // the response arrives.
    http_.request(std::move(request), [done = std::move(done)](const HttpResponse& response) {
        BoardsAnswer answer;
        answer.reached = !response.is_error;
        answer.status = response.status;
        if (!answer.reached) {
            answer.message = response.error;
        } else {
            // A body that parse_json gives nothing for leaves answer.body empty though the server
            // was reached, which is why the typed calls test both ok() and the body.
            answer.body = parse_json(response.body);
            if (answer.body) {
                answer.error = answer.body->string_field("error");
                answer.message = answer.body->string_field("message");
            }
        }
        done(answer);
    });
}

void BoardsClient::register_player(const std::string& name, long timeout_ms,
                                   std::function<void(const BoardsAnswer&, std::string)> done)
{
    const std::string body = "{\"name\": " + json_quote(name) + ", \"public_key\": " +
                             json_quote(base64_encode(identity_.public_key)) + "}";
    // The registration is signed with the key it registers, before there is a player id to name.
    BoardsIdentity unregistered = identity_;
    unregistered.player.clear();
    // signed_headers reads identity_, so the copy without a player id takes its place for that one
    // call and the second swap restores the full identity.
    std::swap(identity_, unregistered);
    HttpHeaders headers = signed_headers("POST", "/v1/players", body);
    std::swap(identity_, unregistered);
    // Passes false because the headers are already signed; true would add a second time, nonce and
    // signature.
    send("POST", "/v1/players", body, "application/json", false, std::move(headers), timeout_ms,
         [done = std::move(done)](const BoardsAnswer& answer) {
             std::string player;
             if (answer.ok() && answer.body)
                 player = answer.body->string_field("player");
             // The id check also refuses an empty string, so a failed answer and an unusable id
             // both reach `done` as an empty player.
             if (!valid_boards_id(player))
                 player.clear();
             done(answer, player);
         });
}

void BoardsClient::ticket(const std::string& board, long timeout_ms,
                          std::function<void(const BoardsAnswer&, std::optional<BoardsTicket>)> done)
{
    const std::string body = "{\"board\": " + json_quote(board) + "}";
    send("POST", "/v1/tickets", body, "application/json", true, {}, timeout_ms,
         [done = std::move(done)](const BoardsAnswer& answer) {
             std::optional<BoardsTicket> ticket;
             if (answer.ok() && answer.body) {
                 const JsonValue& b = *answer.body;
                 BoardsTicket t;
                 t.id = b.string_field("ticket");
                 t.board = b.string_field("board");
                 t.screen = b.string_field("screen");
                 t.scene = b.string_field("scene");
                 const std::string difficulty = b.string_field("difficulty", "1");
                 t.difficulty = std::strtod(difficulty.c_str(), nullptr);
                 const std::string seed = b.string_field("seed");
                 // Parsed straight to an integer, since a double cannot hold every 64-bit seed
                 // exactly. Trailing characters or overflow void the ticket.
                 const auto r = std::from_chars(seed.data(), seed.data() + seed.size(), t.seed);
                 const bool seed_ok = !seed.empty() && r.ec == std::errc{} && r.ptr == seed.data() + seed.size();
                 // A missing or unreadable expiry becomes 0 and does not void the ticket; among
                 // the fields, only a bad id or seed does.
                 if (const JsonValue* expires = b.field("expires"))
                     t.expires = boards_time(*expires).value_or(0);
                 if (valid_boards_id(t.id) && seed_ok)
                     ticket = std::move(t);
             }
             done(answer, std::move(ticket));
         });
}

void BoardsClient::finish(const std::string& ticket, const std::string& replay_sha256_hex, long timeout_ms,
                          std::function<void(const BoardsAnswer&)> done)
{
    const std::string body = "{\"replay_sha256\": " + json_quote(replay_sha256_hex) + "}";
    send("POST", "/v1/tickets/" + ticket + "/finish", body, "application/json", true, {}, timeout_ms, std::move(done));
}

void BoardsClient::submit(const std::string& ticket, const std::string& replay, long timeout_ms,
                          std::function<void(const BoardsAnswer&, std::string)> done)
{
    send("POST", "/v1/submissions", replay, "text/plain", true, {{"X-Tarvexa-Ticket", ticket}}, timeout_ms,
         [done = std::move(done)](const BoardsAnswer& answer) {
             std::string submission;
             if (answer.ok() && answer.body)
                 submission = answer.body->string_field("submission");
             if (!valid_boards_id(submission))
                 submission.clear();
             done(answer, submission);
         });
}

void BoardsClient::verdict(const std::string& submission, long timeout_ms,
                           std::function<void(const BoardsAnswer&, std::optional<BoardsVerdict>)> done)
{
    // Sent unsigned, so no identity has to be set.
    send("GET", "/v1/submissions/" + submission, {}, {}, false, {}, timeout_ms,
         [done = std::move(done)](const BoardsAnswer& answer) {
             std::optional<BoardsVerdict> verdict;
             if (answer.ok() && answer.body) {
                 BoardsVerdict v;
                 v.status = answer.body->string_field("status");
                 v.score = answer.body->whole_field("score").value_or(0);
                 v.rank = answer.body->whole_field("rank").value_or(0);
                 v.reason = answer.body->string_field("reason");
                 // A status outside these three gives no verdict, so `done` never gets an unknown
                 // one. Score and rank are 0 when the answer leaves them out.
                 if (v.status == "queued" || v.status == "verified" || v.status == "rejected")
                     verdict = std::move(v);
             }
             done(answer, std::move(verdict));
         });
}

void BoardsClient::board(const std::string& board, int limit, const std::string& around, long timeout_ms,
                         std::function<void(const BoardsAnswer&, std::optional<std::vector<BoardsEntry>>)> done)
{
    std::string path = "/v1/boards/" + board + "?limit=" + std::to_string(limit);
    if (!around.empty())
        path += "&around=" + around;
    send("GET", path, {}, {}, false, {}, timeout_ms, [done = std::move(done)](const BoardsAnswer& answer) {
        std::optional<std::vector<BoardsEntry>> entries;
        const JsonValue* list = answer.ok() && answer.body ? answer.body->field("entries") : nullptr;
        // An empty array still gives a list, with no rows; nullopt means that no array of entries
        // came back.
        if (list != nullptr && list->kind == JsonValue::Kind::Array) {
            entries.emplace();
            for (const JsonValue& item : list->items) {
                BoardsEntry e;
                e.rank = item.whole_field("rank").value_or(0);
                e.name = item.string_field("name");
                e.score = item.whole_field("score").value_or(0);
                e.date = item.string_field("date");
                e.replay = item.string_field("replay");
                // Rows without a rank fall back to 0 and are dropped, so a listed entry has a rank
                // of 1 or more.
                if (e.rank > 0)
                    entries->push_back(std::move(e));
            }
        }
        done(answer, std::move(entries));
    });
}

} // namespace platform
