// The invariants, read straight from the game's globals.
#include "invariants.h"

#include <cstdio>

#include "brakvik.h"

namespace monkey {

namespace {

struct Report {
    std::vector<std::string> lines;
    template <typename... A> void operator()(const char* fmt, A... args) {
        char buf[200];
        std::snprintf(buf, sizeof buf, fmt, args...);
        lines.emplace_back(buf);
    }
};

bool in_game(int p) {
    return p >= 0 && p < AntSpillere && Konk[p] == 0;
}

} // namespace

std::vector<std::string> check_invariants(bool between_throws) {
    Report bad;
    if (AntSpillere < 2 || AntSpillere > 6) {
        bad("AntSpillere is %d", AntSpillere);
        return bad.lines; // nothing else can be read safely
    }
    // Players still in the game.
    int out = 0;
    for (int p = 0; p < 6; ++p) {
        if (Konk[p] != 0 && Konk[p] != 1) bad("Konk[%d] is %d", p, Konk[p]);
        if (p >= AntSpillere && Konk[p] != 0)
            bad("Konk[%d] is set for a player not in the game", p);
        if (p < AntSpillere && Konk[p] == 1) ++out;
    }
    if (SpillereMed != AntSpillere - out)
        bad("SpillereMed is %d with %d of %d players thrown out", SpillereMed, out, AntSpillere);
    if (between_throws && !in_game(SpillerNr))
        bad("SpillerNr %d is not a player in the game", SpillerNr);
    if (RundeNr < 0 || RundeNr > 159) bad("RundeNr is %d", RundeNr);

    // Shares: the bank's volume and the holdings of the players in the game make 1000.
    for (int t = 0; t < 10; ++t) {
        long sum = Aksjer[t].Volum;
        if (Aksjer[t].Volum < 0) bad("stock %d: bank volume %d", t, Aksjer[t].Volum);
        for (int p = 0; p < AntSpillere; ++p) {
            if (Konk[p] != 0) continue;
            sum += Spillere[p].Aksjer[t];
            if (Spillere[p].Aksjer[t] < 0)
                bad("stock %d: player %d holds %d", t, p, Spillere[p].Aksjer[t]);
        }
        if (sum != 1000) bad("stock %d: bank and players hold %ld shares, not 1000", t, sum);
    }

    // Squares. A thrown-out player may be given a square again in an exchange, which may be
    // made between any two players of the game; so an owner is any player who took part.
    for (int g = 0; g <= 40; ++g) {
        const gate& G = GateInfo[g];
        if (G.Spiller < -1 || G.Spiller >= AntSpillere) bad("square %d: owner %d", g, G.Spiller);
        if (G.Hus < 0 || G.Hus > 4) bad("square %d: %d houses", g, G.Hus);
        if (G.Hotell < 0 || G.Hotell > 1) bad("square %d: %d hotels", g, G.Hotell);
        if (G.Hus != 0 && G.Hotell != 0) bad("square %d: houses and a hotel at once", g);
        if ((G.Hus != 0 || G.Hotell != 0) && (G.Spiller == -1 || NrType[g] != 1))
            bad("square %d: buildings on a square that is not an owned street", g);
        if (g == 0 && G.Spiller != -1) bad("square 0 has owner %d", G.Spiller);
    }

    // Tokens.
    for (int p = 0; p < AntSpillere; ++p) {
        const spiller& S = Spillere[p];
        if (Konk[p] == 0) {
            if (S.NPos < 1 || S.NPos > 40) bad("player %d stands on square %d", p, S.NPos);
            if (S.F > 1) bad("player %d: jail flag %d", p, S.F);
            if (S.F == 1 && S.NPos != 11) bad("player %d is in jail on square %d", p, S.NPos);
        } else if (S.NPos != 0 || S.GPos != 0) {
            bad("player %d is out but stands on square %d (from %d)", p, S.NPos, S.GPos);
        }
    }
    return bad.lines;
}

} // namespace monkey
