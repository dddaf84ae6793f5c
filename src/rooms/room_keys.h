// The keys of a room's game: hands inside the program that type the room's log into this
// copy, judging each key by who may type now (the same rule on every copy, so every copy
// drops the same keys), let the computer players type for their seats, and send this
// client's own keys (a person's, or a script's) to the server instead of the game.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "players/computers.h"
#include "players/hands.h"
#include "rooms/session.h"
#include "view/whose_key.h"

namespace rooms {

// Thrown out of the game when the copy is to be built again from the seed and the log.
struct RoomRebuild {};

class RoomKeys : public players::Hands {
  public:
    // `scripted`: `script` types for this client's seats, each key sent when this copy waits
    // for one of them and has played every key it was sent; else a person's keys are sent as
    // typed, when this copy waits for one of his seats.
    RoomKeys(RoomSession& session, players::Computers& computers, std::vector<pc::Key> script,
             bool scripted);

    // Plays the room again from its start on a fresh copy: the lobby typed into the entry
    // screen, then the log, caught up without pictures or pauses to where it has got.
    void restart(pc::Machine& m);

    std::optional<pc::Key> key_for(pc::Machine& m, const view::Waiting& who, bool free) override;
    bool holds_keyboard(const pc::Machine&, const view::Waiting&) const override { return true; }
    void person_typed(const pc::Key& k) override;
    bool key_may_come(const pc::Machine&) const override { return true; }
    // A person's Space while a computer plays hurries this copy's pacing only: the paced
    // source takes it, and it is never sent.
    int playing_computer(const pc::Machine& m, const view::Waiting& who) const override {
        return players::Computers::computer_at_play(m, who);
    }

    // Whether the key read now, `who` being whose it is, counts from `seat`.
    static bool counts(const view::Waiting& who, uint8_t seat);
    // The status line for this moment of the game ("Your turn", "Waiting for Ola").
    std::string status(const pc::Machine& m, const view::Waiting& who) const;
    // Log entries played in this copy.
    std::size_t played() const { return next_; }
    bool script_used_up() const { return scripted_ && script_.empty(); }
    // The script's keys not sent yet, for the copy built again after this one.
    std::vector<pc::Key> rest_of_script() const { return {script_.begin(), script_.end()}; }
    // Whether this copy is still playing keys of the log it was sent at its start.
    bool catching_up() const { return next_ < catch_up_to_; }

  private:
    // The next entry that counts now; a seat handed to a computer changes `who`.
    std::optional<pc::Key> from_log(pc::Machine& m, const view::Waiting& who);
    void send_own(const pc::Machine& m, const view::Waiting& who);
    void show_status(pc::Machine& m, const view::Waiting& who);
    std::string seat_name(int seat) const;

    RoomSession& session_;
    players::Computers& computers_;
    bool scripted_;
    std::deque<pc::Key> script_;
    std::deque<pc::Key> typed_; // a person's keys, not yet sent
    std::deque<pc::Key> entry_; // the lobby, as the entry screen's keys
    std::size_t next_ = 0;      // the next log entry to play
    std::size_t catch_up_to_ = 0;
    std::string dropped_note_;
    std::string shown_status_;
    bool hand_over_ = false; // the host asked for the awaited, away seat to go to a computer
};

} // namespace rooms
