// What the page hands the game, one event at a time as a short text: a key by its DOM name
// ("k" + key, "r" + key for a repeat), text typed on a phone's keyboard ("t"), a paste ("p")
// and a click ("c" x y width height, in the drawing's pixels). The page's own keys (F11, F12,
// Ctrl combinations) never become events.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace frontends {

// The PC keystroke a KeyboardEvent.key stands for: the named keys (Enter, Escape,
// ArrowUp, F1...F10...) or a single printable character in code page 865; nothing for the
// browser's own keys (F11, F12), modifiers, dead keys and characters the code page lacks.
std::optional<pc::Key> key_for_dom_key(std::string_view key);

struct PageEvent {
    enum class Kind { none, key, text, paste, click };
    Kind kind = Kind::none;
    bool repeat = false;                        // key: a held key's repeat
    std::vector<pc::Key> keys;                  // key, text, paste: what is typed
    int x_px = 0, y_px = 0, w_px = 0, h_px = 0; // click: point and drawing size
};

// Anything malformed is Kind::none, so a page that sends something odd types nothing.
PageEvent parse_page_event(std::string_view event);

} // namespace frontends
