// The computer's valuation. A square counts in the result at its price and a house at its
// cost, so owning and building cost nothing but the interest on the money (4% a turn) and
// the tax on what one owns; what they bring is rent, which is only large on built-up
// complete groups. So: buy what may complete a group or stops another from completing
// one, build up complete groups, keep a reserve against the next rents, pay back the rest of
// the loan, and put spare cash into stocks whose walk is seen to be climbing.
// Sums of money are worked out in 64 bits: amounts the game holds at the edges of its 32-bit
// range (a loan left to grow, a sum typed in the bank) must not wrap a comparison round.
#include "players/strategy.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "brakvik.h"

namespace players {

namespace {

constexpr int32_t jail_fee = 10000;
constexpr int32_t loan_fee = 5000;
// The loan a computer takes on for stocks, how far above the lower limit it must stay, and
// how far another player must be ahead. Measured in the arena: against itself without such
// loans it wins 64% of the games; taken whenever not clearly ahead, they lost 5% of the games
// against players who only end their throws.
constexpr int32_t share_loan_cap = 400000;
constexpr int64_t share_loan_margin = 300000;
constexpr int64_t share_loan_lead = 100000;

bool buyable(int square) {
    const int t = NrType[square];
    return t == 1 || t == 4 || t == 6;
}

bool active(int p) {
    return p >= 0 && p < AntSpillere && Konk[p] == 0;
}

int active_players() {
    int n = 0;
    for (int p = 0; p < AntSpillere; ++p)
        n += active(p);
    return n;
}

int64_t price(int square) {
    return int64_t{2} * GateInfo[square].Pans;
}

// Squares of the group of `square` held by player q (-1: unowned), and the group's size.
int held_in_group(int square, int q) {
    int n = 0;
    for (int g = 1; g <= 40; ++g)
        n += GateInfo[g].Serie == GateInfo[square].Serie && GateInfo[g].Spiller == q;
    return n;
}
// Whether anyone but p holds a square of the group.
bool others_in_group(int square, int p) {
    for (int g = 1; g <= 40; ++g)
        if (GateInfo[g].Serie == GateInfo[square].Serie && GateInfo[g].Spiller != -1 &&
            GateInfo[g].Spiller != p)
            return true;
    return false;
}

// The rent a visitor pays on square g now (the airline with an average throw).
int64_t rent_now(int g) {
    const gate& G = GateInfo[g];
    if (G.Spiller < 0) return 0;
    const int owned = held_in_group(g, G.Spiller);
    switch (NrType[g]) {
    case 1: {
        const int32_t rents[6] = {G.Leie, G.Leie1, G.Leie2, G.Leie3, G.Leie4, G.Leie5};
        const int32_t extra = Spillere[G.Spiller].EL != 0 ? (G.Hotell != 0 ? 100 : 100 * G.Hus) : 0;
        return int64_t{G.Hotell != 0 ? rents[5] : rents[std::clamp<int>(G.Hus, 0, 4)]} + extra;
    }
    case 4: {
        const int32_t fares[5] = {0, 2500, 5000, 10000, 20000};
        return fares[std::clamp(owned, 0, 4)];
    }
    case 6:
        return owned >= 2 ? 7000 : 2800;
    default:
        return 0;
    }
}

// What p's result counts for the square and its buildings.
int64_t book_value(int g) {
    const gate& G = GateInfo[g];
    return int64_t{2} * G.Pans + int64_t{G.Hus + G.Hotell} * G.Hutell;
}

// Worth of holding a whole group beyond its book value: the rents it can be built up to.
int64_t group_bonus(int g) {
    int64_t group_price = 0;
    for (int s = 1; s <= 40; ++s)
        if (GateInfo[s].Serie == GateInfo[g].Serie) group_price += price(s);
    return NrType[g] == 1 ? 2 * group_price : group_price / 2;
}

// Whether q would hold the whole group of g if g were his (and `without` were not).
bool completes(int q, int g, int without) {
    for (int s = 1; s <= 40; ++s) {
        if (GateInfo[s].Serie != GateInfo[g].Serie) continue;
        if (s == g) continue;
        if (s == without || GateInfo[s].Spiller != q) return false;
    }
    return true;
}

// Throws of other players until p's next throw.
int throws_between_turns() {
    return std::max(1, active_players() - 1);
}

// The share holding worth most to sell, or the stock worth most to buy, as a plan.
bool share_sale(int p, const PriceWatch& w, Plan& plan) {
    const spiller& S = Spillere[p];
    const int horizon = throws_between_turns() + 1;
    for (int t = 0; t < PriceWatch::types; ++t) {
        if (S.Aksjer[t] <= 0) continue;
        if (w.expected_price(t, horizon) < w.price(t)) {
            plan = Plan{Plan::Act::sell_shares, 0, t, S.Aksjer[t]};
            return true;
        }
    }
    return false;
}

bool share_purchase(int p, const PriceWatch& w, int64_t spare, Plan& plan) {
    // Less than the least purchase worth making (below).
    if (spare < 1000) return false;
    const spiller& S = Spillere[p];
    const int horizon = throws_between_turns() + 1;
    int best = -1;
    double best_gain = 0.15; // the 10% between purchase and sale price, and some margin
    for (int t = 0; t < PriceWatch::types; ++t) {
        if (w.slope(t) <= 0 || w.walk_steps(t) == 0 || w.steps_left(t) < horizon) continue;
        const double p_now = Aksjer[t].KPris;
        if (p_now < 1.0) continue;
        const int ahead = static_cast<int>(std::max<double>(horizon, w.steps_left(t)));
        const double gain = w.expected_price(t, ahead) * 0.9 / p_now - 1.0;
        if (gain > best_gain) {
            best_gain = gain;
            best = t;
        }
    }
    if (best < 0) return false;
    aksjer a = Aksjer[best]; // a copy: its price arithmetic, the game's stock untouched
    int count = std::min<int>(a.volum(), INT16_MAX - S.Aksjer[best]);
    // Taken in double: the spare money over the price need not fit an int.
    count = static_cast<int>(
        std::min<double>(count, static_cast<double>(spare) / std::max(1.0, double{a.KPris})));
    while (count > 0 && a.pris(count) > spare)
        --count;
    if (count < 10 || a.pris(count) < 1000) return false;
    plan = Plan{Plan::Act::buy_shares, 0, best, count};
    return true;
}

// Borrowing is for what earns more than the loan costs: a square that makes a group whole
// or keeps one from another, houses where they pay. Never near the lower limit, and the
// loan stays within what the player's squares and buildings could carry.
bool may_borrow(int p, int64_t amount) {
    const spiller& S = Spillere[p];
    if (int64_t{S.Resultat} - NGrense < 200000) return false;
    int64_t owned = 0;
    for (int g = 1; g <= 40; ++g)
        if (GateInfo[g].Spiller == p) owned += book_value(g);
    return S.Laan + amount <= 60000 + owned / 2;
}

Plan borrow(int64_t amount) {
    // Whole thousands, so that the amount is not cut short by a rounding; a number the
    // bank's field reads (32 bits).
    constexpr int64_t most = INT32_MAX / 1000 * 1000;
    const int64_t rounded = (amount + 999) / 1000 * 1000;
    return Plan{Plan::Act::borrow, static_cast<int32_t>(std::clamp<int64_t>(rounded, 1000, most)),
                0, 0};
}

// The highest rent p could be asked on the board now, and what he holds before his loan:
// what his reserve is measured by.
int64_t worst_rent(int p) {
    int64_t worst = 0;
    for (int g = 1; g <= 40; ++g)
        if (GateInfo[g].Spiller != p && active(GateInfo[g].Spiller))
            worst = std::max(worst, rent_now(g));
    return worst;
}
int64_t gross(int p) {
    return std::max<int64_t>(0, int64_t{Spillere[p].Resultat} + Spillere[p].Laan);
}

} // namespace

int32_t reserve(int p) {
    const int64_t r = worst_rent(p) * 2 / 5 + gross(p) * 3 / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(r, 5000, 40000));
}

