// The lobby's keys come from the notation's table, key for key what a recording of the same
// entry holds.
#include "rooms/entry.h"

#include <array>

#include "keys/key_table.h"
#include "pc/cp865.h"
#include "view/state_hash.h"

namespace rooms {

namespace {

// Each code as the key that types it; false for a code no key types.
bool type_codes(const std::string& codes, std::vector<pc::Key>& out) {
    for (char c : codes) {
        const std::optional<pc::Key> k = keys::key_for_code(static_cast<uint8_t>(c));
        if (!k) return false;
        out.push_back(*k);
    }
    return true;
}

} // namespace

std::vector<pc::Key> entry_keys(const net::Lobby& lobby) {
    std::vector<pc::Key> out = {keys::space_key, keys::space_key};
    type_codes(std::to_string(lobby.upper), out);
    out.push_back(keys::enter_key);
    type_codes(std::to_string(lobby.lower), out);
    out.push_back(keys::enter_key);
    for (const net::LobbySeat& s : lobby.seats) {
        if (s.kind == net::SeatKind::computer) {
            out.push_back(keys::function_key(2));
        } else {
            // A name no lobby from the wire holds (a code 0) types no entry at all.
            if (!type_codes(s.name, out)) return {};
            out.push_back(keys::enter_key);
        }
    }
    if (lobby.seats.size() < net::max_seats) out.push_back(keys::enter_key);
    return out;
}

std::optional<std::string> seat_name(const std::string& utf8) {
    const std::string cp = pc::utf8_to_cp865(utf8);
    // A letter the code page lacks would be dropped: such a name is refused instead.
    if (!net::is_seat_name(cp) || pc::cp865_to_utf8(cp) != utf8) return std::nullopt;
    return cp;
}

bool playable(const net::Lobby& lobby) {
    if (lobby.seats.size() < 2 || !lobby.limits_typed ||
        !net::limits_in_range(lobby.upper, lobby.lower))
        return false;
    for (const net::LobbySeat& s : lobby.seats)
        if (s.kind == net::SeatKind::person && !net::is_seat_name(s.name)) return false;
    return true;
}

uint64_t state_hash(const pc::Machine& m, const players::Computers& computers, uint32_t throws) {
    std::array<uint8_t, players::Computers::notes_size> notes{};
    std::array<uint8_t, players::Computers::deal_notes_size> deals{};
    computers.write_notes(notes.data(), deals.data());
    return view::state_hash(m, throws, notes, deals);
}

} // namespace rooms
