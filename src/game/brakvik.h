// The game's global state and its turn cycle's values taken and put back, the entry point
// with start-up and help pages, and its two orderly ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "aksjer.h"
#include "funks.h"
#include "navn.h"

// Game state.
extern int16_t AntSpillere;
extern int16_t RundeNr;
extern int16_t Konk[6];
extern int32_t OGrense;
extern int32_t NGrense;
extern navn GateNavn[41];
extern uint8_t Hatter[660];
extern navn Navn[10];
extern std::unique_ptr<gate[]> GateInfo;    // 41 squares
extern std::unique_ptr<spiller[]> Spillere; // 6 players
extern std::unique_ptr<kort[]> LykkeKort;   // 50 cards
extern int16_t SpillerNr;
extern int16_t NySpiller;
extern int16_t NrType[41];
extern aksjer Aksjer[10];
extern int32_t Resultater[6][320];
extern std::unique_ptr<uint8_t[]> Caps; // 1624 bytes of font

// The port's computer players: what kind of player each of the six is. Set when the entry
// screen is done (all people while it is being filled in); the players' library reads it.
// A computer player of a game before the levels (maskin), or one of the levels chosen on the
// entry screen: easy, normal, hard.
enum class Spillerslag : uint8_t { person = 0, maskin = 1, lett = 2, middels = 3, sterk = 4 };
inline bool er_maskin(Spillerslag S) {
    return S != Spillerslag::person;
}
extern Spillerslag SpillerSlag[6];

// Values of the entry point that the opening and the turn cycle share.
extern std::unique_ptr<uint8_t[]> Bilde1; // 64000 bytes, board rows 0..139
extern std::unique_ptr<uint8_t[]> Bilde2; // 32000 bytes, board rows 140..239
extern std::unique_ptr<uint8_t[]> Pal;    // 768 bytes, board palette as stored
extern int16_t SpillereMed;
extern int16_t StartSpiller;
extern int16_t T1, T2;
extern int16_t GateNr;
extern int16_t Allerede;
extern int16_t Valg;
extern int16_t UnderValg;

// The turn cycle's own values beside the records (who is still in, who began, the dice, the
// square, the menu's keys) and the kind of each player: with the saved game's blocks, what a
// game needs to go on exactly where it stood.
struct Rundetilstand {
    int16_t SpillereMed = 0;
    int16_t StartSpiller = 0;
    int16_t T1 = 0, T2 = 0;
    int16_t GateNr = 0;
    int16_t Allerede = 0;
    int16_t Valg = 0;
    int16_t UnderValg = 0;
    Spillerslag SpillerSlag[6] = {};
};
// The values as they stand, and put back.
Rundetilstand rundetilstand();
void sett_rundetilstand(const Rundetilstand& R);

// The program: start-up, help pages, opening and the turn cycle. Ends only through
// dos::exit_program.
[[noreturn]] void brakvik();

// Where a game begins: a new game (the opening), or a game already in the state going on
// at the top of a pass or at the player's menu.
enum class Start { ny, runde, meny };

// The game opening after the help pages (with the font file still open), then the turn
// cycle; a game going on skips the opening and rebuilds only what it derives (hats, font,
// play screen).
[[noreturn]] void spill(std::FILE* font, Start hvor = Start::ny);
// The turn cycle of a game already in the state whose derived parts (hats, font) are in
// place, on a machine of its own: the play screen set up, then as spill. For a computer
// player's look-ahead, which plays futures out from the game as it stands.
[[noreturn]] void spill_videre(Start hvor);
// The opening: entry, start player, hats, font, play screen, stock names, first interest.
void aapning(std::FILE* font);
// One pass of the turn cycle: one throw, from the history to the end of the player's menu.
void runde();
// Every global of the game set back to what a fresh process starts with (the heap blocks are
// the entry point's and stay as they are).
void nullstill_spill();