bool may_build(int p, int square) {
    const gate& G = GateInfo[square];
    if (square < 1 || square > 40 || NrType[square] != 1 || G.Spiller != p) return false;
    int counts[3];
    int n = 0;
    for (int g = 1; g <= 40; ++g)
        if (GateInfo[g].Serie == G.Serie && GateInfo[g].Spiller == p && n < 3)
            counts[n++] = GateInfo[g].Hus + 4 * GateInfo[g].Hotell;
    const bool complete = (G.Serie == 1 || G.Serie == 8) ? n == 2 : n == 3;
    if (!complete) return false;
    const int own = G.Hus + 4 * G.Hotell;
    for (int i = 0; i < n; ++i)
        if (own > counts[i]) return false;
    return true;
}

bool building_pays(int p, int square) {
    static_cast<void>(p);
    // A given square is reached by a throw about once in 36; the houses' interest is 4% of
    // their cost for every turn of the owner.
    const double visits_per_turn = (active_players() - 1) * 1.17 / 36.0;
    const gate& G = GateInfo[square];
    return G.Leie5 * visits_per_turn >= 0.04 * 5 * G.Hutell;
}

namespace {

// The square he stands on, building on it, stocks seen climbing and paying back, for a
// reserve of `keep` and a rule for what he may borrow: the classic player's and the normal
// one's alike from here on.
Plan square_and_bank(int p, const PriceWatch& w, int64_t keep, bool (*may_borrow_)(int, int64_t)) {
    const spiller& S = Spillere[p];
    const int64_t cash = S.Cash;
    Plan plan;
    const int square = S.NPos;
    if (S.F == 0 && buyable(square) && GateInfo[square].Spiller == -1) {
        const int64_t cost = price(square);
        const bool for_group = !others_in_group(square, p);
        bool blocks = false;
        for (int q = 0; q < AntSpillere; ++q)
            blocks = blocks || (q != p && active(q) && completes(q, square, 0));
        const bool makes_whole = completes(p, square, 0);
        if (cash - cost >= keep) return Plan{Plan::Act::buy_square};
        if ((makes_whole || blocks) && may_borrow_(p, cost + keep - cash))
            return borrow(cost + keep - cash);
        if ((for_group || blocks) && cash >= cost) return Plan{Plan::Act::buy_square};
    }

    if (may_build(p, square) && GateInfo[square].Hotell == 0 && building_pays(p, square)) {
        const int64_t cost = GateInfo[square].Hutell;
        if (cash - cost >= keep) return Plan{Plan::Act::build};
        if (may_borrow_(p, cost + keep - cash)) return borrow(cost + keep - cash);
    }

    // Stocks seen climbing: spare cash, and when another player is well ahead while the
    // result stays far above the lower limit, a loan on top of it: a steep walk earns far
    // more than the interest, but a player in front need not take the risk.
    int64_t spare = cash - keep;
    int32_t best_other = INT32_MIN;
    for (int q = 0; q < AntSpillere; ++q)
        if (q != p && active(q)) best_other = std::max(best_other, Spillere[q].Resultat);
    if (int64_t{best_other} > int64_t{S.Resultat} + share_loan_lead &&
        int64_t{S.Resultat} - NGrense > share_loan_margin)
        spare += std::max<int64_t>(0, share_loan_cap - int64_t{S.Laan});
    if (share_purchase(p, w, spare, plan)) {
        aksjer a = Aksjer[plan.type];
        const int64_t cost = a.pris(plan.count);
        if (cost > cash - keep) return borrow(cost - cash + keep);
        return plan;
    }

    if (S.Laan > 0 && cash - keep >= 1000)
        return Plan{Plan::Act::pay_back,
                    static_cast<int32_t>(std::min<int64_t>(cash - keep, S.Laan)), 0, 0};

    return Plan{};
}

} // namespace

