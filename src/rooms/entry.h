// What every copy of a room derives alike from the room itself: the keys that type its
// lobby into the game's entry screen, and the hash of a copy's game state that tells a copy
// out of step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/message.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "players/computers.h"

namespace rooms {

// Past the two help pages, the limits, then a name line for each seat in its order (a
// computer's seat as F2), and Enter on the first empty line. Seat n plays as player n.
std::vector<pc::Key> entry_keys(const net::Lobby& lobby);

// A seat's name as typed on a command line (UTF-8) in the game's code page; nothing when it is
// not one word of 1 to 10 characters the code page has.
std::optional<std::string> seat_name(const std::string& utf8);

// Whether a lobby that says the game has started is one the entry screen takes: two to six
// seats, person seats named, the limits typed and in range.
bool playable(const net::Lobby& lobby);

// The state hash of the game as it stands on this copy (view/state_hash.h), with the
// computers' notes.
uint64_t state_hash(const pc::Machine& m, const players::Computers& computers, uint32_t throws);

} // namespace rooms