// The port's hooks; all empty in the game.
// Called at the top of every pass, so after the opening and after every throw, before
// anything of the pass is done (tests' checks, a player's fresh keyboard, keeping the game).
extern std::vector<std::function<void()>> runde_kroker;
// Called every time the menu waits for a key of the first menu bar.
extern std::vector<std::function<void()>> meny_kroker;
// Called when a throw's board (dice and walk) has given way to its play screen, before the
// square is dealt with.
extern std::function<void()> spilleskjerm_krok;
// Asked once the records have their start values, before the help pages: a start point
// there goes on at once with the state it has set, without the help pages.
extern std::function<std::optional<Start>()> foer_hjelp_krok;
// Asked after the help pages: where to begin.
extern std::function<Start()> etter_hjelp_krok;
// Called on the entry screen once it is cleared, before the entry itself draws on it.
extern std::function<void()> inngang_krok;
// Called at the two orderly ends (a winner, quitting), before the program ends.
extern std::function<void()> slutt_krok;

// What happened in the game, told to the port's listeners as it happens: a throw, a
// purchase, a payment, a card, a deal. Which fields mean what depends on the kind:
//   kast         Spiller threw Beloep and Antall (the dice), and stands on Gate
//   kjoep        Spiller bought Gate for Beloep
//   hus, hotell  Spiller built on Gate for Beloep
//   leie, takst  Spiller paid Annen Beloep: the rent of street Gate, the fare of line Gate
//   skatt        Spiller paid Beloep in tax
//   fengsel_ut   Spiller paid Beloep to get out of jail
//   lykkekort    Spiller drew card Gate (0-29) of the table
//   bytte        Spiller gave Annen square Gate (0: none) and Beloep, in an exchange
//   aksjekjoep, aksjesalg  Spiller bought or sold Antall shares of type Gate for Beloep
//   laan, nedbetaling      Spiller borrowed or paid back Beloep
//   tvangslaan   Spiller's cash stood at Beloep (below zero): a loan was fixed
//   kastet_ut    Spiller was thrown out
enum class Hendelsesslag : uint8_t {
    kast, kjoep, hus, hotell, leie, takst, skatt, fengsel_ut, lykkekort, bytte, aksjekjoep,
    aksjesalg, laan, nedbetaling, tvangslaan, kastet_ut
};
inline constexpr int AntHendelsesslag = 16;
struct Hendelse {
    Hendelsesslag Slag = Hendelsesslag::kast;
    int Spiller = 0;
    int Annen = -1; // -1: nobody
    int Gate = 0;
    int32_t Beloep = 0;
    int32_t Antall = 0;
    bool operator==(const Hendelse&) const = default;
};
extern std::vector<std::function<void(const Hendelse&)>> hendelse_kroker;
inline void meld(const Hendelse& H) {
    for (const auto& krok : hendelse_kroker)
        krok(H);
}
// Given every key of the player's menu that is no function key (an ASCII code); empty in
// the game, which passes over such keys.
extern std::function<void(int)> fri_tast_krok;

// Every one of the hooks above, held apart from the game.
struct Kroker {
    std::vector<std::function<void()>> Runde, Meny;
    std::function<void()> Spilleskjerm;
    std::function<std::optional<Start>()> FoerHjelp;
    std::function<Start()> EtterHjelp;
    std::function<void()> Inngang, Slutt;
    std::vector<std::function<void(const Hendelse&)>> Hendelser;
    std::function<void(int)> FriTast;
};
// Takes every hook out of the game, which has none until legg_tilbake_kroker puts them back
// as they were (a computer's look-ahead plays its futures so: nothing of them is kept,
// recorded or told). The port's handles (game/hooks.h) find their entries again after.
Kroker legg_bort_kroker();
void legg_tilbake_kroker(Kroker K);

// Fatal start-up error: the text and a line break on standard output, then exit status 1.
[[noreturn]] void feil(const char* Tekst);
// The two help pages.
void versjon();
// The two orderly ends.
[[noreturn]] void slutt_vinner();
[[noreturn]] void slutt_avslutt();
// Releases the heap blocks; the entry point's owner calls it once the program has ended.
void frigjoer_blokker();