Plan next_plan(int p, const PriceWatch& w) {
    const spiller& S = Spillere[p];
    const int64_t keep = reserve(p);
    const int64_t cash = S.Cash;
    Plan plan;

    if (share_sale(p, w, plan)) return plan;

    // Jail: early on there are squares to buy out there; later it shelters from the rents.
    if (S.F != 0) {
        int for_sale = 0;
        for (int g = 1; g <= 40; ++g)
            for_sale += buyable(g) && GateInfo[g].Spiller == -1;
        if (for_sale >= 6) {
            if (cash >= jail_fee + keep) return Plan{Plan::Act::pay_jail};
        }
    }

    return square_and_bank(p, w, keep, may_borrow);
}

bool accepts(const Avtale& d, int p) {
    if (d.tom()) return true;
    const bool first = d.Spiller1 == p;
    const int other = first ? d.Spiller2 : d.Spiller1;
    const int given = first ? d.GateNr1 : d.GateNr2;
    const int got = first ? d.GateNr2 : d.GateNr1;
    const int64_t paid = first ? d.Cash1 : d.Cash2;
    const int64_t received = first ? d.Cash2 : d.Cash1;

    int64_t gain = received - paid;
    if (int64_t{Spillere[p].Cash} + gain < 0) gain -= loan_fee;
    if (got != 0) {
        gain += book_value(got);
        if (completes(p, got, given)) gain += group_bonus(got);
    }
    if (given != 0) {
        gain -= book_value(given);
        if (completes(p, given, 0)) gain -= group_bonus(given); // a whole group broken up
        if (completes(other, given, got)) gain -= group_bonus(given); // one made for him
    }
    return gain > 0;
}

