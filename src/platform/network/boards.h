#pragma once

// The client of the world boards' HTTP API: the player's key pair and its file, the signed requests and
// the answers read into plain structures. One request per call, answered on a later frame through the
// HTTP client; what the game does with them (when to ask, what to keep) sits above, in social/mundial.

#include "platform/network/http.h"
#include "platform/network/json.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Who the player is on a server: the Ed25519 key pair, and the id and name it was registered under
// (empty until registered on `server`).
struct BoardsIdentity {
    std::string private_key; // 32 raw bytes
    std::string public_key;  // 32 raw bytes
    std::string server;      // the base address the player id belongs to
    std::string player;
    std::string name;
};

// The key file: read (nothing, with the reason, when missing or damaged), and written mode 0600.
std::optional<BoardsIdentity> read_boards_key(const std::filesystem::path& file, std::string* why = nullptr);
bool write_boards_key(const std::filesystem::path& file, const BoardsIdentity& identity);
// The key file's text (no line of it is ever logged).
std::string boards_key_text(const BoardsIdentity& identity);

// An id the server gave (player, ticket, submission) that the client puts into paths, headers and file
// names: 1 to 128 letters, digits, '-', '_' or '.', and not only dots. Anything else is refused as if
// no answer had come.
inline bool valid_boards_id(std::string_view id)
{
    if (id.empty() || id.size() > 128 || id.find_first_not_of('.') == std::string_view::npos)
        return false;
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

// A name the server takes: 1 to 16 characters, none of them a control or bidirectional-format character.
bool valid_board_name(const std::string& name);

// The round a ticket asks for.
struct BoardsTicket {
    std::string id, board, screen, scene;
    double difficulty = 1;
    std::uint64_t seed = 0;
    long long expires = 0; // Unix seconds; 0 when the answer gave no time the client can read
};

struct BoardsEntry {
    long long rank = 0;
    std::string name;
    long long score = 0;
    std::string date, replay;
};

struct BoardsVerdict {
    std::string status; // "queued", "verified" or "rejected"
    long long score = 0, rank = 0;
    std::string reason;
};

// What came back: whether the server answered at all, its status, and the error code and message of an
// error answer.
struct BoardsAnswer {
    bool reached = false;
    int status = 0;
    std::string error, message;
    std::optional<JsonValue> body;

    bool ok() const { return reached && status >= 200 && status < 300; }
    std::string describe() const;
};

// The exact text a request's signature covers: METHOD, PATH (with its query), the body's SHA-256 in hex,
// the time and the nonce, one per line.
std::string boards_signed_text(const std::string& method, const std::string& path, const std::string& body,
                               const std::string& time, const std::string& nonce);

// An ISO 8601 UTC time ("2027-01-04T06:15:00Z", fractions allowed) or Unix seconds, as Unix seconds.
std::optional<long long> boards_time(const JsonValue& value);

class BoardsClient {
public:
    using Clock = std::function<long long()>; // Unix seconds
    // `base` is the server's address without a trailing slash ("http://127.0.0.1:8470").
    BoardsClient(HttpClient& http, std::string base, Clock clock = {});

    const std::string& base() const { return base_; }
    void set_identity(BoardsIdentity identity) { identity_ = std::move(identity); }
    const BoardsIdentity& identity() const { return identity_; }

    // The headers of a signed request (the player's id added once registered).
    HttpHeaders signed_headers(const std::string& method, const std::string& path, const std::string& body) const;

    void register_player(const std::string& name, long timeout_ms, std::function<void(const BoardsAnswer&, std::string player)> done);
    void ticket(const std::string& board, long timeout_ms, std::function<void(const BoardsAnswer&, std::optional<BoardsTicket>)> done);
    void finish(const std::string& ticket, const std::string& replay_sha256_hex, long timeout_ms,
                std::function<void(const BoardsAnswer&)> done);
    void submit(const std::string& ticket, const std::string& replay, long timeout_ms,
                std::function<void(const BoardsAnswer&, std::string submission)> done);
    void verdict(const std::string& submission, long timeout_ms,
                 std::function<void(const BoardsAnswer&, std::optional<BoardsVerdict>)> done);
    // The top `limit` and, when `around` is a player id, their row and its neighbours.
    void board(const std::string& board, int limit, const std::string& around, long timeout_ms,
               std::function<void(const BoardsAnswer&, std::optional<std::vector<BoardsEntry>>)> done);

    // The largest replay the server takes.
    static constexpr std::size_t kMaxReplayBytes = 256 * 1024;

private:
    void send(const std::string& method, const std::string& path, std::string body, std::string content_type,
              bool sign, HttpHeaders extra, long timeout_ms, std::function<void(const BoardsAnswer&)> done);

    HttpClient& http_;
    std::string base_;
    Clock clock_;
    BoardsIdentity identity_;
};

} // namespace platform
