// Reading the game's globals into the text board: names through code page 865, the 6-bit
// DAC-style colours of the tables widened to 24 bits.
#include "view/board_model.h"

#include <algorithm>
#include <cstring>

#include "game/brakvik.h"
#include "pc/cp865.h"

namespace view {

namespace {

// The square types of the game's type table that have no name of their own on the board.
constexpr int type_start = 0, type_street = 1, type_chance = 2, type_tax = 3, type_jail = 7,
              type_to_jail = 8;

std::u32string from_cp865(const char* text, std::size_t cap) {
    std::u32string out;
    if (text == nullptr) return out;
    for (std::size_t i = 0; i < cap && text[i] != '\0'; ++i)
        out += pc::cp865_to_unicode(static_cast<uint8_t>(text[i]));
    return out;
}

uint32_t widen(uint8_t r, uint8_t g, uint8_t b) {
    const auto c = [](uint8_t v) { return static_cast<uint32_t>(std::min<int>(v, 63) * 255 / 63); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

std::u32string label_of_type(int type) {
    switch (type) {
    case type_start:
        return U"START";
    case type_chance:
        return U"Chance";
    case type_tax:
        return U"Tax";
    case type_jail:
        return U"Jail";
    case type_to_jail:
        return U"\u2192 Jail"; // →
    default:
        return U"";
    }
}

} // namespace

TextBoard game_text_board() {
    TextBoard b;
    if (!GateInfo || !Spillere) return b;
    for (int n = 1; n <= 40; ++n) {
        const gate& g = GateInfo[n];
        auto& sq = b.squares[static_cast<std::size_t>(n - 1)];
        sq.name = from_cp865(GateNavn[n].Navn, 20);
        if (short_square_name(sq.name, 20).empty()) sq.name = label_of_type(NrType[n]);
        sq.has_group = NrType[n] == type_street;
        sq.group = widen(g.R, g.G, g.B);
        sq.owner = g.Spiller;
        sq.houses = g.Hus;
        sq.hotel = g.Hotell != 0;
    }
    const int players = std::clamp<int>(AntSpillere, 0, 6);
    for (int p = 0; p < players; ++p) {
        const spiller& s = Spillere[p];
        TextBoardPlayer pl;
        pl.name = short_square_name(from_cp865(s.Navn, sizeof s.Navn), 12);
        pl.colour = widen(s.R, s.G, s.B);
        pl.square = s.NPos;
        pl.out = Konk[p] != 0;
        b.players.push_back(pl);
    }
    b.die1 = T1;
    b.die2 = T2;
    b.current = SpillerNr;
    return b;
}

} // namespace view