// The levels. Easy plays plainly: whatever street it can pay for in cash (it sees nothing in
// the lines), houses only with money to spare, out of jail at once, and no bank at all, so
// that its loan grows as it does for a new player who leaves it be. Normal is the classic
// player mended: a lighter reserve (a shortfall only becomes a loan and its fee), loans up to
// what its holdings' mortgage values carry, a jail rule that weighs the squares in reach
// against the rents waiting there, its shares sold before a fall can take it near the lower
// limit, and deals it offers. (In the arena, borrowing to buy into a group nobody else holds,
// or holding share loans back further, lost it most games against the classic player.)
namespace {

int64_t light_reserve(int p) {
    return std::clamp<int64_t>(worst_rent(p) / 4 + gross(p) / 50, 3000, 25000);
}

// What p's holdings carry as loans: the squares' mortgage values, half the buildings.
int64_t mortgage_value(int p) {
    int64_t v = 0;
    for (int g = 1; g <= 40; ++g)
        if (GateInfo[g].Spiller == p)
            v += GateInfo[g].Pans + int64_t{GateInfo[g].Hus + GateInfo[g].Hotell} * GateInfo[g].Hutell / 2;
    return v;
}

int64_t above_limit(int p) {
    return int64_t{Spillere[p].Resultat} - NGrense;
}

bool may_borrow_normal(int p, int64_t amount) {
    if (above_limit(p) < 200000) return false;
    return Spillere[p].Laan + amount <= 60000 + mortgage_value(p);
}

// Out of jail when the squares a throw from it reaches hold more to buy than rent to pay.
bool leave_jail(int p) {
    int64_t rent = 0, to_buy = 0; // in 36ths
    for (int d = 2; d <= 12; ++d) {
        const int ways = 6 - std::abs(7 - d);
        const int g = 11 + d;
        const int owner = GateInfo[g].Spiller;
        if (owner >= 0 && owner != p && active(owner)) rent += ways * rent_now(g);
        else if (buyable(g) && owner == -1)
            to_buy += ways * (others_in_group(g, p) ? price(g) / 4 : price(g));
    }
    return to_buy / 5 > rent;
}

bool holds_shares(int p, int& type) {
    for (int t = 0; t < PriceWatch::types; ++t)
        if (Spillere[p].Aksjer[t] > 0) {
            type = t;
            return true;
        }
    return false;
}

constexpr int64_t easy_house_spare = 30000;

Plan easy_plan(int p) {
    const spiller& S = Spillere[p];
    const int64_t cash = S.Cash;
    if (S.F != 0 && cash >= jail_fee) return Plan{Plan::Act::pay_jail};
    const int square = S.NPos;
    if (S.F == 0 && NrType[square] == 1 && GateInfo[square].Spiller == -1 && cash >= price(square))
        return Plan{Plan::Act::buy_square};
    if (may_build(p, square) && GateInfo[square].Hotell == 0 &&
        cash >= GateInfo[square].Hutell + easy_house_spare)
        return Plan{Plan::Act::build};
    return Plan{};
}

Plan normal_plan(int p, const PriceWatch& w) {
    const spiller& S = Spillere[p];
    const int64_t keep = light_reserve(p);
    const int64_t cash = S.Cash;
    Plan plan;

    // Near the lower limit shares are a risk it does not run.
    int held = 0;
    if (above_limit(p) < 300000 && S.Laan > 0 && holds_shares(p, held))
        return Plan{Plan::Act::sell_shares, 0, held, S.Aksjer[held]};
    if (share_sale(p, w, plan)) return plan;

    if (S.F != 0 && leave_jail(p) && cash >= jail_fee + keep) return Plan{Plan::Act::pay_jail};

    return square_and_bank(p, w, keep, may_borrow_normal);
}

} // namespace

