// The table both ways: names to keystrokes for the parser, keystrokes to names for the writer.
#include "keys/key_table.h"

#include <charconv>
#include <cstdio>

namespace keys {

namespace {

constexpr std::string_view hand_over_name = "Computer";
// The events a hand-over is, seat 0 the first.
constexpr uint8_t first_hand_over_event = 1;

// "xHH": the code HH (01-FF).
std::optional<uint8_t> hex_code(std::string_view name) {
    if (name.size() != 3 || name[0] != 'x') return std::nullopt;
    unsigned v = 0;
    const auto r = std::from_chars(name.data() + 1, name.data() + 3, v, 16);
    if (r.ec != std::errc() || r.ptr != name.data() + 3 || v == 0) return std::nullopt;
    return static_cast<uint8_t>(v);
}

// "ComputerN": the seat N-1.
std::optional<int> hand_over_seat(std::string_view name) {
    if (name.size() != hand_over_name.size() + 1 || !name.starts_with(hand_over_name))
        return std::nullopt;
    const int seat = name.back() - '1';
    if (seat < 0 || seat >= hand_over_seats) return std::nullopt;
    return seat;
}

} // namespace

std::optional<pc::Key> key_for_code(uint8_t code) {
    if (code == 0) return std::nullopt;
    for (const KeyName& n : key_names)
        if (n.key.ascii == code) return n.key;
    return pc::Key{code, 0};
}

std::optional<pc::Key> hand_over_key(int seat) {
    if (seat < 0 || seat >= hand_over_seats) return std::nullopt;
    pc::Key k;
    k.event = static_cast<uint8_t>(first_hand_over_event + seat);
    return k;
}

std::optional<int> handed_over_seat(const pc::Key& k) {
    const int seat = k.event - first_hand_over_event;
    if (k.event == 0 || seat >= hand_over_seats) return std::nullopt;
    return seat;
}

std::optional<pc::Key> key_named(std::string_view name) {
    for (const KeyName& n : key_names)
        if (n.name == name) return n.key;
    if (const std::optional<uint8_t> code = hex_code(name)) return pc::Key{*code, 0};
    if (const std::optional<int> seat = hand_over_seat(name)) return hand_over_key(*seat);
    return std::nullopt;
}

std::string name_of_key(const pc::Key& k) {
    if (k.event != 0) {
        const std::optional<int> seat = handed_over_seat(k);
        return seat ? std::string(hand_over_name) + static_cast<char>('1' + *seat) : std::string();
    }
    for (const KeyName& n : key_names)
        if (k.ascii != 0 ? n.key.ascii == k.ascii : n.key.ascii == 0 && n.key.scan == k.scan)
            return std::string(n.name);
    if (k.ascii == 0) return {}; // no notation: front ends deliver no other extended keys
    // Codes from 80h on are written xHH, as they always were, not as UTF-8 letters: a
    // recording stays the same bytes whichever way the keys were typed.
    char buf[4];
    std::snprintf(buf, sizeof buf, "x%02X", k.ascii);
    return buf;
}

} // namespace keys
