// What the program leaves behind at exit for tests and players: the text screen, and the
// game and machine state as JSON.
#pragma once

#include <string>

namespace pc {
class Machine;
}

namespace view {

// The text screen as UTF-8, one line per row (25 or 50), 80 characters each; empty in
// graphics modes.
std::string screen_text(const pc::Machine& m);
// The game's globals and the machine's screen state.
std::string state_json(const pc::Machine& m);

} // namespace view
