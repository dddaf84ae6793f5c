// The box rows of the square and chance cards and their palette write.
#include "kortramme.h"

#include <algorithm>
#include <cstring>

#include "brakvik.h"
#include "funks3.h"
#include "pc/dos.h"

using namespace dos;

namespace {

// Single-line box characters of the DOS code page.
constexpr char OV = '\xDA';       // top left
constexpr char OH = '\xBF';       // top right
constexpr char NV = '\xC0';       // bottom left
constexpr char NH = '\xD9';       // bottom right
constexpr char VD = '\xC3';       // left tee
constexpr char HD = '\xB4';       // right tee
constexpr char Vannrett = '\xC4'; // horizontal line
constexpr char Loddrett = '\xB3'; // vertical line

// Writes Venstre, 28 characters of Midt (or of Fyll where Midt is null) and Hoyre at (40, y).
void rad(int y, char Venstre, const char* Midt, char Fyll, char Hoyre) {
    char Linje[31];
    Linje[0] = Venstre;
    if (Midt != nullptr) {
        std::memcpy(Linje + 1, Midt, 28);
    } else {
        std::memset(Linje + 1, Fyll, 28);
    }
    Linje[29] = Hoyre;
    Linje[30] = '\0';
    print(40, y, Linje);
}

} // namespace

void settdac(int Nr, uint8_t R, uint8_t G, uint8_t B) {
    if (drawless()) return;
    outp(0x3C8, Nr);
    outp(0x3C9, R);
    outp(0x3C9, G);
    outp(0x3C9, B);
}

void topprad(int y) { rad(y, OV, nullptr, Vannrett, OH); }
void delerad(int y) { rad(y, VD, nullptr, Vannrett, HD); }
void bunnrad(int y) { rad(y, NV, nullptr, Vannrett, NH); }
void tomrad(int y) { rad(y, Loddrett, nullptr, ' ', Loddrett); }

void innrad(int y, const char* Tekst) {
    // A shorter text is padded with blanks, a longer one cut, so the frame always closes.
    char Midt[28];
    std::memset(Midt, ' ', sizeof Midt);
    std::memcpy(Midt, Tekst, std::min<std::size_t>(std::strlen(Tekst), sizeof Midt));
    rad(y, Loddrett, Midt, ' ', Loddrett);
}

void korttopp(int nr, uint8_t R, uint8_t G, uint8_t B) {
    textattr(0x70);
    settdac(7, 63, 63, 63);
    topprad(2);
    tomrad(3);
    textattr(0x40);
    settdac(4, R, G, B);
    print(41, 3, "                            ");
    print(41, 3, GateNavn[nr].Navn);
}
