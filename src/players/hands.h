// Hands inside the program (the computer players, a room's keys, a test's): they type
// through a PacedSource, which asks who may type once at each read of a key and tells them.
#pragma once

#include <optional>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "view/whose_key.h"

namespace players {

class Hands {
  public:
    virtual ~Hands() = default;
    // Whether the keyboard is these hands' (a person's keys are then dropped), `who` being
    // whose key the game waits for: asked at a read's look, and between reads when a front
    // end delivers a key. It must not change the hands.
    virtual bool holds_keyboard(const pc::Machine& m, const view::Waiting& who) const = 0;
    // The key for this read, as pc::KeySource::key_for says, `who` from the read's look.
    virtual std::optional<pc::Key> key_for(pc::Machine& m, const view::Waiting& who, bool free) = 0;
    // The seat of the computer player playing now (its key is awaited, or its throw's board
    // shows), else -1: a person's Space then hurries it, where people have the input
    // comforts, and its reading pauses share one allowance a turn.
    virtual int playing_computer(const pc::Machine&, const view::Waiting&) const { return -1; }
    // As pc::KeySource says.
    virtual void person_typed(const pc::Key&) {}
    virtual bool key_may_come(const pc::Machine&) const { return false; }
};

} // namespace players
