// Key events and typed text to PC keystrokes (ASCII + scan code, 0 + scan for extended keys).
#include "frontends/window/key_map.h"

#include <string_view>

#include "frontends/pc_keys.h"
#include "pc/cp865.h"
#include "pc/paste.h"

namespace frontends {

namespace {

struct KeyRow {
    SDL_Keycode sym;
    NamedKey key;
};

constexpr KeyRow plain_keys[] = {
    {SDLK_RETURN, NamedKey::enter},
    {SDLK_KP_ENTER, NamedKey::enter},
    {SDLK_BACKSPACE, NamedKey::backspace},
    {SDLK_ESCAPE, NamedKey::escape},
    {SDLK_TAB, NamedKey::tab},
    {SDLK_HOME, NamedKey::home},
    {SDLK_UP, NamedKey::up},
    {SDLK_PAGEUP, NamedKey::page_up},
    {SDLK_LEFT, NamedKey::left},
    {SDLK_RIGHT, NamedKey::right},
    {SDLK_END, NamedKey::end},
    {SDLK_DOWN, NamedKey::down},
    {SDLK_PAGEDOWN, NamedKey::page_down},
    {SDLK_INSERT, NamedKey::insert},
    {SDLK_DELETE, NamedKey::del},
};

// With Num Lock off the keypad is a second cursor block; with it on the digits arrive as text.
constexpr KeyRow keypad_keys[] = {
    {SDLK_KP_7, NamedKey::home},    {SDLK_KP_8, NamedKey::up},
    {SDLK_KP_9, NamedKey::page_up}, {SDLK_KP_4, NamedKey::left},
    {SDLK_KP_6, NamedKey::right},   {SDLK_KP_1, NamedKey::end},
    {SDLK_KP_2, NamedKey::down},    {SDLK_KP_3, NamedKey::page_down},
    {SDLK_KP_0, NamedKey::insert},  {SDLK_KP_PERIOD, NamedKey::del},
};

} // namespace

std::optional<pc::Key> key_for_keydown(SDL_Keycode sym, Uint16 mod) {
    if (sym >= SDLK_F1 && sym <= SDLK_F10)
        return keystroke(static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (sym - SDLK_F1)));
    for (const auto& row : plain_keys)
        if (row.sym == sym) return keystroke(row.key);
    if ((mod & KMOD_NUM) == 0)
        for (const auto& row : keypad_keys)
            if (row.sym == sym) return keystroke(row.key);
    return std::nullopt;
}

std::vector<pc::Key> keys_for_text(const char* utf8) {
    std::vector<pc::Key> keys;
    std::string_view rest(utf8);
    while (!rest.empty()) {
        // Control keys (Enter, Esc...) come as key events, not as text.
        if (const auto key = pc::typed_key(pc::pop_utf8(rest))) keys.push_back(*key);
    }
    return keys;
}

} // namespace frontends