Level level_of(int p) {
    if (p < 0 || p >= 6) return Level::classic;
    switch (SpillerSlag[p]) {
    case Spillerslag::lett:
        return Level::easy;
    case Spillerslag::middels:
        return Level::normal;
    case Spillerslag::sterk:
        return Level::hard;
    case Spillerslag::person:
    case Spillerslag::maskin:
        break;
    }
    return Level::classic;
}

Plan next_plan(int p, const PriceWatch& w, Level level) {
    switch (level) {
    case Level::classic:
        return next_plan(p, w);
    case Level::easy:
        return easy_plan(p);
    case Level::normal:
    case Level::hard:
        break;
    }
    return normal_plan(p, w);
}

bool accepts(const Avtale& d, int p, Level level) {
    if (level != Level::easy) return accepts(d, p);
    // Easy counts squares at their price and money, and no more.
    if (d.tom()) return true;
    const bool first = d.Spiller1 == p;
    const int given = first ? d.GateNr1 : d.GateNr2;
    const int got = first ? d.GateNr2 : d.GateNr1;
    int64_t gain = first ? int64_t{d.Cash2} - d.Cash1 : int64_t{d.Cash1} - d.Cash2;
    if (got != 0) gain += book_value(got);
    if (given != 0) gain -= book_value(given);
    return gain > 0;
}

std::vector<Plan> hard_candidates(int p, const PriceWatch& w) {
    std::vector<Plan> out = {normal_plan(p, w)};
    const auto add = [&out](const Plan& c) {
        for (const Plan& o : out)
            if (o.act == c.act && o.type == c.type && o.count == c.count && o.amount == c.amount)
                return;
        out.push_back(c);
    };
    const spiller& S = Spillere[p];
    const int square = S.NPos;
    const int64_t cash = S.Cash;
    if (S.F == 0 && buyable(square) && GateInfo[square].Spiller == -1) {
        const int64_t cost = price(square);
        if (cash >= cost) add(Plan{Plan::Act::buy_square});
        else if (const int64_t need = cost - cash + light_reserve(p); may_borrow_normal(p, need))
            add(borrow(need));
    }
    if (may_build(p, square) && GateInfo[square].Hotell == 0 && cash >= GateInfo[square].Hutell)
        add(Plan{Plan::Act::build});
    if (S.F != 0 && cash >= jail_fee) add(Plan{Plan::Act::pay_jail});
    // The two stocks climbing steepest for their price, bought with the spare cash, and a
    // holding of one seen falling sold.
    int best[2] = {-1, -1};
    const auto steepness = [&w](int t) { return w.slope(t) / std::max(1.0, double{Aksjer[t].KPris}); };
    for (int t = 0; t < PriceWatch::types; ++t) {
        if (w.slope(t) <= 0 || w.walk_steps(t) == 0 || Aksjer[t].KPris < 1.0f) continue;
        if (best[0] < 0 || steepness(t) > steepness(best[0])) {
            best[1] = best[0];
            best[0] = t;
        } else if (best[1] < 0 || steepness(t) > steepness(best[1])) {
            best[1] = t;
        }
    }
    const int64_t spare = cash - light_reserve(p);
    for (int t : best) {
        if (t < 0 || spare < 1000) continue;
        aksjer a = Aksjer[t]; // a copy: its price arithmetic, the game's stock untouched
        int count = std::min<int>(a.volum(), INT16_MAX - S.Aksjer[t]);
        count = static_cast<int>(std::min<double>(
            count, static_cast<double>(spare) / std::max(1.0, double{a.KPris})));
        while (count > 0 && a.pris(count) > spare)
            --count;
        if (count >= 10) add(Plan{Plan::Act::buy_shares, 0, t, count});
    }
    for (int t = 0; t < PriceWatch::types; ++t)
        if (S.Aksjer[t] > 0 && w.slope(t) < 0) {
            add(Plan{Plan::Act::sell_shares, 0, t, S.Aksjer[t]});
            break;
        }
    add(Plan{});
    return out;
}

