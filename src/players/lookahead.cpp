// Each future is the real game run on a second machine, bound in the first one's place for
// the while: the game state put back from the snapshot, the game's hooks and the port's
// switches set aside (nothing of a future is kept, recorded or told), and the turn cycle
// entered at the menu it waits at.
// A future ends after its throws (a hook at the top of each pass), at the game's end, or at a
// bound on its keys; the machine is then given back and the state restored.
#include "players/lookahead.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <utility>

#include "brakvik.h"
#include "keys/key_table.h"
#include "marked.h"
#include "pc/dos.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "players/computers.h"
#include "players/hands.h"
#include "players/paced_source.h"
#include "tilvalg.h"
#include "view/snapshot.h"

namespace players {

namespace {

LookaheadBudget budget;
uint64_t throws_played = 0;

// A future's end: the throws are played, or the keys ran past their bound.
struct FutureEnd {};

constexpr int64_t decided = 100'000'000; // a future where the game was won or lost
constexpr uint64_t keys_per_throw_bound = 400;

// Nothing is shown, no one types, time passes as it is asked to.
class NoFrontend : public pc::Frontend {
  public:
    void present(pc::Machine&) override {}
    void wait(pc::Machine&, int timeout_ms) override {
        if (timeout_ms < 0) throw FutureEnd{}; // a wait for a person: none comes here
        now_ += static_cast<uint64_t>(timeout_ms);
    }
    uint64_t now_ms() override { return now_; }
    void stdout_text(const char*, std::size_t) override {}

  private:
    uint64_t now_ = 0;
};

// Every player's keys in a future: the normal computer's, the first act of player p forced;
// any page that waits for anyone gets Space.
class FutureHands : public Hands {
  public:
    FutureHands(int p, const Plan* first, const PriceWatch& prices, uint64_t key_bound)
        : key_bound_(key_bound) {
        computers_.play_future(first ? p : -1, first ? *first : Plan{}, prices);
    }
    std::optional<pc::Key> key_for(pc::Machine& m, const view::Waiting& who, bool free) override {
        if (++keys_ > key_bound_) throw FutureEnd{};
        if (std::optional<pc::Key> k = computers_.key_for(m, who, free)) return k;
        return keys::space_key;
    }
    bool holds_keyboard(const pc::Machine&, const view::Waiting&) const override { return true; }

  private:
    Computers computers_;
    uint64_t key_bound_;
    uint64_t keys_ = 0;
};

bool active(int q) {
    return q >= 0 && q < AntSpillere && Konk[q] == 0;
}

// Player p's standing at a future's end: his result against the best other's, or the game
// decided for or against him.
int64_t standing(int p, bool ended) {
    if (ended) {
        int winner = SpillerNr;
        if (SpillereMed == 1)
            for (int q = 0; q < AntSpillere; ++q)
                if (Konk[q] == 0) winner = q;
        return winner == p ? decided : -decided;
    }
    if (!active(p)) return -decided;
    int64_t best_other = INT64_MIN;
    for (int q = 0; q < AntSpillere; ++q)
        if (q != p && active(q)) best_other = std::max<int64_t>(best_other, Spillere[q].Resultat);
    if (best_other == INT64_MIN) return decided;
    return int64_t{Spillere[p].Resultat} - best_other;
}

// A generator of the future's own for what it must guess (xorshift; never the game's).
class Guess {
  public:
    explicit Guess(uint32_t seed) : s_(seed ^ 0xA5A5F00Du) {
        if (s_ == 0) s_ = 1;
    }
    int below(int n) {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<int>(s_ % static_cast<uint32_t>(n));
    }

