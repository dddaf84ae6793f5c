// The stock type: construction, the straight-line price walk, trading arithmetic and the
// stock's row in the price list.
#include "aksjer.h"

#include <cstring>

#include "funks3.h"
#include "pc/dos.h"

namespace {

// Dollars out of a price: the exact product, truncated towards zero.
int32_t dollar(int Antall, float Pris) {
    return static_cast<int32_t>(static_cast<double>(Antall) * static_cast<double>(Pris));
}

} // namespace

// Nr is left to the static array's zeroing in the original; set here so that a record
// made anywhere else starts the same way.
aksjer::aksjer()
    : KPris(100.0f), SPris(90.0f), MPris(100.0f), Hoy(100.0f), Lav(100.0f), Teller(0),
      DP(0.0f), Navn{' ', '\0'}, Volum(1000), Nr(0) {}

// Prices are worked out in double and rounded to float only when stored.
void aksjer::init() {
    Teller = static_cast<int16_t>(10 + dos::random(20));
    MPris = static_cast<float>(1 + dos::random(2000) / 10.0);
    DP = static_cast<float>((static_cast<double>(MPris) - KPris) / Teller);
}

void aksjer::oppdater() {
    KPris = static_cast<float>(static_cast<double>(KPris) + DP);
    SPris = static_cast<float>(static_cast<double>(KPris) - KPris / 10.0);
    if (KPris > Hoy) Hoy = KPris;
    if (KPris < Lav) Lav = KPris;
    Teller = static_cast<int16_t>(Teller - 1);
    if (Teller == 0) init();
}

int32_t aksjer::kjoep(int KAntall) {
    if (Volum < KAntall) return -1;
    Volum = static_cast<int16_t>(Volum - KAntall);
    return dollar(KAntall, KPris);
}

int32_t aksjer::salg(int SAntall) {
    Volum = static_cast<int16_t>(Volum + SAntall);
    return dollar(SAntall, SPris);
}

int32_t aksjer::pris(int KAntall) {
    return dollar(KAntall, KPris);
}

int32_t aksjer::avanse(int SAntall) {
    return dollar(SAntall, SPris);
}

int aksjer::volum() {
    return Volum;
}

void aksjer::frigjoer(int FAntall) {
    Volum = static_cast<int16_t>(Volum + FAntall);
}

void aksjer::volumendr(int Endring) {
    Volum = static_cast<int16_t>(Volum + Endring);
}

// The price field starts at column 6, so only four letters of the name stay visible.
void aksjer::skrivinfo() {
    const int y = Nr + 4;
    print(2, y, Navn);
    print(6, y, static_cast<int32_t>(KPris));
    print(12, y, static_cast<int32_t>(SPris));
    print(19, y, static_cast<int32_t>(Hoy));
    print(25, y, static_cast<int32_t>(Lav));
    print(31, y, static_cast<int32_t>(Volum));
}

void aksjer::settnr(int InnNr) {
    Nr = static_cast<int16_t>(InnNr);
}

void aksjer::settnavn(const char* NyttNavn) {
    std::strncpy(Navn, NyttNavn, sizeof Navn - 1);
    Navn[sizeof Navn - 1] = '\0';
}

void aksjer::finnavn(char* UtNavn) {
    std::strcpy(UtNavn, Navn);
}

float aksjer::finnpris() {
    return SPris;
}
