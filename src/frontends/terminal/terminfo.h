// What the terminfo database says about a terminal type: the bytes its keys send and how
// many colours it shows.
#pragma once

#include <string>
#include <vector>

#include "frontends/terminal/key_decoder.h"

namespace frontends::term {

struct TerminfoFacts {
    bool found = false;            // the type is in the database
    std::vector<KeySequence> keys; // F1-F12, cursor block, Backspace
    int colours = 0;               // max_colors; 0 when not said
    bool direct_colour = false;    // the "RGB" or "Tc" extension: 24-bit colour
};

// Reads the entry for `term` (say, the TERM variable); an unknown or empty type gives an
// empty answer, never an error.
TerminfoFacts read_terminfo(const std::string& term);

} // namespace frontends::term
