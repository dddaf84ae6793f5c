// What the game waits for is read off the play screen, as a person reads it: the bank's
// menu, the number fields of its dialogs (by their prompt and the cursor in the field), the
// exchange's question; anything else is the menu or a message that waits for a key. There a
// function key does for both: a message takes its first byte and the menu passes over the
// second, then asks again.
#include "players/computers.h"

#include <algorithm>
#include <array>
#include <string>

#include "brakvik.h"
#include "players/screen_text.h"
#include "players/whose_key.h"

namespace players {

namespace {

// A computer's keys are not recorded: a replay has the computer type them again.
pc::Key fkey(int n) {
    pc::Key k{0, static_cast<uint8_t>(pc::scan::f1 + n - 1)};
    k.computer = true;
    return k;
}
pc::Key ascii(char c) {
    pc::Key k{static_cast<uint8_t>(c), 0};
    k.computer = true;
    return k;
}

bool is_computer(int p) {
    return p >= 0 && p < AntSpillere && p < 6 && er_maskin(SpillerSlag[p]);
}

// A throw's menu keys are bounded: past this the computer ends its throw.
constexpr int menu_key_limit = 40;

} // namespace

bool Computers::computers_turn(const pc::Machine& m) {
    if (!Spillere || AntSpillere < 2) return false;
    const Waiting w = whose_key(m);
    if (w.who == Waiting::Who::player && is_computer(w.player)) return true;
    // At the exchange's question a computer on either side of the deal answers for its side,
    // also where the rule names a person: its own form (which it fills in only to leave it by
    // a deal of nothing), and a deal between two others that a person typed.
    return exchange_question(m) && (is_computer(Forslag.Spiller1) || is_computer(Forslag.Spiller2));
}

int Computers::computer_at_play(const pc::Machine& m) {
    if (!Spillere || AntSpillere < 2) return -1;
    const Waiting w = whose_key(m);
    if (w.who == Waiting::Who::player && is_computer(w.player)) return w.player;
    if (exchange_question(m)) {
        if (is_computer(Forslag.Spiller2)) return Forslag.Spiller2;
        if (is_computer(Forslag.Spiller1)) return Forslag.Spiller1;
    }
    if (w.who == Waiting::Who::nobody && is_computer(SpillerNr)) return SpillerNr;
    return -1;
}

bool Computers::holds_keyboard(const pc::Machine& m) const {
    return computers_turn(m);
}

void Computers::type_number(int32_t n) {
    for (char c : std::to_string(n))
        pending_.push_back(ascii(c));
    pending_.push_back(ascii('\r'));
}

pc::Key Computers::menu_key(int p) {
    if (++menu_keys_ > menu_key_limit) return fkey(1);
    plan_ = next_plan(p, prices_);
    switch (plan_.act) {
    case Plan::Act::buy_square:
        return fkey(2);
    case Plan::Act::build:
        return fkey(3);
    case Plan::Act::pay_jail:
        return fkey(4);
    case Plan::Act::borrow:
    case Plan::Act::pay_back:
    case Plan::Act::buy_shares:
    case Plan::Act::sell_shares:
        return fkey(8);
    case Plan::Act::end_throw:
        break;
    }
    return fkey(1);
}

void Computers::write_notes(uint8_t* out, uint8_t* deals) const {
    std::fill_n(deals, deal_notes_size, uint8_t{0});
    prices_.write_notes(out);
    const auto n = static_cast<uint32_t>(menu_keys_);
    for (int i = 0; i < 4; ++i)
        out[PriceWatch::notes_size + i] = static_cast<uint8_t>(n >> (8 * i));
}

void Computers::read_notes(const uint8_t* in, const uint8_t* deals) {
    static_cast<void>(deals);
    prices_.read_notes(in);
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(in[PriceWatch::notes_size + i]) << (8 * i);
    // A count past the bound only says the throw is to end; it stays a small number.
    menu_keys_ = static_cast<int>(std::min<uint32_t>(n, menu_key_limit + 1));
    pending_.clear();
    last_field_ = Field::none;
    field_repeats_ = 0;
}

std::optional<pc::Key> Computers::key_for(pc::Machine& m, bool free) {
    if (Spillere && AntSpillere >= 2 && play_screen(m)) {
        std::array<float, PriceWatch::types> now{};
        for (int t = 0; t < PriceWatch::types; ++t)
            now[t] = Aksjer[t].KPris;
        if (prices_.look(now)) menu_keys_ = 0;
    }
    if (!free || !computers_turn(m)) return std::nullopt;

    if (!pending_.empty()) {
        const pc::Key k = pending_.front();
        pending_.pop_front();
        return k;
    }

    if (exchange_question(m)) {
        const bool yes = (!is_computer(Forslag.Spiller1) || accepts(Forslag, Forslag.Spiller1)) &&
                         (!is_computer(Forslag.Spiller2) || accepts(Forslag, Forslag.Spiller2));
        return ascii(yes ? 'Y' : 'N');
    }

    // A number field of the bank: its prompt, and the cursor at the field's start.
    Field field = Field::none;
    const bool buying = shows(m, 42, 5, "What type are you bying");
    const bool selling = shows(m, 42, 5, "What type are you selling");
    if ((buying || selling) && cursor_at(m, 73, 5)) field = Field::share_type;
    if ((buying || selling) && cursor_at(m, 73, 6)) field = Field::share_count;
    if (shows(m, 42, 5, "How much do you want:") && cursor_at(m, 63, 5)) field = Field::borrow;
    if (shows(m, 42, 5, "How much are you paying:") && cursor_at(m, 66, 5)) field = Field::pay_back;
    if (field != Field::none) {
        // The same field again: the number was refused. 0 is taken by every field but the
        // pay-back with a loan below zero, which Esc leaves.
        field_repeats_ = field == last_field_ ? field_repeats_ + 1 : 0;
        last_field_ = field;
        if (field_repeats_ >= 2) return ascii('\x1b');
        if (field_repeats_ == 1) {
            type_number(0);
        } else {
            switch (field) {
            case Field::share_type:
                type_number(plan_.type);
                break;
            case Field::share_count:
                type_number(plan_.count);
                break;
            case Field::borrow:
            case Field::pay_back:
                type_number(plan_.amount);
                break;
            case Field::none:
                break;
            }
        }
        const pc::Key k = pending_.front();
        pending_.pop_front();
        return k;
    }
    last_field_ = Field::none;

    // The exchange form in its own turn (it never asks for it): a deal of nothing with the
    // next player, which it then takes, leads out of it.
    if (shows(m, 45, 2, "EXCHANGE") && m.vga.cursor_col() == 56) {
        const int row = m.vga.cursor_row() + 1;
        const int me = SpillerNr;
        type_number(row == 4 ? me : row == 8 ? (me + 1) % AntSpillere : 0);
        const pc::Key k = pending_.front();
        pending_.pop_front();
        return k;
    }

    if (shows(m, 42, 8, "Return         R") && cursor_at(m, 58, 8)) {
        switch (plan_.act) {
        case Plan::Act::borrow:
            return ascii('L');
        case Plan::Act::pay_back:
            return ascii('P');
        case Plan::Act::buy_shares:
            return ascii('B');
        case Plan::Act::sell_shares:
            return ascii('S');
        default:
            return ascii('R');
        }
    }
    // The bank's messages after a purchase or a sale wait for a key.
    if (buying || selling) return ascii(' ');
    // The second menu bar (never asked for): back to the first.
    if (shows(m, 1, 50, "F1 Return")) return fkey(1);
    return menu_key(SpillerNr);
}

} // namespace players