  private:
    uint32_t s_;
};

// The stock walks as a person knows them: the slope and the steps seen of the walk under way
// are on the price list, but its length and target are the game's secret. A future takes a
// length the walk could still have (10 to 29 steps, longer than seen, within the price range)
// and, before any step was seen, a walk drawn as the game draws one.
void guess_walks(const PriceWatch& prices, Guess& g) {
    for (int t = 0; t < PriceWatch::types; ++t) {
        aksjer& a = Aksjer[t];
        const int seen = prices.walk_steps(t);
        if (seen == 0 || prices.slope(t) == 0.0) {
            a.Teller = static_cast<int16_t>(10 + g.below(20));
            a.MPris = static_cast<float>(1 + g.below(2000) / 10.0);
            a.DP = static_cast<float>((static_cast<double>(a.MPris) - a.KPris) / a.Teller);
            continue;
        }
        const double slope = prices.slope(t);
        int lengths[20];
        int n = 0;
        for (int length = std::max(10, seen + 1); length <= 29; ++length) {
            const double target = a.KPris + slope * (length - seen);
            if (target >= 1.0 && target <= 201.0) lengths[n++] = length;
        }
        const int length = n > 0 ? lengths[g.below(n)] : seen + 1;
        a.Teller = static_cast<int16_t>(length - seen);
        a.DP = static_cast<float>(slope);
        a.MPris = static_cast<float>(a.KPris + slope * a.Teller);
    }
}

// One future from the snapshot: the first act forced, `seed` for its dice and cards.
int64_t play_future(const view::Snapshot& from, int p, const Plan* first, const PriceWatch& prices,
                    uint32_t seed, Start where) {
    view::restore_snapshot(from);
    Guess guess(seed);
    guess_walks(prices, guess);
    for (int q = 0; q < 6; ++q)
        if (q < AntSpillere) SpillerSlag[q] = Spillerslag::middels;
    NoFrontend fe;
    pc::Machine m(fe);
    m.set_drawless(true);
    FutureHands hands(p, first, prices,
                      keys_per_throw_bound * static_cast<uint64_t>(budget.throws + 1));
    PacedSource keys(hands);
    m.set_key_source(&keys);
    m.rng.seed(seed);
    int passes = 0;
    runde_kroker = {[&passes] {
        ++throws_played;
        if (++passes > budget.throws) throw FutureEnd{};
    }};
    bool ended = false;
    dos::bind(&m);
    try {
        spill_videre(where);
    } catch (const FutureEnd&) {
    } catch (const pc::ProgramExit&) {
        ended = true;
    }
    runde_kroker.clear();
    return standing(p, ended);
}

// Every candidate's mean standing over the same futures' seeds.
// No candidates: one future each, nobody's first act forced.
std::vector<int64_t> score(int p, const std::vector<Plan>& candidates, const PriceWatch& prices,
                           Start where, const std::function<void()>& prepare) {
    pc::Machine& outer = dos::machine();
    const view::Snapshot now = view::take_snapshot();
    std::vector<int64_t> means(candidates.size(), 0);
    {
        Kroker aside = legg_bort_kroker();
        // A future's machine is a fresh one's: none of the port's switches either.
        const Porttilvalg switches = std::exchange(Tilvalg, {});
        view::Snapshot from = now;
        if (prepare) {
            prepare();
            from = view::take_snapshot();
        }
        const uint64_t h = view::snapshot_hash(from);
        const int n = std::max(1, budget.playouts);
        const std::size_t futures = std::max<std::size_t>(1, candidates.size());
        means.assign(futures, 0);
        for (std::size_t c = 0; c < futures; ++c) {
            int64_t sum = 0;
            for (int i = 0; i < n; ++i) {
                const auto seed = static_cast<uint32_t>((h >> 16) ^ (h << 5) ^
                                                        (0x9E3779B9u * static_cast<uint32_t>(i + 1)));
                sum += play_future(from, p, candidates.empty() ? nullptr : &candidates[c], prices,
                                   seed, where);
            }
            means[c] = sum / n;
        }
        view::restore_snapshot(now);
        dos::bind(&outer);
        Tilvalg = switches;
        legg_tilbake_kroker(std::move(aside));
    }
    return means;
}

} // namespace

void set_lookahead_budget(LookaheadBudget b) {
    budget = b;
}

LookaheadBudget lookahead_budget() {
    return budget;
}

uint64_t playout_throws() {
    return throws_played;
}

std::vector<int64_t> score_candidates(int p, const std::vector<Plan>& candidates,
                                      const PriceWatch& prices) {
    return score(p, candidates, prices, Start::meny, nullptr);
}

bool lookahead_accepts(int p, const PriceWatch& prices) {
    // The menu of the player whose form it is goes on, the deal done or not; his first act
    // there is the normal computer's.
    const Avtale d = Forslag;
    const std::vector<int64_t> refused = score(p, {}, prices, Start::meny, nullptr);
    // The game's own transfer, its listeners set aside with the other hooks.
    const std::vector<int64_t> taken = score(p, {}, prices, Start::meny, [d] { overfoer(d); });
    return taken[0] > refused[0];
}

} // namespace players
