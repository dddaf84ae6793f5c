// The entry point: start-up, the help pages, the game opening, the turn cycle, the ends.
#include "brakvik.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "baat_fly.h"
#include "betal.h"
#include "forside.h"
#include "funks2.h"
#include "funks3.h"
#include "funks3_brett.h"
#include "funks4.h"
#include "gatekort.h"
#include "graf.h"
#include "innspillere.h"
#include "kjoep.h"
#include "lykkekort.h"
#include "marked.h"
#include "modex.h"
#include "pc/dos.h"
#include "tastetips.h"
#include "tilvalg.h"

using namespace dos;

int16_t AntSpillere = 0;
int16_t RundeNr = 0;
int16_t Konk[6];
int32_t OGrense;
int32_t NGrense;
// Defined before Navn so that Navn is destroyed first at program end.
navn GateNavn[41];
uint8_t Hatter[660];
navn Navn[10];
std::unique_ptr<gate[]> GateInfo;
std::unique_ptr<spiller[]> Spillere;
std::unique_ptr<kort[]> LykkeKort;
int16_t SpillerNr;
int16_t NySpiller;
int16_t NrType[41];
aksjer Aksjer[10];
int32_t Resultater[6][320];
std::unique_ptr<uint8_t[]> Caps;
Spillerslag SpillerSlag[6];
Porttilvalg Tilvalg;

std::unique_ptr<uint8_t[]> Bilde1;
std::unique_ptr<uint8_t[]> Bilde2;
std::unique_ptr<uint8_t[]> Pal;
int16_t SpillereMed;
int16_t StartSpiller;
int16_t T1, T2;
int16_t GateNr;
int16_t Allerede;
int16_t Valg;
int16_t UnderValg;

namespace {

// The help pages name a contact address; this port's is neutral.
const char* const kontakt = "brakvik@example.org";

template <typename T> std::unique_ptr<T[]> alloker(std::size_t n) {
    try {
        return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
    } catch (const std::bad_alloc&) { // a card's own buffers can fail too
        return nullptr;
    }
}

// Reads up to n bytes; a short file leaves the rest of the block as it was.
void les(std::FILE* fil, uint8_t* blokk, std::size_t n) {
    const std::size_t lest = std::fread(blokk, 1, n, fil);
    static_cast<void>(lest);
}

void vent_paa_mellomrom() {
    int c;
    while ((c = getch()) != ' ')
        if (c == 0) getch(); // an extended key's second byte is not a space either
}

} // namespace

void feil(const char* Tekst) {
    dos::printf("%s\n", Tekst);
    exit_program(1);
}

void versjon() {
    textmode(3);
    textattr(15);
    clrscr();
    dos::printf(" \n");
    dos::printf("Brakvik Version 0.9 \n");
    dos::printf("\n");
    dos::printf(" This version if fully operational, it only lacks a couple of\n");
    dos::printf(" functions and some real documentation. If you find bugs or if \n");
    dos::printf(" you have some ideas please email them to %s\n", kontakt);
    dos::printf(" \n");
    dos::printf("  Shortversion of documetation.\n");
    dos::printf(" 1. All players start with a $50000 loan.\n");
    dos::printf("    Each time a new player starts his/her turn, the loan increases with 4%%.\n");
    dos::printf("    So having big loans is not recomended, unless you have good\n");
    dos::printf("    investments in stocks and/or streets.\n");
    dos::printf(" 2. The stocks' value moves between $1 to $200. The salesvalue is 10%% lower\n");
    dos::printf("    than the value you buy them for. (At the time of purchase.)\n");
    dos::printf(" 3. Purchasing stocks, paying back/taking up loans has to be done in The Bank\n");
    dos::printf("    To get to the bank, you press F8.(Not when displaying board).\n");
    dos::printf(" 4. Its also possible for players to exchange streets and money.\n");
    dos::printf("    This adds the possibility for players to lend money to eachother\n");
    dos::printf("    But that wont look good on the result.\n");
    dos::printf("                     Press SPACE for more\n");
    vent_paa_mellomrom();
    clrscr();
    dos::printf(
        " 5. The player who first reaches the agreedupon limit of result, is the winner.\n");
    dos::printf(
        "    If a player reaches the lower limit of result, that player is thrown out of\n");
    dos::printf("    the game. This players properties will then be returned to the bank.\n");
    dos::printf("    The result is calculated like this:\n");
    dos::printf("    Result = Cash + Properties(Streets, Houses, Hotels) + Stocks\n");
    dos::printf("           - Loan\n");
    dos::printf("\n");
    dos::printf(" 6. The numbers on the board shows where the players are, by \n");
    dos::printf("    displaying the players color. The 'hats' indicate who owns which\n");
    dos::printf("    streets. Houses and Hotells appear as small dots between the numbers\n");
    dos::printf("    and the streets.\n");
    dos::printf(
        " The rest of the rules are like thoose in ordinary brakvika. Its 28 chance-cards\n");
    dos::printf(" and theese aint done, yet.\n");
    dos::printf(" I hope you like the game.\n");
    dos::printf(" Yours \n");
    dos::printf("       Halvard Skjelbre.\n");
    dos::printf("       %s\n", kontakt);
    dos::printf("                          Press SPACE");
    vent_paa_mellomrom();
    clrscr();
}

