// The messages between a room's clients and its server, and their frames on the wire.
//
// Every message is one frame (one WebSocket binary message), little-endian:
//    0  2  "BK"
//    2  1  protocol version (1); any other is refused, the server answering with a Close
//    3  1  message type (below)
//    4  2  body length N: exactly the bytes that follow
//    6  N  body
// A frame is at most 4,096 bytes. Fields in bodies:
//   u8 u16 u32 u64 i32   fixed-width integers
//   name    u8 length 1..10, then that many code page 865 bytes 21h..FEh (one word, as the
//           entry screen takes a name); a computer's seat may have length 0 (the game names it)
//   text    u8 length, then printable ASCII 20h..7Eh (program 0..32, reason 0..120)
//   key     u8 length 1..7, then one key token (net/key_token.h)
//   code    6 bytes, a room code in upper case (net/room_code.h)
//   token   16 bytes, a seat token
//   seat    u8 0..5
//   flags   u8; bits not named are 0
// Types and bodies (C: client to server, S: server to client, *: both):
//    1 C Hello        u8 wants (1 create, 2 join, 3 watch), text program
//    2 C CreateRoom   u8 n 1..6, n x name (non-empty): the host's seats
//    3 C JoinRoom     code, u8 n, n x name (non-empty) wanted, u8 m, m x (seat, token) to take
//                     back; n + m at most 6, nothing for a spectator
//    4 C HostCommand  u8 what (1 limits, 2 add computer, 3 seat to computer, 4 start), seat,
//                     i32 upper, i32 lower (limits only; otherwise seat/limits 0 where unused)
//    5 C KeyPress     seat, key
//    6 C StateHash    u32 throw, u64 hash
//    7 C GameOver     u32 throw, u64 hash: this copy's game has ended (a finished room is
//                     removed after a while)
//   16 S Welcome      code, u32 seed, u32 log entries to follow, u8 n, n x (seat, token): the
//                     seats this client holds, then a lobby
//   17 S LobbyState   lobby
//   18 S LogKey       u32 sequence, seat, key
//   19 S LogComputer  u32 sequence, seat: from this point of the log a computer plays the seat
//   20 S Rebuild      u32 throw that differed, u32 log entries to follow (from the first)
//   32 * Close        u8 reason code, text reason
//   33 * Ping        u32 nonce
//   34 * Pong        u32 nonce
// A lobby: u8 n 0..6, n x (u8 kind (0 person, 1 computer), flags (1 held by a connection,
// 2 the host's), name), i32 upper, i32 lower, flags (1 limits typed, 2 started). A person's
// seat has a name; limits are 0 until typed.
// Anything else (a short or long frame, bytes past the body, a field past it, a value out of
// range) is refused with a reason; nothing is allocated beyond the frame's own size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/grenser.h"
#include "net/room_code.h"

