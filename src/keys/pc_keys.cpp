// The keystrokes of the named keys: ASCII and scan code, or 0 and the scan code of an
// extended key.
#include "keys/pc_keys.h"

namespace keys {

pc::Key keystroke(NamedKey k) {
    switch (k) {
    case NamedKey::enter:
        return {13, 28};
    case NamedKey::backspace:
        return {8, 14};
    case NamedKey::escape:
        return {27, 1};
    case NamedKey::tab:
        return {9, 15};
    case NamedKey::home:
        return {0, pc::scan::home};
    case NamedKey::up:
        return {0, pc::scan::up};
    case NamedKey::page_up:
        return {0, pc::scan::pgup};
    case NamedKey::left:
        return {0, pc::scan::left};
    case NamedKey::right:
        return {0, pc::scan::right};
    case NamedKey::end:
        return {0, pc::scan::end};
    case NamedKey::down:
        return {0, pc::scan::down};
    case NamedKey::page_down:
        return {0, pc::scan::pgdn};
    case NamedKey::insert:
        return {0, pc::scan::ins};
    case NamedKey::del:
        return {0, pc::scan::del};
    default:
        break;
    }
    const int f = static_cast<int>(k) - static_cast<int>(NamedKey::f1);
    return {0, static_cast<uint8_t>(pc::scan::f1 + f)};
}

bool repeats_when_held(const pc::Key& k) {
    return k.ascii >= 0x20 || k.ascii == 8;
}

} // namespace keys
