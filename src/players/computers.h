// The computer players: hands inside the program that type for every computer player when
// the game waits for his input (his turn on the play screen, or his side of an exchange
// someone else proposed), the way a person would type them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "pc/machine.h"
#include "players/hands.h"
#include "players/price_watch.h"
#include "players/strategy.h"
#include "view/whose_key.h"

namespace players {

class Computers : public Hands {
  public:
    std::optional<pc::Key> key_for(pc::Machine& m, const view::Waiting& who, bool free) override;
    bool holds_keyboard(const pc::Machine& m, const view::Waiting& who) const override {
        return computers_turn(m, who);
    }

    // Whether the key the game waits for now is a computer's, `who` being whose key it is
    // (view::whose_key): it names a computer player, or a computer is on either side of the
    // deal at an exchange's question.
    static bool computers_turn(const pc::Machine& m, const view::Waiting& who);
    // The computer player playing now, or -1: the one whose key is awaited (computers_turn),
    // or the current player while the board of his throw shows its dice and walk (where no
    // key is awaited). A person's Space hurries it there.
    static int computer_at_play(const pc::Machine& m, const view::Waiting& who);
    int playing_computer(const pc::Machine& m, const view::Waiting& who) const override {
        return computer_at_play(m, who);
    }
    const PriceWatch& prices() const { return prices_; }
    // The machine's event listener (pc::Machine::set_event_listener) for local games and room
    // copies alike: a seat handed over (keys/key_table.h) is played from that read on by the
    // normal computer player, so that a room and a replay of its recording go on the same.
    static void take_event(const pc::Key& event);

    // For a look-ahead's future (lookahead.h): every player plays as the normal computer,
    // none looks ahead or proposes, and player `p`'s first act at his menu is `first` (none
    // when p is -1); the notes on the prices are the ones the game has.
    void play_future(int p, const Plan& first, const PriceWatch& prices);

    // What the computers carry from throw to throw (their notes on the prices, the menu keys
    // of the throw under way), for a game kept at a throw's start or at a menu and continued.
    static constexpr std::size_t notes_size = PriceWatch::notes_size + 4;
    // And, apart (a later addition to the kept game), their memory of the deals they
    // proposed: whether this throw's proposal was made, the hard computer's look-aheads in
    // this throw, and each computer's refused offers.
    static constexpr std::size_t deal_notes_size = 2 + 6 * Refusals::bytes;
    void write_notes(uint8_t* out, uint8_t* deals) const;
    void read_notes(const uint8_t* in, const uint8_t* deals);

  private:
    enum class Field { none, share_type, share_count, borrow, pay_back };

    pc::Key menu_key(int p);
    Plan plan_for(int p, Level level);
    void type_number(int32_t n);
    pc::Key next_pending();
    std::optional<pc::Key> exchange_form_key(const pc::Machine& m);
    bool answers_yes(int p);

    PriceWatch prices_;
    std::deque<pc::Key> pending_; // the rest of a number being typed
    Plan plan_;                   // what the present visit to the bank is for
    Field last_field_ = Field::none;
    int field_repeats_ = 0;
    int menu_keys_ = 0; // menu keys in this throw: a bound against going round in circles
    int lookaheads_ = 0; // a hard computer's look-aheads in this throw (bounded)

    // A proposal: at most one a throw; the deal on the form while it is typed and asked.
    bool proposed_ = false;
    std::optional<Avtale> offer_;
    bool offer_asked_ = false;
    Refusals refused_[6]; // each computer's refused proposals

    bool future_ = false; // playing a look-ahead's future
    int forced_player_ = -1;
    std::optional<Plan> forced_;
};

} // namespace players
