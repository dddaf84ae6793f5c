// Bytes from a terminal to PC keystrokes: the escape sequences of xterm, VT220, rxvt/PuTTY
// and the Linux console, sequences read from terminfo, UTF-8 text, the Esc-digit alternates
// for function keys that terminals keep for themselves, and bracketed pastes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/codes.h"
#include "pc/keyboard.h"

namespace frontends::term {

// A byte sequence a terminal sends for one key.
struct KeySequence {
    std::string bytes;
    pc::Key key;
};

// Ctrl+L: not a PC key; the front end redraws the screen for it.
constexpr uint8_t redraw_ascii = keys::ascii::ctrl_l;

class KeyDecoder {
  public:
    // The bytes of one key arrive together; an Esc alone for this long is the Esc key.
    static constexpr uint64_t sequence_timeout_ms = 50;
    // After the Esc key, a digit typed within this long makes a function key (Esc 1 = F1 ..
    // Esc 0 = F10); the Esc reaches the game once this has passed or another key comes.
    static constexpr uint64_t esc_digit_window_ms = 800;
    // A bracketed paste whose end marker has not come after this long ends with what came.
    static constexpr uint64_t paste_timeout_ms = 1000;

    // `extra`: sequences known for this terminal (terminfo), tried before the built-in ones.
    // `utf8`: typed bytes are UTF-8; otherwise Latin-1.
    explicit KeyDecoder(std::vector<KeySequence> extra = {}, bool utf8 = true);

    // Bytes read at `now_ms`.
    void feed(std::string_view bytes, uint64_t now_ms);
    // Decides what has waited past its time (a lone Esc, a held Esc).
    void expire(uint64_t now_ms);
    // When expire() has something to decide; nothing while no input is pending.
    std::optional<uint64_t> deadline_ms() const;
    // The keys decoded so far, oldest first; they are handed out once.
    std::vector<pc::Key> take();
    // The text of each bracketed paste (ESC [200~ ... ESC [201~) ended so far, as UTF-8;
    // handed out once. Nothing inside a paste is decoded as keys.
    std::vector<std::string> take_pastes();

  private:
    enum class Status { done, incomplete };
    struct Match {
        Status status = Status::done;
        std::size_t length = 0;     // bytes taken
        std::optional<pc::Key> key; // the key they are, if any
        bool lone_esc = false;      // an Esc that a digit may still turn into F1-F10
    };
    static Match done(std::size_t length, std::optional<pc::Key> key = std::nullopt) {
        Match m;
        m.length = length;
        m.key = key;
        return m;
    }
    static Match incomplete() {
        Match m;
        m.status = Status::incomplete;
        return m;
    }
    static Match lone_esc() {
        Match m = done(1);
        m.lone_esc = true;
        return m;
    }

    void decode();
    bool take_paste_bytes();
    void end_paste();
    Match match() const;
    Match match_extra() const;
    Match match_plain() const;
    Match match_csi() const;
    Match match_ss3() const;
    Match match_string() const;
    void push(pc::Key k) { keys_.push_back(k); }

    std::vector<KeySequence> extra_;
    bool utf8_;
    std::string pending_;
    uint64_t last_byte_ms_ = 0;
    bool esc_held_ = false;
    uint64_t esc_held_since_ms_ = 0;
    std::vector<pc::Key> keys_;
    bool in_paste_ = false;
    std::string paste_;
    std::vector<std::string> pastes_;
};

} // namespace frontends::term
