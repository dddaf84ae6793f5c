// What the program leaves behind at exit for tests and players: the text screen, the
// game and machine state as JSON, a screenshot.
#pragma once

#include <string>

namespace pc {
class Machine;
}

namespace app {

// The text screen as UTF-8, one line per row (25 or 50), 80 characters each; empty in
// graphics modes.
std::string screen_text(const pc::Machine& m);
// The game's globals and the machine's screen state.
std::string state_json(const pc::Machine& m);
// Graphics modes as indexed PNG with the DAC as palette; text modes as RGB. Written whole
// or not at all; empty when done, else why not ("FILE: reason").
std::string write_screenshot(const pc::Machine& m, const std::string& path);

} // namespace app
