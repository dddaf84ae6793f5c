// The keys of a real keyboard that reach the game as key events rather than typed text, and
// the PC keystroke each one gives: one table for every front end that reads key events (the
// window's SDL key codes and the browser's DOM key names are both mapped onto it).
#pragma once

#include "pc/keyboard.h"

namespace keys {

enum class NamedKey {
    enter,
    backspace,
    escape,
    tab,
    home,
    up,
    page_up,
    left,
    right,
    end,
    down,
    page_down,
    insert,
    del,
    f1, // F1 to F10 follow in order; F11 and F12 belong to the front ends
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
};

// The key's keystroke in the notation's table (keys/key_table.h).
pc::Key keystroke(NamedKey k);

// Whether a held key's repeats type again: characters and Backspace help typing names and
// numbers; a menu key (F1-F10, Enter, Esc...) is one decision per press.
bool repeats_when_held(const pc::Key& k);

} // namespace keys
