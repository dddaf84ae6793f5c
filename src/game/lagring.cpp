// Saving and loading "brakvik.sav": encoding, decoding and checking the game state.
#include "lagring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "brakvik.h"
#include "files/bytes.h"
#include "pc/dos.h"

namespace {

constexpr const char* Filnavn = "brakvik.sav";

// Where each of the twelve blocks ends, from the start of the file.
constexpr std::size_t BlokkSlutt[12] = {2,    506,  2597, 2637, 3137,  3141,
                                        3145, 3147, 3149, 3161, 10841, 10843};
constexpr std::size_t FilStoerrelse = BlokkSlutt[11];
static_assert(FilStoerrelse == saved_game_size);

// The name table's block holds what were memory addresses: never read, written as zeros.
constexpr std::size_t NavnBlokk = 40;

// Bounds of a loaded value. Beyond the flags of the file's own fields: the whose-turn
// index, the history slot, the stock's row and step count, and price magnitudes that keep
// every price times 1000 shares, over a whole price walk, inside 32-bit dollars.
constexpr int MaksAksjer = 1000;
constexpr double MaksPris = 50000.0;

void skriv(files::ByteWriter& s, const spiller& p) {
    s.bytes(p.Navn, sizeof p.Navn);
    s.i32(p.Cash);
    s.bytes(p.Gater, sizeof p.Gater);
    for (uint8_t v : {p.HattNr, p.NPos, p.GPos, p.SistTerning, p.F, p.FI, p.R, p.G, p.B, p.EL})
        s.u8(v);
    for (int16_t a : p.Aksjer)
        s.i16(a);
    s.i32(p.Laan);
    s.i32(p.Resultat);
}

void les(files::ByteReader& l, spiller& p) {
    l.bytes(p.Navn, sizeof p.Navn);
    p.Cash = l.i32();
    l.bytes(p.Gater, sizeof p.Gater);
    for (uint8_t* v :
         {&p.HattNr, &p.NPos, &p.GPos, &p.SistTerning, &p.F, &p.FI, &p.R, &p.G, &p.B, &p.EL})
        *v = l.u8();
    for (int16_t& a : p.Aksjer)
        a = l.i16();
    p.Laan = l.i32();
    p.Resultat = l.i32();
}

void skriv(files::ByteWriter& s, const gate& g) {
    for (int32_t v : {g.Leie, g.Leie1, g.Leie2, g.Leie3, g.Leie4, g.Leie5, g.Hutell, g.Pans})
        s.i32(v);
    for (uint8_t v : {g.R, g.G, g.B})
        s.u8(v);
    for (int16_t v : {g.Spiller, g.Serie, g.Hus, g.Hotell})
        s.i16(v);
    s.i32(g.Inn);
    s.i32(g.Ut);
}

void les(files::ByteReader& l, gate& g) {
    for (int32_t* v :
         {&g.Leie, &g.Leie1, &g.Leie2, &g.Leie3, &g.Leie4, &g.Leie5, &g.Hutell, &g.Pans})
        *v = l.i32();
    for (uint8_t* v : {&g.R, &g.G, &g.B})
        *v = l.u8();
    for (int16_t* v : {&g.Spiller, &g.Serie, &g.Hus, &g.Hotell})
        *v = l.i16();
    g.Inn = l.i32();
    g.Ut = l.i32();
}

void skriv(files::ByteWriter& s, const aksjer& a) {
    for (float v : {a.KPris, a.SPris, a.MPris, a.Hoy, a.Lav})
        s.f32(v);
    s.i16(a.Teller);
    s.f32(a.DP);
    s.bytes(a.Navn, sizeof a.Navn);
    s.i16(a.Volum);
    s.i16(a.Nr);
}

void les(files::ByteReader& l, aksjer& a) {
    for (float* v : {&a.KPris, &a.SPris, &a.MPris, &a.Hoy, &a.Lav})
        *v = l.f32();
    a.Teller = l.i16();
    a.DP = l.f32();
    l.bytes(a.Navn, sizeof a.Navn);
    a.Volum = l.i16();
    a.Nr = l.i16();
}

bool mellom(long v, long lav, long hoy) {
    return v >= lav && v <= hoy;
}

bool terminert(const char* tekst, std::size_t n) {
    return std::memchr(tekst, '\0', n) != nullptr;
}

bool gyldig(const spiller& p) {
    if (!terminert(p.Navn, sizeof p.Navn)) return false;
    if (!mellom(p.NPos, 0, 40) || !mellom(p.GPos, 0, 40) || !mellom(p.HattNr, 0, 5)) return false;
    return std::all_of(std::begin(p.Aksjer), std::end(p.Aksjer),
                       [](int16_t a) { return mellom(a, 0, MaksAksjer); });
}

bool gyldig(const gate& g) {
    return mellom(g.Spiller, -1, 5) && mellom(g.Hus, 0, 4) && mellom(g.Hotell, 0, 1);
}

bool gyldig_pris(float v) {
    return std::isfinite(v) && std::fabs(v) <= MaksPris;
}

bool gyldig(const aksjer& a) {
    for (float v : {a.KPris, a.SPris, a.MPris, a.Hoy, a.Lav, a.DP})
        if (!gyldig_pris(v)) return false;
    return terminert(a.Navn, sizeof a.Navn) && mellom(a.Volum, 0, MaksAksjer) &&
           mellom(a.Teller, 0, 29) && mellom(a.Nr, 0, 9);
}

// Decodes blocks 1 to `blokker` into `inn`; false when a value is out of range or the bytes
// end first.
bool dekod(std::span<const uint8_t> bytes, int blokker, LagretSpill& inn) {
    files::ByteReader l(bytes);
    for (int b = 1; b <= blokker; ++b) {
        switch (b) {
        case 1:
            inn.AntSpillere = l.i16();
            if (!mellom(inn.AntSpillere, 0, 6)) return false;
            break;
        case 2:
            for (spiller& p : inn.Spillere) {
                les(l, p);
                if (!gyldig(p)) return false;
            }
            break;
        case 3:
            for (gate& g : inn.GateInfo) {
                les(l, g);
                if (!gyldig(g)) return false;
            }
            break;
        case 4:
            l.skip(NavnBlokk);
            break;
        case 5:
            for (aksjer& a : inn.Aksjer) {
                les(l, a);
                if (!gyldig(a)) return false;
            }
            break;
        case 6:
            inn.OGrense = l.i32();
            break;
        case 7:
            inn.NGrense = l.i32();
            break;
        case 8:
            inn.SpillerNr = l.i16();
            if (!mellom(inn.SpillerNr, 0, 5)) return false;
            break;
        case 9:
            inn.NySpiller = l.i16();
            break;
        case 10:
            for (int16_t& k : inn.Konk)
                k = l.i16();
            break;
        case 11:
            for (auto& rad : inn.Resultater)
                l.i32s(rad);
            break;
        case 12:
            inn.RundeNr = l.i16();
            if (!mellom(inn.RundeNr, 0, 159)) return false;
            break;
        }
    }
    return l.ok();
}

void ta_i_bruk(const LagretSpill& inn, int blokker) {
    for (int b = 1; b <= blokker; ++b) {
        switch (b) {
        case 1:
            AntSpillere = inn.AntSpillere;
            break;
        case 2:
            std::copy(std::begin(inn.Spillere), std::end(inn.Spillere), Spillere.get());
            break;
        case 3:
            std::copy(std::begin(inn.GateInfo), std::end(inn.GateInfo), GateInfo.get());
            break;
        case 4:
            break;
        case 5:
            std::copy(std::begin(inn.Aksjer), std::end(inn.Aksjer), Aksjer);
            break;
        case 6:
            OGrense = inn.OGrense;
            break;
        case 7:
            NGrense = inn.NGrense;
            break;
        case 8:
            SpillerNr = inn.SpillerNr;
            break;
        case 9:
            NySpiller = inn.NySpiller;
            break;
        case 10:
            std::copy(std::begin(inn.Konk), std::end(inn.Konk), Konk);
            break;
        case 11:
            std::memcpy(Resultater, inn.Resultater, sizeof Resultater);
            break;
        case 12:
            RundeNr = inn.RundeNr;
            break;
        }
    }
}

} // namespace

