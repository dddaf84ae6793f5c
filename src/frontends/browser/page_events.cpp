// Reading the page's events: DOM key names through the shared key table, text through code
// page 865.
#include "frontends/browser/page_events.h"

#include <charconv>

#include "keys/paste.h"
#include "keys/pc_keys.h"
#include "pc/cp865.h"

namespace frontends {

namespace {

struct DomKey {
    std::string_view name;
    keys::NamedKey key;
};

// KeyboardEvent.key values; a keypad with Num Lock off already reports Home, ArrowUp...
constexpr DomKey dom_keys[] = {
    {"Enter", keys::NamedKey::enter},
    {"Backspace", keys::NamedKey::backspace},
    {"Escape", keys::NamedKey::escape},
    {"Esc", keys::NamedKey::escape},
    {"Tab", keys::NamedKey::tab},
    {"Home", keys::NamedKey::home},
    {"ArrowUp", keys::NamedKey::up},
    {"PageUp", keys::NamedKey::page_up},
    {"ArrowLeft", keys::NamedKey::left},
    {"ArrowRight", keys::NamedKey::right},
    {"End", keys::NamedKey::end},
    {"ArrowDown", keys::NamedKey::down},
    {"PageDown", keys::NamedKey::page_down},
    {"Insert", keys::NamedKey::insert},
    {"Delete", keys::NamedKey::del},
    {"F1", keys::NamedKey::f1},
    {"F2", keys::NamedKey::f2},
    {"F3", keys::NamedKey::f3},
    {"F4", keys::NamedKey::f4},
    {"F5", keys::NamedKey::f5},
    {"F6", keys::NamedKey::f6},
    {"F7", keys::NamedKey::f7},
    {"F8", keys::NamedKey::f8},
    {"F9", keys::NamedKey::f9},
    {"F10", keys::NamedKey::f10},
};

bool read_int(std::string_view& s, int& out) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end == s.data()) return false;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    return true;
}

// Typed text: printable characters only, as a player's keys (no Enter from a line break).
std::vector<pc::Key> typed_keys(std::string_view utf8) {
    std::vector<pc::Key> keys;
    while (!utf8.empty())
        if (const auto key = keys::typed_key(pc::pop_utf8(utf8))) keys.push_back(*key);
    return keys;
}

} // namespace

std::optional<pc::Key> key_for_dom_key(std::string_view key) {
    for (const auto& row : dom_keys)
        if (row.name == key) return keys::keystroke(row.key);
    if (key.empty()) return std::nullopt;
    std::string_view rest = key;
    const char32_t cp = pc::pop_utf8(rest);
    if (!rest.empty()) return std::nullopt; // a name such as "Shift" or "Dead"
    return keys::typed_key(cp);
}

PageEvent parse_page_event(std::string_view event) {
    PageEvent e;
    if (event.empty()) return e;
    const char tag = event.front();
    std::string_view rest = event.substr(1);
    switch (tag) {
    case 'k':
    case 'r':
        if (const auto key = key_for_dom_key(rest)) {
            e.kind = PageEvent::Kind::key;
            e.repeat = tag == 'r';
            e.keys.push_back(*key);
        }
        break;
    case 't':
        e.keys = typed_keys(rest);
        if (!e.keys.empty()) e.kind = PageEvent::Kind::text;
        break;
    case 'p':
        e.keys = keys::keys_for_paste(rest);
        if (!e.keys.empty()) e.kind = PageEvent::Kind::paste;
        break;
    case 'c':
        if (read_int(rest, e.x_px) && read_int(rest, e.y_px) && read_int(rest, e.w_px) &&
            read_int(rest, e.h_px) && rest.empty() && e.w_px > 0 && e.h_px > 0)
            e.kind = PageEvent::Kind::click;
        break;
    default:
        break;
    }
    return e;
}

} // namespace frontends
