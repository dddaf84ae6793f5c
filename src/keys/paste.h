// Typed and pasted text as the keys a player would type for it: a pasted line after
// another, each ended by Enter, so that a paste of several lines fills one field per line.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace keys {

// A typed character as a PC key (ø as 9Bh). Control characters and characters code page 865
// lacks type nothing; nor do the symbols it shows for codes 1-31 (they come as key events).
std::optional<pc::Key> typed_key(char32_t cp);

// UTF-8 text as code page 865 keystrokes: CR LF, CR and LF are each one Enter; other control
// characters, malformed bytes and characters the code page lacks type nothing.
std::vector<pc::Key> keys_for_paste(std::string_view utf8);

} // namespace keys
