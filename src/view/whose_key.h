// Who may type: the seat whose key the game waits for, as one function of the machine and
// the game's globals. Every copy of a game in step with the others answers the same, so a
// key from any other seat can be dropped the same way everywhere; the computer players type
// by the same rule.
//
// The rules, in the order they are applied:
// - The 80x25 text screen waits for anyone: the help pages, the questions about a kept or
//   loaded game and a busy state folder, the entry screen (limits and names are the host's:
//   a room's lobby types its result there as keys), the throw-out screen and the winner's
//   screen.
// - Before the game has two players (no records, or fewer than two names), anyone.
// - The graph: the current player's when he opened it from the second menu bar (F10, F3);
//   the one after a winner's screen waits for anyone.
// - The board: the current player's in his board view (F5); the board of a throw's dice and
//   walk, and the opening's, wait for no key: nobody.
// - The 80x50 play screen:
//   - the exchange's "Is this correct (Y/N)" is the counterpart's: the other side of the
//     deal from the current player, or the second player of a deal between two others (the
//     one the form asks to give); but a deal of nothing on a computer's own form (its way
//     out of the form after its offer was refused) is that computer's;
//   - "Quit the game (Y/N)?" (the comforts' question after F10 F10) is the current player's;
//   - the end-of-game summary after "F10 Quit game" waits for anyone;
//   - everything else is the current player's (SpillerNr): his menu and second menu bar,
//     the bank and its share and loan dialogs, buying and building, jail, the exchange form
//     he fills in, and the messages of his throw that wait for a key.
// The computer players type where this names one of them; at an exchange's question a
// computer on either side of the deal also answers for its side where it names a person.
#pragma once

#include "pc/machine.h"

namespace view {

struct Waiting {
    enum class Who { player, anyone, nobody };
    Who who = Who::nobody;
    int player = -1; // 0-5 when who == player, else -1

    bool operator==(const Waiting&) const = default;
};

// Whose key the game waits for now. Read-only; meant for the moment the game reads a key,
// but safe to ask at any moment (between waits it may say nobody).
Waiting whose_key(const pc::Machine& m);

// Whether the exchange's "Is this correct (Y/N)" waits for its answer on the play screen.
bool exchange_question(const pc::Machine& m);

// Whether the question before F10 F10 ends the game (with the input comforts) waits.
bool quit_question(const pc::Machine& m);

// The player who answers the exchange's question for the deal on the form.
int exchange_counterpart();

} // namespace view