std::vector<uint8_t> saved_game_bytes(int blocks) {
    std::vector<uint8_t> ut;
    ut.reserve(FilStoerrelse);
    files::ByteWriter s(ut);
    for (int b = 1; b <= std::min(blocks, 12); ++b) {
        switch (b) {
        case 1:
            s.i16(AntSpillere);
            break;
        case 2:
            for (int p = 0; p < 6; ++p)
                skriv(s, Spillere[p]);
            break;
        case 3:
            for (int g = 0; g <= 40; ++g)
                skriv(s, GateInfo[g]);
            break;
        case 4:
            s.zeros(NavnBlokk);
            break;
        case 5:
            for (const aksjer& a : Aksjer)
                skriv(s, a);
            break;
        case 6:
            s.i32(OGrense);
            break;
        case 7:
            s.i32(NGrense);
            break;
        case 8:
            s.i16(SpillerNr);
            break;
        case 9:
            s.i16(NySpiller);
            break;
        case 10:
            for (int16_t k : Konk)
                s.i16(k);
            break;
        case 11:
            for (const auto& rad : Resultater)
                s.i32s(rad);
            break;
        case 12:
            s.i16(RundeNr);
            break;
        }
    }
    return ut;
}

bool load_saved_game(std::span<const uint8_t> bytes) {
    if (!Spillere || !GateInfo) return false;
    // Bytes after the last block are never read.
    const std::size_t n = std::min(bytes.size(), FilStoerrelse);
    const int blokker = static_cast<int>(
        std::upper_bound(std::begin(BlokkSlutt), std::end(BlokkSlutt), n) - std::begin(BlokkSlutt));
    const std::size_t hele = blokker == 0 ? 0 : BlokkSlutt[blokker - 1];
    if (n != hele) return false; // the file ends inside a block

    // Staged, so that a refused file leaves the game untouched; off the heap (the history
    // alone is 7.5 KiB); only the blocks read are copied.
    auto inn = std::make_unique<LagretSpill>();
    if (!dekod(bytes.first(n), blokker, *inn)) return false;
    ta_i_bruk(*inn, blokker);
    return true;
}

