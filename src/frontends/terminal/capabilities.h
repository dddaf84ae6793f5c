// What the environment tells about the terminal before anything is asked of it: the
// character set of the locale and the colours it can show.
#pragma once

#include <string>

#include "frontends/terminal/colour.h"
#include "frontends/terminal/terminfo.h"

namespace frontends::term {

// Whether the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8. The program's own
// locale is left as it was.
bool locale_is_utf8();

// 24-bit colour when COLORTERM says "truecolor" or "24bit", the terminal type is a
// "-direct" one, terminfo has the RGB or Tc extension, or the program runs inside tmux
// (`tmux`: the TMUX variable is set), which passes 24-bit colour on or reduces it to what the
// terminal outside has; else the 256-colour palette.
ColourDepth colour_depth(const std::string& colorterm, const std::string& term,
                         const TerminfoFacts& info, bool tmux);

} // namespace frontends::term
