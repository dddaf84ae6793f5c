// One key on the wire: a token of the key notation, exactly as a recording writes it.
#pragma once

#include <cstddef>
#include <string_view>

namespace keys {

// The longest token ("<Enter>", "<Right>", "<Space>").
inline constexpr std::size_t max_key_token = 7;

// Whether `token` is one key in the notation's canonical spelling: a printable ASCII
// character that types itself, a named key ("<F2>", "<lt>"), or "<xHH>" in upper-case hex for
// a code that has neither. Other spellings of the same key ("<x41>" for "A", UTF-8 letters,
// "<ahead>", blanks, comments) are refused, so that every copy of a room logs the same bytes.
bool is_key_token(std::string_view token);

} // namespace keys