namespace net {

inline constexpr uint8_t protocol_version = 1;
inline constexpr std::size_t max_frame = 4096;
inline constexpr std::size_t header_size = 6;
inline constexpr std::size_t max_seats = 6;
inline constexpr std::size_t max_name = 10;
inline constexpr std::size_t max_program = 32;
inline constexpr std::size_t max_reason = 120;
// The limits for result the entry screen takes (the game's own rule, game/grenser.h), as the
// lobby carries them.
inline constexpr int32_t min_upper = MinsteOGrense, max_upper = 999'999'999;
inline constexpr int32_t min_lower = -999'999'999, max_lower = HoyesteNGrense;
// A room's log past this many entries takes no more keys: a bound on a room's file, on a
// client's copy of the log, and on the time a rejoin takes to catch up.
inline constexpr std::size_t max_log_entries = 1'000'000;

// A person's seat name: one word of 1 to max_name code page 865 bytes 21h..FEh, as the entry
// screen takes a name.
bool is_seat_name(std::string_view cp865);
bool limits_in_range(int32_t upper, int32_t lower);

struct SeatClaim {
    uint8_t seat = 0;
    SeatToken token;
    friend bool operator==(const SeatClaim&, const SeatClaim&) = default;
};

enum class SeatKind : uint8_t { person = 0, computer = 1 };

struct LobbySeat {
    SeatKind kind = SeatKind::person;
    bool held = false; // a connection holds it now
    bool host = false;
    std::string name;  // code page 865
    friend bool operator==(const LobbySeat&, const LobbySeat&) = default;
};

struct Lobby {
    std::vector<LobbySeat> seats;
    int32_t upper = 0, lower = 0; // OGrense, NGrense as the host typed them
    bool limits_typed = false;
    bool started = false;
    friend bool operator==(const Lobby&, const Lobby&) = default;
};

enum class Wants : uint8_t { create = 1, join = 2, watch = 3 };

struct Hello {
    Wants wants = Wants::create;
    std::string program; // for the server's log: "brakvik 1.4 terminal"
    friend bool operator==(const Hello&, const Hello&) = default;
};

struct CreateRoom {
    std::vector<std::string> names;
    friend bool operator==(const CreateRoom&, const CreateRoom&) = default;
};

struct JoinRoom {
    RoomCode code;
    std::vector<std::string> names;
    std::vector<SeatClaim> rejoin;
    friend bool operator==(const JoinRoom&, const JoinRoom&) = default;
};

enum class HostAction : uint8_t { limits = 1, add_computer = 2, seat_to_computer = 3, start = 4 };

struct HostCommand {
    HostAction what = HostAction::start;
    uint8_t seat = 0;
    int32_t upper = 0, lower = 0;
    friend bool operator==(const HostCommand&, const HostCommand&) = default;
};

struct KeyPress {
    uint8_t seat = 0;
    std::string key;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

struct StateHash {
    uint32_t throw_number = 0;
    uint64_t hash = 0;
    friend bool operator==(const StateHash&, const StateHash&) = default;
};

struct GameOver {
    uint32_t throw_number = 0;
    uint64_t hash = 0;
    friend bool operator==(const GameOver&, const GameOver&) = default;
};

struct Welcome {
    RoomCode code;
    uint32_t seed = 0;
    uint32_t log_entries = 0;
    std::vector<SeatClaim> yours;
    Lobby lobby;
    friend bool operator==(const Welcome&, const Welcome&) = default;
};

struct LobbyState {
    Lobby lobby;
    friend bool operator==(const LobbyState&, const LobbyState&) = default;
};

struct LogKey {
    uint32_t sequence = 0;
    uint8_t seat = 0;
    std::string key;
    friend bool operator==(const LogKey&, const LogKey&) = default;
};

struct LogComputer {
    uint32_t sequence = 0;
    uint8_t seat = 0;
    friend bool operator==(const LogComputer&, const LogComputer&) = default;
};

struct Rebuild {
    uint32_t throw_number = 0;
    uint32_t log_entries = 0;
    friend bool operator==(const Rebuild&, const Rebuild&) = default;
};

enum class CloseCode : uint8_t {
    bye = 0,          // an orderly end
    version = 1,      // a protocol version the other side does not speak
    malformed = 2,    // a frame the decoder refused
    no_room = 3,      // no room with that code
    room_full = 4,
    bad_token = 5,
    limited = 6,      // too many rooms, connections, joins or keys
    server_going = 7, // the server is stopping
    other = 8,
};

struct Close {
    CloseCode code = CloseCode::bye;
    std::string reason;
    friend bool operator==(const Close&, const Close&) = default;
};

struct Ping {
    uint32_t nonce = 0;
    friend bool operator==(const Ping&, const Ping&) = default;
};

struct Pong {
    uint32_t nonce = 0;
    friend bool operator==(const Pong&, const Pong&) = default;
};

using Message = std::variant<Hello, CreateRoom, JoinRoom, HostCommand, KeyPress, StateHash,
                             GameOver, Welcome, LobbyState, LogKey, LogComputer, Rebuild, Close, Ping,
                             Pong>;

// Whether a client may send it (Close, Ping and Pong go both ways).
bool from_client(const Message& m);
bool from_server(const Message& m);

// Why a frame was refused.
enum class Refusal : uint8_t {
    too_short,      // less than a header
    too_big,        // more than max_frame
    not_brakvik,    // no "BK"
    wrong_version,
    unknown_type,
    wrong_length,   // the body length is not the bytes that follow
    truncated,      // a field runs past the body
    trailing_bytes, // bytes after the last field
    bad_name,
    bad_count,      // too many or too few seats, names or claims
    bad_seat,
    bad_key,
    bad_room_code,
    bad_text,
    bad_value,      // a number or flags out of range
};

const char* describe(Refusal r);

struct Decoded {
    std::optional<Message> message; // set when the frame was accepted
    Refusal refusal = Refusal::too_short;
};

// The frame of a message; empty when the message breaks a limit (a sender's fault, never
// sent), so that whatever encode returns decodes to the same message.
std::vector<uint8_t> encode(const Message& m);

// Bytes in, message or refusal out: any bytes at all, nothing read outside them.
Decoded decode(std::span<const uint8_t> frame);

} // namespace net
