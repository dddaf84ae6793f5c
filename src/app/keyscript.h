// Key notation for scripted and recorded input: "a", "ø", "<Enter>", "<F1>", "<x8A>", "<ahead>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cstdio>
#include <functional>

#include "pc/keyboard.h"

namespace app {

struct KeyScript {
    std::vector<pc::Key> keys;
    std::optional<uint32_t> seed; // from a first line "# brakvik keys seed=N"
    // "comfort" after the seed: recorded by a player at a keyboard, who had the input
    // comforts (Esc backs out of dialogs), so that a replay reads the keys the same way.
    bool input_comfort = false;
};

struct KeyScriptError {
    int line = 0;
    int column = 0;
    std::string message;
};

// Parses a whole script; on failure returns false and says where.
bool parse_key_script(std::string_view text, KeyScript& out, KeyScriptError& err);

// The notation of one key (without any <ahead> mark). Every key a front end delivers has one.
std::string key_token(const pc::Key& k);

// The first line of a recording.
std::string key_script_header(uint32_t seed, bool input_comfort = false);

// A listener for pc::Machine::set_key_listener that writes each key read to `out` in key
// notation, typed-ahead keys marked, a line per Enter, flushed at once.
std::function<void(const pc::Key&)> key_writer(std::FILE* out);

} // namespace app
