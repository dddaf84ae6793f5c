// Record constructors of the player, square and chance card.
#include "funks.h"

#include <cstring>

spiller::spiller()
    : Navn{' ', ' ', ' ', '\0'}, Cash(0), Gater{}, HattNr(0), NPos(0), GPos(0), SistTerning(12),
      F(0), FI(0), R(0), G(0), B(0), EL(0), Aksjer{}, Laan(0), Resultat(0) {}

gate::gate()
    : Leie(0), Leie1(0), Leie2(0), Leie3(0), Leie4(0), Leie5(0), Hutell(0), Pans(0), R(0), G(0),
      B(0), Spiller(-1), Serie(0), Hus(0), Hotell(0), Inn(0), Ut(0) {}

kort::kort() : Tekst{}, DC(0), NP(0), F(0), FI(0), DO(0), BT(0), AT(0), EL(0) {
    for (auto& t : Tekst)
        t = new char[45]();
}

kort::~kort() {
    for (auto& t : Tekst)
        delete[] t;
}
