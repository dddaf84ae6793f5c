// Room codes and seat tokens: generation from a given source, checking, constant-time compare.
#include "net/room_code.h"

namespace net {

namespace {

bool in_alphabet(char c) {
    return room_code_alphabet.find(c) != std::string_view::npos;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<RoomCode> RoomCode::parse(std::string_view typed) {
    if (typed.size() != length) return std::nullopt;
    std::array<char, length> up{};
    for (std::size_t i = 0; i < length; ++i)
        up[i] = upper(typed[i]);
    return parse_exact(std::string_view(up.data(), up.size()));
}

std::optional<RoomCode> RoomCode::parse_exact(std::string_view text) {
    if (text.size() != length) return std::nullopt;
    RoomCode code;
    for (std::size_t i = 0; i < length; ++i) {
        if (!in_alphabet(text[i])) return std::nullopt;
        code.chars_[i] = text[i];
    }
    return code;
}

RoomCode RoomCode::generate(const RandomFill& random) {
    // 64 bits per character: the modulo's bias (22 in 2^64) is far below anything measurable,
    // and no rejection loop can spin on a poor source.
    RoomCode code;
    for (char& c : code.chars_) {
        std::array<uint8_t, 8> b{};
        random(b);
        uint64_t v = 0;
        for (uint8_t x : b)
            v = v << 8 | x;
        c = room_code_alphabet[v % room_code_alphabet.size()];
    }
    return code;
}

std::optional<SeatToken> SeatToken::parse(std::string_view hex) {
    if (hex.size() != 2 * size) return std::nullopt;
    Bytes b{};
    for (std::size_t i = 0; i < size; ++i) {
        const int hi = hex_value(hex[2 * i]);
        const int lo = hex_value(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        b[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return SeatToken(b);
}

SeatToken SeatToken::generate(const RandomFill& random) {
    Bytes b{};
    random(b);
    return SeatToken(b);
}

std::string SeatToken::hex() const {
    constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * size);
    for (uint8_t x : bytes_) {
        out.push_back(digits[x >> 4]);
        out.push_back(digits[x & 15]);
    }
    return out;
}

bool operator==(const SeatToken& a, const SeatToken& b) {
    return equal_in_constant_time(a.bytes_, b.bytes_);
}

bool equal_in_constant_time(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.size() != b.size()) return false; // lengths are public: a token's is fixed
    // Every byte is read; the volatile keeps the compiler from ending the loop early.
    volatile uint8_t diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff = static_cast<uint8_t>(diff | (a[i] ^ b[i]));
    return diff == 0;
}

} // namespace net
