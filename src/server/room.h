// A room as the server keeps it: code, seed, seats, limits and the ordered key log, with the
// operations clients ask for and a plain answer for each. No I/O: the store and the server
// around it write and send.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/message.h"
#include "net/room_code.h"

namespace server {

using TokenHash = std::array<uint8_t, 32>; // SHA-256 of a seat token

TokenHash hash_token(const net::SeatToken& token);

// A connection as the room knows it: a number that is never reused within a server's life.
using ConnectionId = uint64_t;
inline constexpr ConnectionId no_connection = 0;

using net::max_log_entries;
// The throws whose hashes are kept: this many up to the room's throw, and this many past it
// (a copy may run ahead through computers' throws); and the spectators' copies of one throw
// compared.
inline constexpr std::size_t judged_throws = 8;
inline constexpr std::size_t judged_ahead = 8;
inline constexpr std::size_t max_hashes_per_throw = 64;
// Lobby changes a room records before its start: far more than a host makes, and a bound on
// the room's file whatever a host sends.
inline constexpr std::size_t max_lobby_changes = 500;

struct Seat {
    net::SeatKind kind = net::SeatKind::person;
    bool host = false;
    std::string name;      // empty for a computer's seat
    TokenHash token_hash{}; // all zero for a computer's seat: no token matches it
    ConnectionId holder = no_connection; // not kept on disk
    friend bool operator==(const Seat&, const Seat&) = default;
};

struct LogEntry {
    enum class Kind : uint8_t { key, computer };
    Kind kind = Kind::key;
    uint8_t seat = 0;
    std::string key; // a key token (net/key_token.h) for Kind::key
    friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

// Why something was refused: the Close code a connection gets, and a reason in a few words.
struct Refusal {
    net::CloseCode code = net::CloseCode::other;
    std::string reason;
};

struct JoinResult {
    std::optional<Refusal> refusal;
    std::vector<net::SeatClaim> yours; // new seats with their tokens, and the seats taken back
    std::vector<ConnectionId> displaced; // connections that held a seat taken back
};

class Room {
  public:
    Room() = default;
    Room(net::RoomCode code, uint32_t seed, int64_t created_s);

    // A new room whose seats 0..n-1 are the host's, all held by `host`; their tokens are
    // in `yours` and nowhere else. Names must be valid lobby names (the decoder checks them).
    static Room create(net::RoomCode code, uint32_t seed, const std::vector<std::string>& names,
                       ConnectionId host, const net::RandomFill& random, int64_t now_s,
                       std::vector<net::SeatClaim>& yours);

    // New seats for `names` (before the start only, at most six in all) and seats taken back
    // by their tokens. All or nothing: one bad claim refuses the whole join.
    JoinResult join(const std::vector<std::string>& names,
                    const std::vector<net::SeatClaim>& claims, ConnectionId who,
                    const net::RandomFill& random, int64_t now_s);

    // Empty when done, else why not. Only a connection that holds a host's seat may command.
    std::optional<std::string> host_command(const net::HostCommand& c, ConnectionId who,
                                            int64_t now_s);

    // The new entry's sequence number (its index in the log), or why not.
    struct Appended {
        std::optional<uint32_t> sequence;
        std::string refusal;
    };
    Appended append_key(uint8_t seat, const std::string& key, ConnectionId who, int64_t now_s);

    // A connection went: its seats are no longer held. Whether any were.
    bool release(ConnectionId who);

    // Connections that should rebuild after this copy's hash of `throw_number` (each at
    // most once per throw): those whose hash differs from one that two or more seated copies
    // agree on and that no other hash of a seated copy matches as often. Spectators' copies
    // are judged but have no say. Only throws near the room's are judged.
    std::vector<ConnectionId> judge_hash(ConnectionId who, uint32_t throw_number, uint64_t hash);
    // The room's throw: the highest that two seated copies have reached (0 before).
    uint32_t throw_at() const { return throw_at_; }

    void finish(int64_t now_s);

    bool holds_seat(ConnectionId who) const;
    bool holds_host_seat(ConnectionId who) const;
    std::vector<net::SeatClaim> seats_of(ConnectionId who) const; // tokens are not known: zero
    net::Lobby lobby() const;

    const net::RoomCode& code() const { return code_; }
    uint32_t seed() const { return seed_; }
    int64_t created_s() const { return created_s_; }
    const std::vector<Seat>& seats() const { return seats_; }
    const std::vector<LogEntry>& log() const { return log_; }
    int32_t upper() const { return upper_; }
    int32_t lower() const { return lower_; }
    bool limits_typed() const { return limits_typed_; }
    bool started() const { return started_; }
    bool finished() const { return finished_s_.has_value(); }
    std::optional<int64_t> finished_s() const { return finished_s_; }
    int64_t last_activity_s() const { return last_activity_s_; }
    void touch(int64_t now_s) { last_activity_s_ = now_s; }

    // Restoring a room from its file: the lobby as it was, then the log, then the end.
    void restore_lobby(std::vector<Seat> seats, int32_t upper, int32_t lower, bool limits_typed,
                       bool started);
    void restore_entry(LogEntry e) { log_.push_back(std::move(e)); }
    // The part of the room a lobby change or a join changes, to put back when its record
    // could not be written.
    struct Saved {
        std::vector<Seat> seats;
        int32_t upper = 0, lower = 0;
        bool limits_typed = false, started = false;
        std::size_t log_size = 0;
        int64_t last_activity_s = 0;
    };
    Saved save() const {
        return {seats_, upper_, lower_, limits_typed_, started_, log_.size(), last_activity_s_};
    }
    void put_back(Saved s);
    // Takes back the last entry when it could not be written.
    void drop_last_entry() {
        if (!log_.empty()) log_.pop_back();
    }
    void restore_finished(int64_t at_s) { finished_s_ = at_s; }

  private:
    Seat& new_person_seat(const std::string& name, bool host, ConnectionId who,
                          const net::RandomFill& random, std::vector<net::SeatClaim>& yours);

    net::RoomCode code_;
    uint32_t seed_ = 0;
    int64_t created_s_ = 0;
    std::vector<Seat> seats_;
    int32_t upper_ = 0, lower_ = 0;
    bool limits_typed_ = false;
    bool started_ = false;
    std::optional<int64_t> finished_s_;
    std::vector<LogEntry> log_;
    int64_t last_activity_s_ = 0;

    std::size_t lobby_changes_ = 0; // since this server loaded or made the room

    struct Judged {
        std::vector<std::pair<ConnectionId, uint64_t>> seated, watching;
        std::vector<ConnectionId> told;
    };
    std::map<uint32_t, Judged> judged_; // the throws near the room's
    std::map<ConnectionId, uint32_t> reached_; // seated copies' highest throw
    uint32_t throw_at_ = 0;
};

} // namespace server
