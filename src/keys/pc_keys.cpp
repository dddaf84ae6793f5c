// The named keys' keystrokes, taken from the notation's table.
#include "keys/pc_keys.h"

#include <array>

#include "keys/key_table.h"

namespace keys {

namespace {

// In NamedKey's order.
constexpr std::array<pc::Key, 24> strokes = {
    enter_key,
    backspace_key,
    escape_key,
    tab_key,
    extended_key(scan::home),
    extended_key(scan::up),
    extended_key(scan::pgup),
    extended_key(scan::left),
    extended_key(scan::right),
    extended_key(scan::end),
    extended_key(scan::down),
    extended_key(scan::pgdn),
    extended_key(scan::ins),
    extended_key(scan::del),
    function_key(1),
    function_key(2),
    function_key(3),
    function_key(4),
    function_key(5),
    function_key(6),
    function_key(7),
    function_key(8),
    function_key(9),
    function_key(10),
};
// Catches a stroke added or dropped on one side alone, as long as f10 stays last; two swapped
// entries pass unnoticed, so the order must be kept by hand.
static_assert(static_cast<std::size_t>(NamedKey::f10) + 1 == strokes.size());

} // namespace

pc::Key keystroke(NamedKey k) {
    return strokes[static_cast<std::size_t>(k)];
}

bool repeats_when_held(const pc::Key& k) {
    // Enter (0Dh), Esc (1Bh) and Tab (09h) lie below the space (20h) and so do not repeat;
    // Backspace (08h) lies there too and has to be let in by name.
    return k.ascii >= ascii::space || k.ascii == ascii::backspace;
}

} // namespace keys
