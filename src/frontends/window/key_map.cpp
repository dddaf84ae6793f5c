// Key events and typed text to PC keystrokes (ASCII + scan code, 0 + scan for extended keys).
#include "frontends/window/key_map.h"

#include <string_view>

#include "keys/paste.h"
#include "keys/pc_keys.h"
#include "pc/cp865.h"

namespace frontends {

namespace {

struct KeyRow {
    SDL_Keycode sym;
    keys::NamedKey key;
};

constexpr KeyRow plain_keys[] = {
    {SDLK_RETURN, keys::NamedKey::enter},
    {SDLK_KP_ENTER, keys::NamedKey::enter},
    {SDLK_BACKSPACE, keys::NamedKey::backspace},
    {SDLK_ESCAPE, keys::NamedKey::escape},
    {SDLK_TAB, keys::NamedKey::tab},
    {SDLK_HOME, keys::NamedKey::home},
    {SDLK_UP, keys::NamedKey::up},
    {SDLK_PAGEUP, keys::NamedKey::page_up},
    {SDLK_LEFT, keys::NamedKey::left},
    {SDLK_RIGHT, keys::NamedKey::right},
    {SDLK_END, keys::NamedKey::end},
    {SDLK_DOWN, keys::NamedKey::down},
    {SDLK_PAGEDOWN, keys::NamedKey::page_down},
    {SDLK_INSERT, keys::NamedKey::insert},
    {SDLK_DELETE, keys::NamedKey::del},
};

// With Num Lock off the keypad is a second cursor block; with it on the digits arrive as text.
constexpr KeyRow keypad_keys[] = {
    {SDLK_KP_7, keys::NamedKey::home},    {SDLK_KP_8, keys::NamedKey::up},
    {SDLK_KP_9, keys::NamedKey::page_up}, {SDLK_KP_4, keys::NamedKey::left},
    {SDLK_KP_6, keys::NamedKey::right},   {SDLK_KP_1, keys::NamedKey::end},
    {SDLK_KP_2, keys::NamedKey::down},    {SDLK_KP_3, keys::NamedKey::page_down},
    {SDLK_KP_0, keys::NamedKey::insert},  {SDLK_KP_PERIOD, keys::NamedKey::del},
};

} // namespace

std::optional<pc::Key> key_for_keydown(SDL_Keycode sym, Uint16 mod) {
    if (sym >= SDLK_F1 && sym <= SDLK_F10)
        return keys::keystroke(static_cast<keys::NamedKey>(
            static_cast<int>(keys::NamedKey::f1) + (sym - SDLK_F1)));
    for (const auto& row : plain_keys)
        if (row.sym == sym) return keys::keystroke(row.key);
    if ((mod & KMOD_NUM) == 0)
        for (const auto& row : keypad_keys)
            if (row.sym == sym) return keys::keystroke(row.key);
    return std::nullopt;
}

std::vector<pc::Key> keys_for_text(const char* utf8) {
    std::vector<pc::Key> keys;
    std::string_view rest(utf8);
    while (!rest.empty()) {
        // Control keys (Enter, Esc...) come as key events, not as text.
        if (const auto key = keys::typed_key(pc::pop_utf8(rest))) keys.push_back(*key);
    }
    return keys;
}

} // namespace frontends
