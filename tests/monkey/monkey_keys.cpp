// The monkey's phrases and their weights. Function keys and short numbers dominate, so that
// games move on through menus and dialogs; the rest is there to break things.
#include "monkey_keys.h"

#include <array>
#include <cstdio>

#include "keys/key_table.h"

namespace monkey {

namespace {

constexpr pc::Key enter = keys::enter_key, esc = keys::escape_key, backspace = keys::backspace_key,
                  tab = keys::tab_key, space = keys::space_key;

pc::Key fkey(int n) {
    return keys::function_key(n);
}

pc::Key ascii(char c) {
    return {static_cast<uint8_t>(c), 0};
}

// Relative weights of F1..F10: ending the throw is the commonest, quitting (F10 twice) rare.
constexpr std::array<uint32_t, 10> fkey_weights = {34, 14, 10, 5, 4, 8, 3, 14, 3, 5};

template <std::size_t N> std::size_t pick(Dice& d, const std::array<uint32_t, N>& w) {
    uint32_t total = 0;
    for (uint32_t x : w)
        total += x;
    uint32_t r = d.below(total);
    for (std::size_t i = 0; i < N; ++i) {
        if (r < w[i]) return i;
        r -= w[i];
    }
    return N - 1;
}

} // namespace

uint64_t Dice::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

pc::Key KeyMonkey::next(Screen seen) {
    if (pending_.empty()) {
        if (seen == Screen::yes_no && dice_.chance(500))
            return ascii(dice_.chance(500) ? 'Y' : 'y');
        if (seen == Screen::exchange && dice_.chance(600)) {
            add_text(std::to_string(dice_.below(dice_.chance(800) ? 3 : 41)));
            pending_.push_back(enter);
        } else {
            new_phrase();
        }
    }
    const pc::Key k = pending_.front();
    pending_.pop_front();
    return k;
}

void KeyMonkey::add_text(const std::string& s) {
    for (char c : s)
        pending_.push_back(c == ' ' ? space : ascii(c));
}

// Numbers of every size a field may meet: counts, square and player numbers, limits, and
// values past 32 bits, sometimes with garbage, blanks or a correction.
void KeyMonkey::add_number() {
    char buf[48];
    const uint32_t kind = dice_.below(100);
    if (kind < 35) {
        std::snprintf(buf, sizeof buf, "%u", dice_.below(10));
    } else if (kind < 55) {
        std::snprintf(buf, sizeof buf, "%u", dice_.below(41));
    } else if (kind < 63) {
        std::snprintf(buf, sizeof buf, "%u", dice_.below(1001));
    } else if (kind < 70) {
        std::snprintf(buf, sizeof buf, "%u", dice_.below(100001));
    } else if (kind < 78) {
        std::snprintf(buf, sizeof buf, "%u", 1000000 + dice_.below(2000000));
    } else if (kind < 86) {
        std::snprintf(buf, sizeof buf, "-%u", 500000 + dice_.below(2000000));
    } else if (kind < 91) {
        static const char* const huge[] = {"2147483647",  "-2147483648", "2147483648",
                                           "-2147483649", "4294967296",  "99999999999999999999",
                                           "-0",          "+7",          "00000000000001",
                                           "32767",       "32768",       "-32768",
                                           "65535",       "1000000",     "-500000"};
        std::snprintf(buf, sizeof buf, "%s", huge[dice_.below(std::size(huge))]);
    } else if (kind < 96) {
        std::snprintf(buf, sizeof buf, "-%u", dice_.below(100000));
    } else {
        std::snprintf(buf, sizeof buf, "%s%u%s", dice_.chance(500) ? "  " : "", dice_.below(50),
                      dice_.chance(500) ? "x" : " 7");
    }
    add_text(buf);
    if (dice_.chance(50)) {
        pending_.push_back(backspace);
        add_text(std::to_string(dice_.below(10)));
    }
    const uint32_t end = dice_.below(100);
    if (end < 90)
        pending_.push_back(enter);
    else if (end < 95)
        pending_.push_back(esc);
}

// One key of any kind that has a notation, garbage included.
pc::Key KeyMonkey::random_single() {
    switch (dice_.below(8)) {
    case 0:
        return fkey(1 + static_cast<int>(dice_.below(12)));
    case 1: {
        namespace scan = keys::scan;
        static const uint8_t others[] = {scan::up,  scan::down, scan::left, scan::right, scan::home,
                                         scan::end, scan::pgup, scan::pgdn, scan::ins,   scan::del};
        return {0, others[dice_.below(std::size(others))]};
    }
    case 2:
        return {static_cast<uint8_t>(1 + dice_.below(255)), 0};
    case 3:
        return enter;
    case 4:
        return esc;
    case 5:
        return backspace;
    case 6:
        return dice_.chance(500) ? tab : space;
    default:
        return ascii(static_cast<char>(' ' + dice_.below(95)));
    }
}

void KeyMonkey::new_phrase() {
    constexpr std::array<uint32_t, 11> phrase_weights = {40, 25, 10, 6, 4, 3, 2, 2, 3, 3, 2};
    switch (pick(dice_, phrase_weights)) {
    case 0: // a function key
        pending_.push_back(fkey(1 + static_cast<int>(pick(dice_, fkey_weights))));
        break;
    case 1:
        add_number();
        break;
    case 2: { // the bank's letters and the Y/N answer, either case
        static const char letters[] = "BSLPRYNbslpryn";
        pending_.push_back(ascii(letters[dice_.below(sizeof letters - 1)]));
        break;
    }
    case 3:
        pending_.push_back(enter);
        break;
    case 4:
        pending_.push_back(space);
        break;
    case 5:
        pending_.push_back(esc);
        break;
    case 6:
        pending_.push_back(backspace);
        break;
    case 7: // another extended key, F11 and F12 included
        pending_.push_back(dice_.chance(300) ? fkey(11 + static_cast<int>(dice_.below(2)))
                                             : random_single());
        break;
    case 8: // a byte of any code page 865 code
        pending_.push_back({static_cast<uint8_t>(1 + dice_.below(255)), 0});
        break;
    case 9: { // a name, sometimes far too long, sometimes two words
        const uint32_t len = dice_.chance(300) ? 11 + dice_.below(60) : 1 + dice_.below(10);
        for (uint32_t i = 0; i < len; ++i)
            pending_.push_back(dice_.chance(80) ? space
                                                : ascii(static_cast<char>('A' + dice_.below(26))));
        if (dice_.chance(900)) pending_.push_back(enter);
        break;
    }
    default: // a fist on the keyboard
        for (uint32_t n = 5 + dice_.below(26); n > 0; --n)
            pending_.push_back(random_single());
        break;
    }
}

} // namespace monkey
