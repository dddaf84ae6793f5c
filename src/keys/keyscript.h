// Key notation for scripted and recorded input: "a", "ø", "<Enter>", "<F1>", "<x8A>", "<ahead>",
// and "<Computer2>" where a room handed the second seat to a computer player (from there a
// computer plays it; the game reads no key for it). The names and codes: keys/key_table.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cstdio>
#include <functional>

#include "keys/key_token.h"
#include "pc/keyboard.h"

namespace keys {

struct KeyScript {
    std::vector<pc::Key> keys;
    std::optional<uint32_t> seed; // from a first line "# brakvik keys seed=N"
    // "comfort" after the seed: recorded by a player at a keyboard, who had the input
    // comforts (Esc backs out of dialogs), so that a replay reads the keys the same way.
    bool input_comfort = false;
    // "levels" (after "comfort" if both): the entry screen offered the computer players'
    // levels, so that F2 made a normal one, F3 an easy and F4 a hard one.
    bool computer_levels = false;
};

struct KeyScriptError {
    int line = 0;
    int column = 0;
    std::string message;
};

// Parses a whole script; on failure returns false and says where.
bool parse_key_script(std::string_view text, KeyScript& out, KeyScriptError& err);

// The first line of a recording.
std::string key_script_header(uint32_t seed, bool input_comfort = false,
                              bool computer_levels = false);

// The file a recording goes to, written as the keys are read. Losing the recording never
// loses the game: the first write that fails is said on standard error, the recording stops
// there and the game plays on; the failure is kept to be said again at the end.
class Recording {
  public:
    Recording() = default;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    ~Recording();

    // Makes `path` or empties it (a device or a pipe is written as it is); false with the
    // reason in `error` when it cannot be opened.
    bool open(const std::string& path, std::string& error);
    bool recording() const { return fd_ >= 0; }
    // Writes every byte of `text` at once (nothing waits in a buffer to be lost).
    void write(std::string_view text);
    // Closes the file; a failed close is a failed write. A file made here that still holds
    // nothing (nothing was written, or the first write failed) is removed; a device, or a
    // file that was there before, never is.
    void close();
    // What became of a recording that failed, to be said again at the end ("cannot write
    // FILE: reason; ..."); empty when nothing failed.
    const std::string& final_note() const { return final_note_; }

  private:
    bool empty_and_own() const;
    void stop(int error, bool remove);

    std::string path_;
    int fd_ = -1;
    bool made_ = false; // the file is this program's own, not one it found there
    std::string final_note_;
};

// A listener for pc::Machine::set_key_listener that writes each key read (and each hand-over)
// to `out` in key notation, typed-ahead keys marked, a line per Enter, flushed at once.
std::function<void(const pc::Key&)> key_writer(std::FILE* out);
std::function<void(const pc::Key&)> key_writer(Recording& out);

} // namespace keys
