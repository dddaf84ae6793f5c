// One key as a token of the key notation and back: what a recording writes, and what travels
// on the wire.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pc/keyboard.h"

namespace keys {

// The longest token of a keystroke ("<Enter>", "<Right>", "<Space>").
inline constexpr std::size_t max_key_token = 7;

// The notation of one key (without any <ahead> mark): the character for one that types
// itself, else its name in < and >. Every key a front end delivers has one, and so does a
// hand-over; empty for an extended key the table lacks.
std::string key_token(const pc::Key& k);

// The keystroke a token stands for, when the token is one keystroke in the notation's
// canonical spelling, exactly as key_token writes it: a printable ASCII character that types
// itself, a named key ("<F2>", "<lt>"), or "<xHH>" in upper-case hex for a code that has
// neither. Other spellings of the same key ("<x41>" for "A", UTF-8 letters, blanks,
// comments), "<ahead>" and a hand-over (no keystroke) give nothing, so that every copy of a
// room logs the same bytes. Read directly, without a script's parse.
std::optional<pc::Key> key_of_token(std::string_view token);
bool is_key_token(std::string_view token);

} // namespace keys