void brakvik() {
    // 1. Pictures, players and cards.
    Bilde1 = alloker<uint8_t>(64000);
    Bilde2 = alloker<uint8_t>(32000);
    Spillere = alloker<spiller>(6);
    LykkeKort = alloker<kort>(50);
    if (!Bilde1 || !Bilde2 || !Spillere || !LykkeKort) {
        frigjoer_blokker();
        feil("Not enough mem.");
    }
    // 2. The palette.
    Pal = alloker<uint8_t>(768);
    if (!Pal) {
        frigjoer_blokker();
        feil("Not enough mem.");
    }
    // 3. The three picture files must all be there.
    std::FILE* BildeFil = dos::fopen("spillehi.raw", "rb");
    std::FILE* font = dos::fopen("smlfntcp.raw", "rb");
    std::FILE* GrafFil = dos::fopen("graf.raw", "rb");
    if (!BildeFil || !font || !GrafFil) {
        for (std::FILE* f : {BildeFil, font, GrafFil})
            if (f) std::fclose(f);
        frigjoer_blokker();
        textmode(3);
        dos::printf("Could not find all the files.\n");
        dos::printf("Files needed: spillehi.raw\n");
        dos::printf("              smlfntcp.raw\n");
        dos::printf("              graf.raw\n");
        feil("\n");
    }
    // 4. The graph opens its file itself later.
    std::fclose(GrafFil);
    // 5. Board palette and picture; the header is read into Pal and overwritten.
    les(BildeFil, Pal.get(), 32);
    les(BildeFil, Pal.get(), 768);
    les(BildeFil, Bilde1.get(), 44800);
    les(BildeFil, Bilde2.get(), 32000);
    std::fclose(BildeFil);
    // 6. Every lot of the game comes from this one generator.
    randomize();
    // 7. The squares.
    GateInfo = alloker<gate>(41);
    if (!GateInfo) {
        std::fclose(font);
        frigjoer_blokker();
        feil("Not enough mem.");
    }
    // 8. Board, cards, players and stocks get their start values.
    fyropp();
    settype(NrType);
    // The port may go on with a kept game at once.
    if (foer_hjelp_krok)
        if (const std::optional<Start> hvor = foer_hjelp_krok()) spill(font, *hvor);
    // 9. Help pages.
    textmode(3);
    clrscr();
    versjon();
    // 10. The rest of the opening, then the turn cycle.
    spill(font, etter_hjelp_krok ? etter_hjelp_krok() : Start::ny);
}

