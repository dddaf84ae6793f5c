// Pasted text to keystrokes: line breaks of every convention become Enter.
#include "keys/paste.h"

#include "keys/key_table.h"
#include "pc/cp865.h"

namespace keys {

std::optional<pc::Key> typed_key(char32_t cp) {
    // pop_utf8 gives U+FFFD for malformed bytes, so it joins the unmapped characters at -1, which
    // the next test drops along with the control codes.
    const int code = cp == 0xFFFD ? -1 : pc::unicode_to_cp865(cp);
    if (code < ascii::space || code == 0x7F) return std::nullopt;
    return key_for_code(static_cast<uint8_t>(code));
}

std::vector<pc::Key> keys_for_paste(std::string_view utf8) {
    std::vector<pc::Key> keys;
    bool after_cr = false;
    while (!utf8.empty()) {
        const char32_t cp = pc::pop_utf8(utf8);
        // "a\r\n\nb" gives a, Enter, Enter, b: the first LF belongs to the CR, while the second
        // clears no CR and counts for itself.
        const bool lf_of_crlf = after_cr && cp == U'\n';
        after_cr = cp == U'\r';
        if (cp == U'\r' || cp == U'\n') {
            if (!lf_of_crlf) keys.push_back(enter_key);
            continue;
        }
        if (const auto key = typed_key(cp)) keys.push_back(*key);
    }
    return keys;
}

} // namespace keys
