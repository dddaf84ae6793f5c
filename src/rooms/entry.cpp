// The lobby is written as a key script and read by the scripts' own parser, so that a room's
// entry is exactly what a recording of the same entry holds.
#include "rooms/entry.h"

#include <array>

#include "keys/keyscript.h"
#include "pc/cp865.h"
#include "view/state_hash.h"

namespace rooms {

namespace {

std::string name_tokens(const std::string& cp865) {
    std::string out;
    for (char c : cp865)
        out += keys::key_token(pc::Key{static_cast<uint8_t>(c), 0});
    return out;
}

} // namespace

std::vector<pc::Key> entry_keys(const net::Lobby& lobby) {
    std::string text = "<Space><Space>";
    text += std::to_string(lobby.upper);
    text += "<Enter>";
    text += std::to_string(lobby.lower);
    text += "<Enter>";
    for (const net::LobbySeat& s : lobby.seats) {
        if (s.kind == net::SeatKind::computer) {
            text += "<F2>";
        } else {
            text += name_tokens(s.name);
            text += "<Enter>";
        }
    }
    if (lobby.seats.size() < net::max_seats) text += "<Enter>";
    keys::KeyScript script;
    keys::KeyScriptError err;
    if (!keys::parse_key_script(text, script, err)) return {};
    return script.keys;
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

std::optional<pc::Key> key_of_token(const std::string& token) {
    keys::KeyScript script;
    keys::KeyScriptError err;
    if (!keys::parse_key_script(token, script, err) || script.keys.size() != 1 || script.keys[0].ahead)
        return std::nullopt;
    return script.keys[0];
}

uint64_t state_hash(const pc::Machine& m, const players::Computers& computers, uint32_t throws) {
    std::array<uint8_t, players::Computers::notes_size> notes{};
    std::array<uint8_t, players::Computers::deal_notes_size> deals{};
    computers.write_notes(notes.data(), deals.data());
    return view::state_hash(m, throws, notes, deals);
}

} // namespace rooms
