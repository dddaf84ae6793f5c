// The terminfo reader, on ncurses' tinfo library. The entry is loaded, read and released
// again, so no terminfo state stays behind for the rest of the program.
#include "frontends/terminal/terminfo.h"

#include <algorithm>

// Before term.h, whose capability macros (tab, lines...) would rename the table's codes.
#include "keys/key_table.h"

#include <term.h>

namespace frontends::term {

namespace {

struct Capability {
    const char* name;
    pc::Key key;
};

using keys::extended_key;
using keys::function_key;
namespace scan = keys::scan;

const Capability key_capabilities[] = {
    {"kf1", function_key(1)},
    {"kf2", function_key(2)},
    {"kf3", function_key(3)},
    {"kf4", function_key(4)},
    {"kf5", function_key(5)},
    {"kf6", function_key(6)},
    {"kf7", function_key(7)},
    {"kf8", function_key(8)},
    {"kf9", function_key(9)},
    {"kf10", function_key(10)},
    {"kf11", function_key(11)},
    {"kf12", function_key(12)},
    {"kcuu1", extended_key(scan::up)},
    {"kcud1", extended_key(scan::down)},
    {"kcub1", extended_key(scan::left)},
    {"kcuf1", extended_key(scan::right)},
    {"khome", extended_key(scan::home)},
    {"kend", extended_key(scan::end)},
    {"kpp", extended_key(scan::pgup)},
    {"knp", extended_key(scan::pgdn)},
    {"kich1", extended_key(scan::ins)},
    {"kdch1", extended_key(scan::del)},
    {"kbs", keys::backspace_key},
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
