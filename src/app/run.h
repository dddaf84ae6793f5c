// Running the game with the options of the command line: front end, machine, script,
// recording, and what is left behind at exit.
#pragma once

#include "app/options.h"

namespace app {

// Plays one game; returns the process's exit status.
int run(const Options& options);

} // namespace app
