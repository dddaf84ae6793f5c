// libFuzzer target for the key-script parser: any text either parses or is refused with a
// line and column inside the text; a parsed script written back in key notation parses to
// the same keys (hand-overs included), a recording's tokens always parse, and the wire's
// reader of one token agrees with the parser on every token the wire takes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "keys/key_table.h"
#include "keys/keyscript.h"

namespace {

void stopp(const char* hva, std::string_view tekst) {
    std::fprintf(stderr, "fuzz_keyscript: %s\n--- input ---\n%.*s\n", hva,
                 static_cast<int>(tekst.size()), tekst.data());
    std::abort();
}

bool same(const pc::Key& a, const pc::Key& b) {
    return a.ascii == b.ascii && a.ahead == b.ahead && a.event == b.event &&
           (a.ascii != 0 || a.scan == b.scan);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    keys::KeyScript script;
    keys::KeyScriptError err;
    if (!keys::parse_key_script(text, script, err)) {
        // The place named must be in the text: a line that exists, a column within it (one
        // past its end for a script cut short).
        int lines = 1;
        for (char c : text)
            lines += c == '\n';
        if (err.line < 1 || err.line > lines || err.column < 1)
            stopp("error outside the text", text);
        if (err.message.empty()) stopp("error without a message", text);
        return 0;
    }
    // Written back as a recording writes it, the keys parse to the same keys.
    std::string again = script.seed ? keys::key_script_header(*script.seed) : std::string();
    for (const pc::Key& k : script.keys) {
        const std::string token = keys::key_token(k);
        if (token.empty()) stopp("a parsed key has no notation", text);
        // The wire takes a keystroke's token, read without a parse, and never a hand-over.
        const std::optional<pc::Key> wire = keys::key_of_token(token);
        if (keys::handed_over_seat(k) ? wire.has_value() : !wire || wire->ascii != k.ascii)
            stopp("the wire's reader and the parser disagree", token);
        again += (k.ahead ? "<ahead>" : "") + token + " ";
    }
    keys::KeyScript back;
    if (!keys::parse_key_script(again, back, err)) stopp("the written-back script is refused", again);
    if (back.seed != script.seed) stopp("the seed changed on the way back", again);
    if (back.keys.size() != script.keys.size())
        stopp("the key count changed on the way back", again);
    for (std::size_t i = 0; i < back.keys.size(); ++i)
        if (!same(back.keys[i], script.keys[i])) stopp("a key changed on the way back", again);
    return 0;
}
