// Room codes and seat tokens: what a player types or keeps to reach a room and a seat in it.
//
// A room code is six characters from an alphabet of 22 that has no look-alikes, so that a
// code read aloud or copied by hand from a screen arrives as it was meant:
//     A C D E F H J K M N P R T U W X Y 3 4 6 7 9
// Left out, by look-alike group: 0 O Q, 1 I L, 2 Z, 5 S, 8 B, 6 G, and V (U is kept).
// 22^6 is about 1.1e8 codes: enough that guessing a live room is hopeless while joins are
// rate-limited. Input is case-insensitive; the code itself is upper case.
//
// A seat token is 128 random bits, written as 32 lower-case hex digits (in the client's state
// folder), sent as 16 bytes on the wire. Tokens are compared in constant time, so that a
// forger learns nothing from how long a refusal takes.
//
// Both are drawn from a source the caller gives: the server passes the system's random bytes,
// the tests a fixed sequence.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace net {

// Fills the span with random bytes.
using RandomFill = std::function<void(std::span<uint8_t>)>;

inline constexpr std::string_view room_code_alphabet = "ACDEFHJKMNPRTUWXY34679";

class RoomCode {
  public:
    static constexpr std::size_t length = 6;

    RoomCode() = default; // no code yet: refused wherever a code is checked

    // A code as typed: any case, exactly six characters of the alphabet; nothing else.
    static std::optional<RoomCode> parse(std::string_view typed);
    // A code as it travels: exactly six upper-case characters of the alphabet.
    static std::optional<RoomCode> parse_exact(std::string_view text);
    static RoomCode generate(const RandomFill& random);

    std::string_view text() const { return {chars_.data(), chars_.size()}; }
    friend bool operator==(const RoomCode&, const RoomCode&) = default;

  private:
    std::array<char, length> chars_{};
};

class SeatToken {
  public:
    static constexpr std::size_t size = 16;
    using Bytes = std::array<uint8_t, size>;

    SeatToken() = default;
    explicit SeatToken(const Bytes& b) : bytes_(b) {}

    // 32 hex digits (either case); nothing else.
    static std::optional<SeatToken> parse(std::string_view hex);
    static SeatToken generate(const RandomFill& random);

    std::string hex() const; // 32 lower-case hex digits
    const Bytes& bytes() const { return bytes_; }
    // Constant time: every byte is looked at whatever differs.
    friend bool operator==(const SeatToken& a, const SeatToken& b);

  private:
    Bytes bytes_{};
};

// Constant-time equality of two byte strings of the same length (false for different lengths).
bool equal_in_constant_time(std::span<const uint8_t> a, std::span<const uint8_t> b);

} // namespace net
