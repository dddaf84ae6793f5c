// The hands inside the program as the virtual PC's key source: who may type asked once at
// each read of a key and handed to them, and the computers' keys paced so that people can
// follow them (a pause before each, a reading pause for the screen a key takes away, Space
// to hurry them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/machine.h"
#include "players/hands.h"
#include "players/reading_pace.h"
#include "view/whose_key.h"

namespace players {

struct Pace {
    uint32_t pause_ms = 0; // before each of the computers' keys (--cpu-delay; 0: none)
    // The reading pace (--cpu-read; 0: off): before a computer's key, a further pause that
    // grows with the rows of the screen that changed since the key before.
    uint32_t read_ms = 0;
    // Whether the front end's status line says, while a computer plays, that Space hurries
    // it (not in rooms, whose status line is their own).
    bool note = false;
};

class PacedSource : public pc::KeySource {
  public:
    explicit PacedSource(Hands& hands, Pace pace = {}) : hands_(hands), pace_(pace) {}

    bool look(pc::Machine& m) override;
    std::optional<pc::Key> key_for(pc::Machine& m, bool free) override;
    bool holds_keyboard(const pc::Machine& m) const override;
    void person_typed(const pc::Key& k) override { hands_.person_typed(k); }
    bool key_may_come(const pc::Machine& m) const override { return hands_.key_may_come(m); }
    bool takes_key(pc::Machine& m, const pc::Key& k) override;
    void delivered(pc::Machine& m, const pc::Key& k) override;
    bool cuts_delays(pc::Machine& m) override;

    // With the input comforts, a person's Space while a computer plays (or a script's Space
    // typed ahead and waiting at a computer's read) hurries the computers: no pauses of
    // theirs and the game's delays cut short, until a read a person is to type. The Space
    // never reaches the game; the game reads the same keys either way.
    bool hurried() const { return hurry_; }

  private:
    int playing_computer(const pc::Machine& m) const; // the read's, or now between reads
    void pace_computer_key(pc::Machine& m);
    void show_note(pc::Machine& m, bool computer_plays);

    Hands& hands_;
    Pace pace_;
    // The read's look: whose key it is, whether the hands hold the keyboard, who plays.
    view::Waiting who_;
    int computer_ = -1;
    ScreenRows read_rows_;       // the screen at the last key read, for the reading pace
    int read_seat_ = -1;         // the computer whose turn's reading pauses are counted
    uint32_t read_spent_ms_ = 0; // ... and what they came to
    bool hurry_ = false;
    std::string shown_note_;
};

} // namespace players