namespace {

// The square's action by its type, step 9.3 of a pass.
void ruteaksjon() {
    switch (NrType[GateNr]) {
    case 1:
        sjoet(GateNr, SpillerNr, Allerede);
        break;
    case 2:
        lykkekort(SpillerNr, Allerede);
        break;
    case 3:
        skatt(SpillerNr, Allerede);
        break;
    case 4:
        baat(SpillerNr, GateNr, Allerede);
        break;
    case 6:
        fly(SpillerNr, GateNr, Allerede);
        break;
    case 8:
        fengsel(SpillerNr, Allerede);
        vismeny(SpillerNr, NrType[GateNr]);
        break;
    default:
        break;
    }
}

// Step 9: the menu bar, the status panel and the square, again for every square a card or the
// jail moves the player to.
void behandle_rute() {
    for (;;) {
        vismeny(SpillerNr, NrType[GateNr]);
        spillerinfo(SpillerNr, NySpiller);
        ruteaksjon();
        Allerede = 1;
        if (Spillere[SpillerNr].NPos == GateNr) break;
        GateNr = Spillere[SpillerNr].NPos;
    }
    spillerinfo(SpillerNr, NySpiller);
}

// Back to the play screen after a graphics screen.
void spilleskjerm() {
    text();
    textmode(64);
    textattr(46);
    clrscr();
}

// The port's question before F10 F10 ends the game, with the input comforts on: the key that
// opens "More" is easily pressed twice. Without the comforts the game ends at once, as ever.
bool vil_avslutte() {
    if (!Tilvalg.Komfort) return true;
    const char* const Sporsmaal = "Quit the game (Y/N)?";
    Skjermlapp Lapp(2, 46, static_cast<int>(std::strlen(Sporsmaal)));
    skriv_merknad(2, 46, Sporsmaal);
    const int Svar = getch();
    if (Svar == 0) getch(); // an extended key is one key
    return Svar == 'y' || Svar == 'Y';
}

// Step 10: function keys until one ends the throw.
void meny() {
    for (;;) {
        for (const auto& krok : meny_kroker)
            krok();
        Valg = static_cast<int16_t>(lesmeny());
        switch (Valg) {
        case 2:
            if (kjoep(SpillerNr, GateNr) == 1) continue;
            break;
        case 3:
            hutell(SpillerNr, GateNr);
            break;
        case 4:
            pungut(SpillerNr);
            break;
        case 5:
            forside(Bilde1.get(), Bilde2.get(), Pal.get());
            viseiendom();
            tegnterning(T1, T2, 0);
            ventkb();
            spilleskjerm();
            aksjekurser(0);
            break;
        case 6:
            marked(SpillerNr);
            break;
        case 8:
            boers(SpillerNr);
            break;
        case 10:
            vismeny2();
            UnderValg = static_cast<int16_t>(lesmeny());
            if (UnderValg == 3) {
                graf();
                vismeny(SpillerNr, NrType[GateNr]);
                break;
            }
            if (UnderValg == 10) {
                if (vil_avslutte()) {
                    avslutt();
                    slutt_avslutt();
                }
                UnderValg = 1; // back at the menu, as after "F1 Return"
            }
            vismeny(SpillerNr, NrType[GateNr]);
            continue;
        default:
            return; // F1, F7, F9 and any other code end the throw
        }
        behandle_rute();
    }
}

// Step 2: a player below the lower limit leaves the game and his goods go back to the bank.
void kast_ut(int Nr) {
    spiller& S = Spillere[Nr];
    text();
    textattr(47);
    clrscr();
    print(10, 10, "Player # ");
    cprintf("%d,", Nr);
    print(S.Navn);
    print(",");
    print(10, 11, "is thrown out of the game. The players properties and");
    print(10, 12, "stocks returned to the bank.");
    meld({Hendelsesslag::kastet_ut, Nr});
    Konk[Nr] = 1;
    S.GPos = 0;
    S.NPos = 0;
    ventkb();
    for (int G = 1; G <= 40; ++G) {
        gate& Gate = GateInfo[G];
        if (Gate.Spiller != Nr) continue;
        Gate.Spiller = -1;
        Gate.Hus = 0;
        Gate.Hotell = 0;
        Gate.Inn = 0;
        Gate.Ut = 0;
    }
    for (int T = 0; T < 10; ++T)
        Aksjer[T].frigjoer(S.Aksjer[T]);
    S.R = S.G = S.B = 0;
    NySpiller = 1;
    --SpillereMed;
}

// Step 3: the winner's screen, the graph, and the end.
[[noreturn]] void vinner(int Nr) {
    text();
    textattr(47);
    clrscr();
    print(10, 10, "We have a winner:");
    print(Spillere[Nr].Navn);
    while (kbhit())
        getch();
    {
        const Tastetips Tips;
        getch();
    }
    graf();
    slutt_vinner();
}

} // namespace

