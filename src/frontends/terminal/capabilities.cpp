// The locale is asked through setlocale and nl_langinfo, then put back, so that no other
// part of the program (number formatting above all) sees a changed locale.
#include "frontends/terminal/capabilities.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>

namespace frontends::term {

bool locale_is_utf8() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "")) {
        const char* codeset = nl_langinfo(CODESET);
        utf8 = codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

ColourDepth colour_depth(const std::string& colorterm, const std::string& term,
                         const TerminfoFacts& info, bool tmux) {
    if (colorterm == "truecolor" || colorterm == "24bit" || tmux) return ColourDepth::direct;
    if (term.ends_with("-direct") || info.direct_colour) return ColourDepth::direct;
    return ColourDepth::palette256;
}

} // namespace frontends::term
