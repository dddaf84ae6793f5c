// The port's hooks set aside and put back: the game has none meanwhile, and every hook and
// its handle are as they were after.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "brakvik.h"
#include "game/hooks.h"

namespace {

// Installs one hook in each of nine places, each adding its own letter to a shared string, then
// sets them all aside and puts them back. Calling them afterwards must spell out every letter
// once, and the handles taken before the move must still remove their own entries.
TEST(Hooks, SetAsideTheGameHasNoneAndPutBackEachIsAsItWas) {
    std::string calls;
    game::Hook runde = game::Hook::add<void>(runde_kroker, [&] { calls += 'r'; });
    game::Hook meny = game::Hook::add<void>(meny_kroker, [&] { calls += 'm'; });
    game::Hook skjerm = game::Hook::set<void>(spilleskjerm_krok, [&] { calls += 's'; });
    game::Hook foer = game::Hook::set<std::optional<Start>>(foer_hjelp_krok, [&] {
        calls += 'f';
        return std::optional<Start>();
    });
    game::Hook etter = game::Hook::set<Start>(etter_hjelp_krok, [&] {
        calls += 'e';
        return Start::ny;
    });
    game::Hook inngang = game::Hook::set<void>(inngang_krok, [&] { calls += 'i'; });
    game::Hook slutt = game::Hook::set<void>(slutt_krok, [&] { calls += 'x'; });
    hendelse_kroker.push_back([&](const Hendelse&) { calls += 'h'; });
    fri_tast_krok = [&](int) { calls += 't'; };

    // The double negation turns a single hook into 0 or 1, so three lists of one entry and six
    // single hooks add up to 9.
    const auto all = [] {
        return runde_kroker.size() + meny_kroker.size() + hendelse_kroker.size() +
               !!spilleskjerm_krok + !!foer_hjelp_krok + !!etter_hjelp_krok + !!inngang_krok +
               !!slutt_krok + !!fri_tast_krok;
    };
    ASSERT_EQ(all(), 9u);
    Kroker aside = legg_bort_kroker();
    EXPECT_EQ(all(), 0u) << "a hook left in the game";
    runde_kroker.push_back([&] { calls += '?'; }); // a future's own, gone with it
    runde_kroker.clear();
    legg_tilbake_kroker(std::move(aside));
    ASSERT_EQ(all(), 9u);
    for (const auto& f : runde_kroker)
        f();
    for (const auto& f : meny_kroker)
        f();
    spilleskjerm_krok();
    foer_hjelp_krok();
    etter_hjelp_krok();
    inngang_krok();
    slutt_krok();
    // meld passes the event to the entries in hendelse_kroker, which adds the 'h'.
    meld(Hendelse{});
    fri_tast_krok('a');
    EXPECT_EQ(calls, "rmsfeixht");

    // The handles find their own entries again.
    runde.remove();
    skjerm.remove();
    EXPECT_TRUE(runde_kroker.empty());
    EXPECT_FALSE(spilleskjerm_krok);
    // These two were installed without a Hook handle, so they are cleared by hand; their lambdas
    // refer to the local string and must not outlive it.
    hendelse_kroker.clear();
    fri_tast_krok = nullptr;
}

} // namespace
