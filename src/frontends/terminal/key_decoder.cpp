// The key decoder: a small parser over the pending bytes. Sequences that may still grow wait
// for their next byte (at most sequence_timeout_ms); replies the terminal sends to queries,
// and keys the PC never had, are swallowed whole so that they never type characters.
#include "frontends/terminal/key_decoder.h"

#include <algorithm>

#include "keys/key_table.h"
#include "keys/paste.h"
#include "pc/cp865.h"

namespace frontends::term {

namespace {

constexpr char esc = '\x1b';
constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";

using keys::extended_key;
using keys::function_key;
namespace scan = keys::scan;

// Cursor keys by the final byte they share in CSI and SS3 form.
std::optional<pc::Key> cursor_key(char final) {
    switch (final) {
    case 'A':
        return extended_key(scan::up);
    case 'B':
        return extended_key(scan::down);
    case 'C':
        return extended_key(scan::right);
    case 'D':
        return extended_key(scan::left);
    case 'H':
        return extended_key(scan::home);
    case 'F':
        return extended_key(scan::end);
    // rxvt's Shift and Ctrl arrows
    case 'a':
        return extended_key(scan::up);
    case 'b':
        return extended_key(scan::down);
    case 'c':
        return extended_key(scan::right);
    case 'd':
        return extended_key(scan::left);
    default:
        return std::nullopt;
    }
}

// The number in `CSI n ~` (and rxvt's `n $`, `n ^`, `n @` with Shift, Ctrl, both).
std::optional<pc::Key> tilde_key(int n) {
    switch (n) {
    case 1:
    case 7:
        return extended_key(scan::home);
    case 2:
        return extended_key(scan::ins);
    case 3:
        return extended_key(scan::del);
    case 4:
    case 8:
        return extended_key(scan::end);
    case 5:
        return extended_key(scan::pgup);
    case 6:
        return extended_key(scan::pgdn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return function_key(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return function_key(n - 11);
    case 23:
    case 24:
        return function_key(n - 12);
    default:
        return std::nullopt;
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The second byte of OSC, APC, DCS, PM and SOS, the strings terminals answer queries with.
bool starts_string(char c) {
    return c == ']' || c == '_' || c == 'P' || c == '^' || c == 'X';
}

// Bytes in a UTF-8 sequence that starts with `lead`; 1 for a byte that starts none.
std::size_t utf8_length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

} // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> extra, bool utf8) : utf8_(utf8) {
    // Only escape sequences: single bytes mean the same everywhere and are decoded below.
    for (KeySequence& s : extra)
        if (s.bytes.size() >= 2 && s.bytes[0] == esc) extra_.push_back(std::move(s));
}

void KeyDecoder::feed(std::string_view bytes, uint64_t now_ms) {
    if (bytes.empty()) return;
    pending_.append(bytes);
    last_byte_ms_ = now_ms;
    decode();
}

void KeyDecoder::expire(uint64_t now_ms) {
    if (in_paste_) {
        if (now_ms >= last_byte_ms_ + paste_timeout_ms) {
            paste_ += pending_;
            pending_.clear();
            end_paste();
        }
        return;
    }
    if (!pending_.empty() && now_ms >= last_byte_ms_ + sequence_timeout_ms) {
        // Nothing more came: what waits is not the start of a longer sequence after all.
        if (pending_[0] == esc) {
            if (pending_.size() >= 2 && starts_string(pending_[1])) {
                pending_.clear(); // a reply cut short: nothing a player typed
            } else {
                // The Esc key, perhaps followed by what was typed quickly after it.
                esc_held_ = true;
                esc_held_since_ms_ = last_byte_ms_;
                pending_.erase(0, 1);
            }
        } else {
            pending_.clear(); // a cut-off UTF-8 character
        }
        decode();
    }
    if (esc_held_ && pending_.empty() && now_ms >= esc_held_since_ms_ + esc_digit_window_ms) {
        push(keys::escape_key);
        esc_held_ = false;
    }
}

std::optional<uint64_t> KeyDecoder::deadline_ms() const {
    if (in_paste_) return last_byte_ms_ + paste_timeout_ms;
    if (!pending_.empty()) return last_byte_ms_ + sequence_timeout_ms;
    if (esc_held_) return esc_held_since_ms_ + esc_digit_window_ms;
    return std::nullopt;
}

std::vector<pc::Key> KeyDecoder::take() {
    std::vector<pc::Key> out;
    out.swap(keys_);
    return out;
}

std::vector<std::string> KeyDecoder::take_pastes() {
    std::vector<std::string> out;
    out.swap(pastes_);
    return out;
}

// Moves pasted bytes on to the paste's text, up to its end marker; false while the marker
// has not come (a tail that may be its beginning stays pending).
bool KeyDecoder::take_paste_bytes() {
    const std::size_t end = pending_.find(paste_end);
    if (end != std::string::npos) {
        paste_.append(pending_, 0, end);
        pending_.erase(0, end + paste_end.size());
        end_paste();
        return true;
    }
    std::size_t keep = std::min(pending_.size(), paste_end.size() - 1);
    while (keep > 0 && pending_.compare(pending_.size() - keep, keep, paste_end, 0, keep) != 0)
        --keep;
    paste_.append(pending_, 0, pending_.size() - keep);
    pending_.erase(0, pending_.size() - keep);
    return false;
}

void KeyDecoder::end_paste() {
    in_paste_ = false;
    if (utf8_) {
        pastes_.push_back(std::move(paste_));
    } else {
        std::string text; // Latin-1 is Unicode's first 256
        for (char c : paste_)
            pc::append_utf8(text, static_cast<uint8_t>(c));
        pastes_.push_back(std::move(text));
    }
    paste_.clear();
}

void KeyDecoder::decode() {
    while (!pending_.empty()) {
        if (in_paste_) {
            if (!take_paste_bytes()) return;
            continue;
        }
        if (esc_held_) {
            const char c = pending_[0];
            esc_held_ = false;
            if (is_digit(c)) {
                push(function_key(c == '0' ? 10 : c - '0'));
                pending_.erase(0, 1);
                continue;
            }
            push(keys::escape_key); // and `c` starts a key of its own
        }
        if (pending_.compare(0, paste_start.size(), paste_start) == 0) {
            in_paste_ = true;
            pending_.erase(0, paste_start.size());
            continue;
        }
        const Match m = match();
        if (m.status == Status::incomplete) return;
        pending_.erase(0, std::max<std::size_t>(m.length, 1));
        if (m.key) push(*m.key);
        if (m.lone_esc) {
            esc_held_ = true;
            esc_held_since_ms_ = last_byte_ms_;
        }
    }
}

KeyDecoder::Match KeyDecoder::match() const {
    if (pending_[0] != esc) return match_plain();
    const Match known = match_extra();
    if (known.status == Status::incomplete || known.length > 0) return known;
    if (pending_.size() == 1) return incomplete();
    if (pending_[1] == '[') return match_csi();
    if (pending_[1] == 'O') return match_ss3();
    if (starts_string(pending_[1])) return match_string();
    // Esc, then a key of its own (Alt+key sends the same bytes).
    return lone_esc();
}

KeyDecoder::Match KeyDecoder::match_extra() const {
    bool longer_possible = false;
    for (const KeySequence& s : extra_) {
        if (pending_.compare(0, s.bytes.size(), s.bytes) == 0) return done(s.bytes.size(), s.key);
        if (s.bytes.compare(0, pending_.size(), pending_) == 0) longer_possible = true;
    }
    return longer_possible ? incomplete() : done(0);
}

KeyDecoder::Match KeyDecoder::match_plain() const {
    const auto b = static_cast<uint8_t>(pending_[0]);
    switch (b) {
    case '\r':
    case '\n':
        return done(1, keys::enter_key);
    case 0x7F:
    case 0x08:
        return done(1, keys::backspace_key);
    case '\t':
        return done(1, keys::tab_key);
    case redraw_ascii:
        return done(1, pc::Key{redraw_ascii, 0});
    default:
        break;
    }
    if (b < 0x80) return done(1, keys::typed_key(b));
    if (!utf8_) return done(1, keys::typed_key(b)); // Latin-1 is Unicode's first 256
    const std::size_t n = utf8_length(b);
    if (pending_.size() < n) {
        // Wait for the rest, unless a byte that cannot continue the character came.
        for (std::size_t i = 1; i < pending_.size(); ++i)
            if ((static_cast<uint8_t>(pending_[i]) & 0xC0) != 0x80) return done(1);
        return incomplete();
    }
    std::string_view text(pending_.data(), n);
    const char32_t cp = pc::pop_utf8(text);
    const std::size_t used = n - text.size();
    return done(used, keys::typed_key(cp));
}

// CSI: ESC [ parameters intermediates final; the Linux console's F1-F5 are ESC [ [ A..E.
KeyDecoder::Match KeyDecoder::match_csi() const {
    const std::string& p = pending_;
    if (p.size() < 3) return incomplete();
    if (p[2] == '[') {
        if (p.size() < 4) return incomplete();
        if (p[3] >= 'A' && p[3] <= 'E') return done(4, function_key(p[3] - 'A' + 1));
        return done(4);
    }
    std::size_t i = 2;
    while (i < p.size() && p[i] >= 0x30 && p[i] <= 0x3F)
        ++i;
    if (i == p.size()) return incomplete();
    const std::string_view params(p.data() + 2, i - 2);
    // rxvt ends Shift+key with '$', which is otherwise an intermediate byte.
    const bool rxvt_shift = p[i] == '$' && !params.empty() && is_digit(params.back());
    if (!rxvt_shift) {
        while (i < p.size() && p[i] >= 0x20 && p[i] <= 0x2F)
            ++i;
        if (i == p.size()) return incomplete();
    }
    const char final = p[i];
    if (!rxvt_shift && (final < 0x40 || final > 0x7E)) return done(i); // malformed: dropped
    const std::size_t length = i + 1;
    // Replies to queries (private parameters) are no keys.
    if (!params.empty() && !is_digit(params[0]) && params[0] != ';') return done(length);
    int first = 0;
    bool has_first = false;
    for (char c : params) {
        if (!is_digit(c)) break;
        first = std::min(first * 10 + (c - '0'), 1000);
        has_first = true;
    }
    if (auto k = cursor_key(final)) return done(length, k);
    if (final >= 'P' && final <= 'S' && (!has_first || first == 1))
        return done(length, function_key(final - 'P' + 1));
    if (final == '~' || final == '$' || final == '^' || final == '@')
        return done(length, has_first ? tilde_key(first) : std::nullopt);
    return done(length);
}

// SS3: ESC O, an optional modifier digit (old xterm), one final byte.
KeyDecoder::Match KeyDecoder::match_ss3() const {
    const std::string& p = pending_;
    std::size_t i = 2;
    while (i < p.size() && is_digit(p[i]))
        ++i;
    if (i == p.size()) return incomplete();
    const char final = p[i];
    const std::size_t length = i + 1;
    if (auto k = cursor_key(final)) return done(length, k);
    if (final >= 'P' && final <= 'Y') return done(length, function_key(final - 'P' + 1));
    if (final == 'M') return done(length, keys::enter_key); // keypad Enter
    if (final >= 'p' && final <= 'y') return done(length, keys::typed_key(U'0' + (final - 'p')));
    return done(length);
}

// OSC, APC, DCS, PM, SOS: strings the terminal sends back to queries, up to BEL or ESC \.
KeyDecoder::Match KeyDecoder::match_string() const {
    const std::string& p = pending_;
    for (std::size_t i = 2; i < p.size(); ++i) {
        if (p[i] == '\a') return done(i + 1);
        if (p[i] == esc) {
            if (i + 1 == p.size()) return incomplete();
            if (p[i + 1] == '\\') return done(i + 2);
        }
    }
    return incomplete();
}

} // namespace frontends::term