namespace {

// Steps 5 to 7 of the opening, which a game going on rebuilds too: the owner hats from the
// board in black, the font, and the play screen.
void avledede_deler(std::FILE* font) {
    // 5. The board in black, to take the owner hats from it.
    std::unique_ptr<uint8_t[]> BlackPal = alloker<uint8_t>(768);
    if (!BlackPal) {
        std::fclose(font);
        feil("Not enough mem.");
    }
    forside(Bilde1.get(), Bilde2.get(), BlackPal.get());
    tahatter();
    // 6. The font, plotted on the black screen as it is read. Bytes missing from a short file
    // are background, so a glyph that is not there draws nothing.
    Caps = alloker<uint8_t>(1624);
    if (!Caps) {
        std::fclose(font);
        feil("Not enough mem.");
    }
    for (int i = 0; i < 800; ++i)
        if (std::fgetc(font) == EOF) break;
    for (int y = 0; y < 232; ++y)
        for (int x = 0; x < 7; ++x) {
            const int c = std::fgetc(font);
            const uint8_t Byte = c == EOF ? 0xFF : static_cast<uint8_t>(c);
            putpixel(static_cast<unsigned>(x), static_cast<unsigned>(y), Byte);
            Caps[y * 7 + x] = Byte;
        }
    std::fclose(font);
    BlackPal.reset();
    // 7. The play screen.
    textmode(64);
    textattr(46);
    clrscr();
}

// The turn cycle, entered at the player's menu when the game goes on there.
[[noreturn]] void turer(Start hvor) {
    if (hvor == Start::meny) {
        // As after an action: the price list, the square shown without charging again.
        Allerede = 1;
        aksjekurser(0);
        behandle_rute();
        meny();
    }
    for (;;)
        runde();
}

} // namespace

void spill(std::FILE* font, Start hvor) {
    if (hvor == Start::ny)
        aapning(font);
    else
        avledede_deler(font);
    turer(hvor);
}

void spill_videre(Start hvor) {
    spilleskjerm();
    turer(hvor);
}

void aapning(std::FILE* font) {
    // 2. Limits and names, until at least two players.
    while (AntSpillere < 2) {
        textattr(46);
        clrscr();
        if (inngang_krok) inngang_krok();
        innspillere();
    }
    // 3. Who starts is drawn by lot.
    SpillereMed = AntSpillere;
    StartSpiller = static_cast<int16_t>(random(AntSpillere));
    // 4.
    textattr(46);
    print(5, 18, Spillere[StartSpiller].Navn);
    print(" starts.");
    delay(1000);
    avledede_deler(font);
    // 8.
    static const char* const AksjeNavn[10] = {"Blue",  "Pink",   "Green", "Grey",  "Red",
                                              "White", "Yellow", "Brown", "Ships", "Airline"};
    for (int T = 0; T < 10; ++T)
        Aksjer[T].settnavn(AksjeNavn[T]);
    // 9. The start player's first interest.
    SpillerNr = StartSpiller;
    renter(SpillerNr);
    // 10. He keeps the turn on the first pass.
    NySpiller = 0;
    for (int16_t& K : Konk)
        K = 0;
}

std::vector<std::function<void()>> runde_kroker;
std::vector<std::function<void()>> meny_kroker;
std::function<void()> spilleskjerm_krok;
std::function<std::optional<Start>()> foer_hjelp_krok;
std::function<Start()> etter_hjelp_krok;
std::function<void()> inngang_krok;
std::function<void()> slutt_krok;
std::vector<std::function<void(const Hendelse&)>> hendelse_kroker;
std::function<void(int)> fri_tast_krok;

Kroker legg_bort_kroker() {
    Kroker K;
    K.Runde = std::exchange(runde_kroker, {});
    K.Meny = std::exchange(meny_kroker, {});
    K.Spilleskjerm = std::exchange(spilleskjerm_krok, nullptr);
    K.FoerHjelp = std::exchange(foer_hjelp_krok, nullptr);
    K.EtterHjelp = std::exchange(etter_hjelp_krok, nullptr);
    K.Inngang = std::exchange(inngang_krok, nullptr);
    K.Slutt = std::exchange(slutt_krok, nullptr);
    K.Hendelser = std::exchange(hendelse_kroker, {});
    K.FriTast = std::exchange(fri_tast_krok, nullptr);
    return K;
}

void legg_tilbake_kroker(Kroker K) {
    runde_kroker = std::move(K.Runde);
    meny_kroker = std::move(K.Meny);
    spilleskjerm_krok = std::move(K.Spilleskjerm);
    foer_hjelp_krok = std::move(K.FoerHjelp);
    etter_hjelp_krok = std::move(K.EtterHjelp);
    inngang_krok = std::move(K.Inngang);
    slutt_krok = std::move(K.Slutt);
    hendelse_kroker = std::move(K.Hendelser);
    fri_tast_krok = std::move(K.FriTast);
}

