// The terminfo reader, on ncurses' tinfo library. The entry is loaded, read and released
// again, so no terminfo state stays behind for the rest of the program.
#include "frontends/terminal/terminfo.h"

#include <algorithm>

#include <term.h>

namespace frontends::term {

namespace {

struct Capability {
    const char* name;
    pc::Key key;
};

constexpr pc::Key extended(uint8_t scan) {
    return pc::Key{0, scan};
}

const Capability key_capabilities[] = {
    {"kf1", extended(59)},
    {"kf2", extended(60)},
    {"kf3", extended(61)},
    {"kf4", extended(62)},
    {"kf5", extended(63)},
    {"kf6", extended(64)},
    {"kf7", extended(65)},
    {"kf8", extended(66)},
    {"kf9", extended(67)},
    {"kf10", extended(68)},
    {"kf11", extended(pc::scan::f11)},
    {"kf12", extended(pc::scan::f12)},
    {"kcuu1", extended(pc::scan::up)},
    {"kcud1", extended(pc::scan::down)},
    {"kcub1", extended(pc::scan::left)},
    {"kcuf1", extended(pc::scan::right)},
    {"khome", extended(pc::scan::home)},
    {"kend", extended(pc::scan::end)},
    {"kpp", extended(pc::scan::pgup)},
    {"knp", extended(pc::scan::pgdn)},
    {"kich1", extended(pc::scan::ins)},
    {"kdch1", extended(pc::scan::del)},
    {"kbs", pc::Key{8, 14}},
};

// tigetstr's answer when the name is no string capability.
bool present(const char* s) {
    return s != nullptr && s != reinterpret_cast<const char*>(-1);
}

} // namespace

TerminfoFacts read_terminfo(const std::string& term) {
    TerminfoFacts facts;
    if (term.empty()) return facts;
    int err = 0;
    TERMINAL* const before = cur_term;
    // The file descriptor only matters for output settings, which are not used.
    if (setupterm(term.c_str(), -1, &err) != 0) {
        set_curterm(before);
        return facts;
    }
    facts.found = true;
    for (const Capability& c : key_capabilities) {
        const char* s = tigetstr(const_cast<char*>(c.name));
        if (present(s) && *s) facts.keys.push_back({s, c.key});
    }
    facts.colours = std::max(tigetnum(const_cast<char*>("colors")), 0);
    facts.direct_colour =
        tigetflag(const_cast<char*>("RGB")) > 0 || tigetflag(const_cast<char*>("Tc")) > 0;
    del_curterm(cur_term);
    set_curterm(before);
    return facts;
}

} // namespace frontends::term