void Refusals::remember(int owner, int street, int32_t cash) {
    const Entry e{static_cast<uint8_t>(owner), static_cast<uint8_t>(street), cash};
    auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& o) {
        return o.street == e.street && o.owner == e.owner;
    });
    if (same == entries_.end()) same = entries_.end() - 1; // the oldest goes
    std::move_backward(entries_.begin(), same, same + 1);
    entries_.front() = e;
}

std::optional<int32_t> Refusals::refused(int owner, int street) const {
    for (const Entry& e : entries_)
        if (e.street != 0 && e.street == street && e.owner == owner) return e.cash;
    return std::nullopt;
}

void Refusals::write(uint8_t* out) const {
    for (const Entry& e : entries_) {
        out[0] = e.owner;
        out[1] = e.street;
        const auto cash = static_cast<uint32_t>(e.cash);
        for (int i = 0; i < 4; ++i)
            out[2 + i] = static_cast<uint8_t>(cash >> (8 * i));
        out += 6;
    }
}

void Refusals::read(const uint8_t* in, int self) {
    clear();
    int n = 0;
    for (int k = 0; k < kept; ++k, in += 6) {
        uint32_t cash = 0;
        for (int i = 0; i < 4; ++i)
            cash |= static_cast<uint32_t>(in[2 + i]) << (8 * i);
        if (in[0] >= 6 || in[0] == self || in[1] < 1 || in[1] > 40 ||
            cash > static_cast<uint32_t>(INT32_MAX))
            continue;
        if (refused(in[0], in[1])) continue; // the newer one stands
        entries_[n++] = Entry{in[0], in[1], static_cast<int32_t>(cash)};
    }
}

std::optional<Avtale> proposal(int p, const Refusals& refused) {
    if (!active(p)) return std::nullopt;
    const int64_t cash = Spillere[p].Cash;
    const int64_t keep = light_reserve(p);
    for (int s = 1; s <= 40; ++s) {
        const gate& G = GateInfo[s];
        const int q = G.Spiller;
        if (NrType[s] != 1 || q < 0 || q == p || !active(q) || G.Hus != 0 || G.Hotell != 0)
            continue;
        if (!completes(p, s, 0)) continue;
        const int64_t bonus = group_bonus(s);
        const int64_t most = book_value(s) + bonus * 3 / 4;
        int64_t offer = book_value(s) + bonus / 3;
        if (const std::optional<int32_t> before = refused.refused(q, s))
            offer = std::max<int64_t>(offer, (int64_t{*before} * 5 / 4 + 999) / 1000 * 1000);
        offer = (offer + 999) / 1000 * 1000;
        if (offer > most || offer > cash - keep) continue;
        return Avtale{p, 0, static_cast<int32_t>(offer), q, s, 0};
    }
    return std::nullopt;
}

} // namespace players
