// Which front end a run gets, and what the player is left with when the game is over. One
// implementation for a desktop build (window, terminal, headless) and one for the browser
// (the page, headless).
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "frontends/headless/headless_frontend.h"
#include "pc/frontend.h"

namespace app {

// The headless front end, for scripts and tests. In a room keys come from the server as
// well: a wait for a key with nothing left to type waits for them.
inline std::unique_ptr<pc::Frontend> make_headless(const Options& o) {
    auto fe = std::make_unique<frontends::HeadlessFrontend>(true);
    fe->set_wakes_expected(o.room.mode != rooms::Room::Mode::none);
    return fe;
}

// Makes the front end the options ask for; `video` comes back as the one chosen (automatic
// resolved). Nothing, with the reason written to standard error, when it cannot be had.
std::unique_ptr<pc::Frontend> make_frontend(const Options& options, Video& video);

// After the game: the front end is closed where that matters for what follows, and the
// words the screen still shows of standard output reach the player, with a note the port
// still has for him (empty: none), such as a game that could not be kept.
void leave_frontend(Video video, std::unique_ptr<pc::Frontend>& frontend, int status,
                    const std::string& last_words, const std::string& note);

} // namespace app