void runde() {
    for (const auto& krok : runde_kroker)
        krok();
    // 1. Result history; after 159 passes the oldest result drops out.
    for (int p = 0; p < AntSpillere; ++p)
        Resultater[p][RundeNr] = Spillere[p].Resultat;
    if (RundeNr < 159) {
        ++RundeNr;
    } else {
        for (int p = 0; p < AntSpillere; ++p)
            for (int k = 1; k <= 159; ++k)
                Resultater[p][k - 1] = Resultater[p][k];
    }
    // 2. Throw-out of the player who has just played.
    if (Spillere[SpillerNr].Resultat < NGrense) kast_ut(SpillerNr);
    // 3. A winner.
    if (Spillere[SpillerNr].Resultat > OGrense) vinner(SpillerNr);
    if (SpillereMed == 1)
        for (int p = 0; p < AntSpillere; ++p)
            if (Konk[p] == 0) vinner(p);
    // 4. The next player, who pays interest; after a double the same one throws again.
    if (NySpiller == 1) {
        do {
            SpillerNr = static_cast<int16_t>((SpillerNr + 1) % AntSpillere);
        } while (Konk[SpillerNr] != 0);
        renter(SpillerNr);
    }
    // 5.
    NySpiller = 1;
    // 6. Board, dice and walk.
    forside(Bilde1.get(), Bilde2.get(), Pal.get());
    viseiendom();
    flytt(SpillerNr);
    delay(1000);
    terning(SpillerNr, T1, T2);
    if (T1 == T2) NySpiller = 0;
    flytt(SpillerNr);
    meld({Hendelsesslag::kast, SpillerNr, -1, Spillere[SpillerNr].NPos, T1, T2});
    delay(1000);
    // 7. The play screen with the prices moved one step.
    spilleskjerm();
    aksjekurser(1);
    if (spilleskjerm_krok) spilleskjerm_krok();
    // 8.-10. The square, then the menu.
    GateNr = Spillere[SpillerNr].NPos;
    Allerede = 0;
    behandle_rute();
    meny();
}

void slutt_vinner() {
    if (slutt_krok) slutt_krok();
    textmode(3);
    exit_program(0);
}

void slutt_avslutt() {
    if (slutt_krok) slutt_krok();
    textmode(3);
    textmode(64);
    dos::printf("Halvard Skjelbre\n");
    while (kbhit())
        getch();
    exit_program(0);
}

void nullstill_spill() {
    AntSpillere = 0;
    RundeNr = 0;
    std::memset(Konk, 0, sizeof Konk);
    OGrense = NGrense = 0;
    std::memset(Hatter, 0, sizeof Hatter);
    SpillerNr = NySpiller = 0;
    std::memset(NrType, 0, sizeof NrType);
    for (aksjer& a : Aksjer)
        a = aksjer();
    std::memset(Resultater, 0, sizeof Resultater);
    sett_rundetilstand(Rundetilstand{});
    for (navn& n : GateNavn)
        std::memset(n.Navn, 0, 20);
    for (navn& n : Navn)
        std::memset(n.Navn, 0, 20);
    Forslag = Avtale{};
}

Rundetilstand rundetilstand() {
    Rundetilstand R;
    R.SpillereMed = SpillereMed;
    R.StartSpiller = StartSpiller;
    R.T1 = T1;
    R.T2 = T2;
    R.GateNr = GateNr;
    R.Allerede = Allerede;
    R.Valg = Valg;
    R.UnderValg = UnderValg;
    std::memcpy(R.SpillerSlag, SpillerSlag, sizeof SpillerSlag);
    return R;
}

void sett_rundetilstand(const Rundetilstand& R) {
    SpillereMed = R.SpillereMed;
    StartSpiller = R.StartSpiller;
    T1 = R.T1;
    T2 = R.T2;
    GateNr = R.GateNr;
    Allerede = R.Allerede;
    Valg = R.Valg;
    UnderValg = R.UnderValg;
    std::memcpy(SpillerSlag, R.SpillerSlag, sizeof SpillerSlag);
}

void frigjoer_blokker() {
    Bilde1.reset();
    Bilde2.reset();
    Spillere.reset();
    LykkeKort.reset();
    Pal.reset();
    Caps.reset();
    GateInfo.reset();
}
