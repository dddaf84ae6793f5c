// The --screenshot file: the screen as the game left it, as a PNG.
#pragma once

#include <string>

namespace pc {
class Machine;
}

namespace app {

// Graphics modes as indexed PNG with the DAC as palette; text modes as RGB. Written whole
// or not at all; empty when done, else why not ("FILE: reason").
std::string write_screenshot(const pc::Machine& m, const std::string& path);

} // namespace app