bool check_saved_game(std::span<const uint8_t> bytes, LagretSpill& spill,
                      SavedGameSummary& summary) {
    if (bytes.size() != FilStoerrelse || !dekod(bytes, 12, spill)) return false;
    summary.players = spill.AntSpillere;
    summary.turn = spill.SpillerNr;
    summary.new_turn = spill.NySpiller;
    for (int p = 0; p < 6; ++p) {
        summary.out[p] = spill.Konk[p];
        summary.square[p] = spill.Spillere[p].NPos;
        std::memcpy(summary.names[p], spill.Spillere[p].Navn, sizeof summary.names[p]);
    }
    return true;
}

void lagrespill() {
    const std::vector<uint8_t> ut = saved_game_bytes(3);
    std::FILE* fil = dos::fopen(Filnavn, "wb");
    if (!fil) return;
    std::fwrite(ut.data(), 1, ut.size(), fil);
    std::fclose(fil);
}

bool loadespill() {
    std::FILE* fil = dos::fopen(Filnavn, "rb");
    if (!fil) return false;
    std::vector<uint8_t> inn(FilStoerrelse);
    const std::size_t n = std::fread(inn.data(), 1, inn.size(), fil);
    std::fclose(fil);
    inn.resize(n);
    return load_saved_game(inn);
}
