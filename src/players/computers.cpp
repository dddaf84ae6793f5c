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
#include "keys/key_table.h"
#include "players/lookahead.h"
#include "view/screen_places.h"
#include "view/screen_text.h"
#include "view/whose_key.h"

namespace players {

namespace {

// A computer's keys are not recorded: a replay has the computer type them again.
pc::Key computer_key(pc::Key k) {
    k.computer = true;
    return k;
}
pc::Key fkey(int n) {
    return computer_key(keys::function_key(n));
}
pc::Key ascii(char c) {
    return computer_key(pc::Key{static_cast<uint8_t>(c), 0});
}

bool is_computer(int p) {
    return p >= 0 && p < AntSpillere && p < 6 && er_maskin(SpillerSlag[p]);
}

// A throw's menu keys are bounded: past this the computer ends its throw.
constexpr int menu_key_limit = 40;
// So are a hard computer's look-aheads in a throw: past this it plays as the normal one.
constexpr int lookahead_limit = 2;

} // namespace

bool Computers::computers_turn(const pc::Machine& m, const view::Waiting& w) {
    if (!Spillere || AntSpillere < 2) return false;
    if (w.who == view::Waiting::Who::player && is_computer(w.player)) return true;
    // At the exchange's question a computer on either side of the deal answers for its side,
    // also where the rule names a person: its own form left by a deal of nothing, and a deal
    // between two others that a person typed. A person answers a computer's offer to him.
    if (!view::exchange_question(m)) return false;
    if (is_computer(SpillerNr) && !is_computer(view::exchange_counterpart()) && !Forslag.tom())
        return false;
    return is_computer(Forslag.Spiller1) || is_computer(Forslag.Spiller2);
}

int Computers::computer_at_play(const pc::Machine& m, const view::Waiting& w) {
    if (!Spillere || AntSpillere < 2) return -1;
    if (w.who == view::Waiting::Who::player && is_computer(w.player)) return w.player;
    if (view::exchange_question(m) && computers_turn(m, w)) {
        if (is_computer(Forslag.Spiller2)) return Forslag.Spiller2;
        if (is_computer(Forslag.Spiller1)) return Forslag.Spiller1;
    }
    if (w.who == view::Waiting::Who::nobody && is_computer(SpillerNr)) return SpillerNr;
    return -1;
}

void Computers::take_event(const pc::Key& event) {
    if (const std::optional<int> seat = keys::handed_over_seat(event))
        SpillerSlag[*seat] = Spillerslag::middels;
}

void Computers::type_number(int32_t n) {
    for (char c : std::to_string(n))
        pending_.push_back(ascii(c));
    pending_.push_back(computer_key(keys::enter_key));
}

void Computers::play_future(int p, const Plan& first, const PriceWatch& prices) {
    future_ = true;
    forced_player_ = p;
    if (p >= 0) forced_ = first;
    prices_ = prices;
}

Plan Computers::plan_for(int p, Level level) {
    if (future_) {
        if (p == forced_player_ && forced_) {
            const Plan first = *forced_;
            forced_.reset();
            return first;
        }
        return next_plan(p, prices_, Level::normal);
    }
    if (level != Level::hard) return next_plan(p, prices_, level);
    std::vector<Plan> candidates = hard_candidates(p, prices_);
    if (candidates.size() < 2 || lookaheads_ >= lookahead_limit) return candidates.front();
    ++lookaheads_;
    const std::vector<int64_t> scores = score_candidates(p, candidates, prices_);
    std::size_t best = 0;
    for (std::size_t i = 1; i < scores.size(); ++i)
        if (scores[i] > scores[best]) best = i;
    return candidates[best];
}

pc::Key Computers::next_pending() {
    const pc::Key k = pending_.front();
    pending_.pop_front();
    return k;
}

bool Computers::answers_yes(int p) {
    const Avtale& d = Forslag;
    if (d.tom()) return true;
    // Its own offer, as it typed it.
    if (offer_ && d.Spiller1 == offer_->Spiller1 && d.Spiller2 == offer_->Spiller2 &&
        d.GateNr2 == offer_->GateNr2 && d.Cash1 == offer_->Cash1 && p == offer_->Spiller1)
        return true;
    const Level level = future_ ? Level::normal : level_of(p);
    if (level == Level::hard) return accepts(d, p, Level::normal) && lookahead_accepts(p, prices_);
    return accepts(d, p, level);
}

// The exchange form in the computer's own turn, in the fields' order (column 57, rows 4 to
// 10): its offer, or (after the offer was refused and the form began again, or when it is
// not there by its own wish) a deal of nothing with the next player, which leads out of it.
std::optional<pc::Key> Computers::exchange_form_key(const pc::Machine& m) {
    if (!view::shows(m, view::exchange_title_col, view::exchange_title_row, "EXCHANGE") ||
        m.vga.cursor_col() != view::exchange_field_col - 1)
        return std::nullopt;
    const int row = m.vga.cursor_row() + 1;
    const int me = SpillerNr;
    if (offer_ && offer_asked_ && row == view::exchange_first_row) {
        refused_[me].remember(offer_->Spiller2, offer_->GateNr2, offer_->Cash1);
        offer_.reset();
        offer_asked_ = false;
    }
    if (offer_) {
        // The form is up for it (an F6 a message took as its key opened none): this throw's
        // one offer is made.
        proposed_ = true;
        const Avtale& d = *offer_;
        const int32_t fields[7] = {d.Spiller1, d.GateNr1, d.Cash1, 0, d.Spiller2, d.GateNr2, d.Cash2};
        const int i = row - view::exchange_first_row;
        type_number(i >= 0 && i < 7 ? fields[i] : 0);
        // Its last field: the question comes next, and the form again only if it is refused.
        if (i == 6) offer_asked_ = true;
    } else {
        type_number(row == view::exchange_first_row ? me
                    : row == view::exchange_first_row + 4 ? (me + 1) % AntSpillere
                                                    : 0);
    }
    return next_pending();
}

pc::Key Computers::menu_key(int p) {
    if (++menu_keys_ > menu_key_limit) return fkey(1);
    const Level level = future_ ? Level::normal : level_of(p);
    // An offer made and answered: the form has gone.
    offer_.reset();
    offer_asked_ = false;
    if (!future_ && !proposed_ && (level == Level::normal || level == Level::hard)) {
        if (std::optional<Avtale> d = proposal(p, refused_[p])) {
            offer_ = d;
            return fkey(6);
        }
    }
    plan_ = plan_for(p, level);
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
    deals[0] = proposed_ ? 1 : 0;
    deals[1] = static_cast<uint8_t>(lookaheads_);
    for (int p = 0; p < 6; ++p)
        refused_[p].write(deals + 2 + Refusals::bytes * p);
    prices_.write_notes(out);
    const auto n = static_cast<uint32_t>(menu_keys_);
    for (int i = 0; i < 4; ++i)
        out[PriceWatch::notes_size + i] = static_cast<uint8_t>(n >> (8 * i));
}

void Computers::read_notes(const uint8_t* in, const uint8_t* deals) {
    proposed_ = deals[0] == 1;
    lookaheads_ = std::min<int>(deals[1], lookahead_limit);
    // Only a deal that could have been offered is remembered; anything else is forgotten.
    for (int p = 0; p < 6; ++p)
        refused_[p].read(deals + 2 + Refusals::bytes * p, p);
    offer_.reset();
    offer_asked_ = false;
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

std::optional<pc::Key> Computers::key_for(pc::Machine& m, const view::Waiting& who, bool free) {
    if (Spillere && AntSpillere >= 2 && view::play_screen(m)) {
        std::array<float, PriceWatch::types> now{};
        for (int t = 0; t < PriceWatch::types; ++t)
            now[t] = Aksjer[t].KPris;
        if (prices_.look(now)) {
            menu_keys_ = 0;
            lookaheads_ = 0;
            proposed_ = false;
        }
    }
    if (!free || !computers_turn(m, who)) return std::nullopt;

    if (!pending_.empty()) {
        return next_pending();
    }

    if (view::exchange_question(m)) {
        const bool yes = (!is_computer(Forslag.Spiller1) || answers_yes(Forslag.Spiller1)) &&
                         (!is_computer(Forslag.Spiller2) || answers_yes(Forslag.Spiller2));
        return ascii(yes ? 'Y' : 'N');
    }

    // A number field of the bank: its prompt, and the cursor at the field's start.
    Field field = Field::none;
    const auto prompt = [&m](const char* text) {
        return view::shows(m, view::bank_prompt_col, view::bank_prompt_row, text);
    };
    const bool buying = prompt("What type are you bying");
    const bool selling = prompt("What type are you selling");
    if ((buying || selling) && view::cursor_at(m, view::share_type_col, view::share_type_row))
        field = Field::share_type;
    if ((buying || selling) && view::cursor_at(m, view::share_count_col, view::share_count_row))
        field = Field::share_count;
    if (prompt("How much do you want:") && view::cursor_at(m, view::borrow_col, view::borrow_row))
        field = Field::borrow;
    if (prompt("How much are you paying:") && view::cursor_at(m, view::pay_back_col, view::pay_back_row))
        field = Field::pay_back;
    if (field != Field::none) {
        // The same field again: the number was refused. 0 is taken by every field but the
        // pay-back with a loan below zero, which Esc leaves.
        field_repeats_ = field == last_field_ ? field_repeats_ + 1 : 0;
        last_field_ = field;
        if (field_repeats_ >= 2) return computer_key(keys::escape_key);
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
        return next_pending();
    }
    last_field_ = Field::none;

    if (std::optional<pc::Key> k = exchange_form_key(m)) return k;

    if (view::shows(m, view::bank_choices_col, view::bank_choices_row, "Return         R") &&
        view::cursor_at(m, view::bank_choice_col, view::bank_choice_row)) {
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
    if (buying || selling) return computer_key(keys::space_key);
    // The second menu bar (never asked for): back to the first.
    if (view::shows(m, view::second_menu_col, view::second_menu_row, "F1 Return")) return fkey(1);
    return menu_key(SpillerNr);
}

} // namespace players
