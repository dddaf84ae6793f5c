// Bitmap font text, the mode wrappers and the house and hotel dots.
#include "funks4.h"

#include <cmath>
#include <string_view>

#include "brakvik.h"
#include "modex.h"
#include "pc/dos.h"

namespace {

constexpr int Bredde = 7;
constexpr int Hoeyde = 8;

// The glyph of a character: A-Z and the three codes after Z as the font file holds them
// (Æ Ø Å), lower case as capitals. The accented letters of code page 865 draw as their base
// capital, read the Norwegian way where there is one (ä as Æ, ö as Ø), so that a name keeps
// all its letters. -1: nothing to draw, though the character keeps its width.
int glyf(char Letter) {
    // Codes 80h to A5h: the capital each one draws as ([ \ ] are the font's Æ Ø Å); '-' draws
    // nothing (£ ₧ ƒ). In order: Ç ü é â ä à å ç ê ë è ï î ì Ä Å, É æ Æ ô ö ò û ù ÿ Ö Ü ø £ Ø ₧
    // ƒ, á í ó ú ñ Ñ.
    constexpr std::string_view Grunnbokstav = "CUEA[A]CEEEIII[]"
                                              "E[[O\\OUUY\\U\\-\\--"
                                              "AIOUNN";
    int Kode = static_cast<unsigned char>(Letter);
    if (Kode >= 0x80 && Kode < 0x80 + static_cast<int>(Grunnbokstav.size()))
        Kode = Grunnbokstav[static_cast<size_t>(Kode - 0x80)];
    if (Kode >= 97 && Kode <= 122) Kode -= 32;
    if (Kode >= 65 && Kode <= 93) return Kode - 65;
    return -1;
}

template <typename Punkt> void bokstav(int x, int y, char Letter, Punkt punkt) {
    if (dos::drawless()) return;
    const int k = glyf(Letter);
    // The board is first built before the font is loaded: its names are then drawn by no one.
    if (k < 0 || !Caps) return;
    const uint8_t* Glyf = Caps.get() + 56 * k;
    for (int Y = 0; Y < Hoeyde; ++Y)
        for (int X = 0; X < Bredde; ++X)
            if (Glyf[Bredde * Y + X] == 0) punkt(x + X, y + Y);
}

template <typename Tegn> void skriv(int x, int y, const char* tekst, Tegn tegn) {
    for (int L = 0; tekst[L] != '\0'; ++L)
        tegn(x + Bredde * L, y, tekst[L]);
}

// The pixel of a dot at angle a on the ring of the house dots.
void bygning(double a, uint8_t Farge) {
    const int x = 119 - static_cast<int>(96 * std::sin(a));
    const int y = 119 + static_cast<int>(96 * std::cos(a));
    putpixel(static_cast<unsigned>(x), static_cast<unsigned>(y), Farge);
}

} // namespace

void text() {
    dos::bios_setmode(3);
}
void textmode() {
    dos::bios_setmode(3);
}
void vgamode() {
    modex(0);
}

void pbokstav(int x, int y, char Letter) {
    bokstav(x, y, Letter, [](int px, int py) {
        putpixel(static_cast<unsigned>(px), static_cast<unsigned>(py), 0);
    });
}

void pbokstav13(int x, int y, char Letter) {
    bokstav(x, y, Letter, [](int px, int py) {
        putpixel13(static_cast<unsigned>(px), static_cast<unsigned>(py), 0);
    });
}

void gprint(int x, int y, const char* tekst) {
    skriv(x, y, tekst, pbokstav);
}
void gprint13(int x, int y, const char* tekst) {
    skriv(x, y, tekst, pbokstav13);
}

void gprint_farge(int x, int y, const char* tekst, uint8_t Farge) {
    skriv(x, y, tekst, [Farge](int bx, int by, char Letter) {
        bokstav(bx, by, Letter, [Farge](int px, int py) {
            putpixel(static_cast<unsigned>(px), static_cast<unsigned>(py), Farge);
        });
    });
}
void gprint13_farge(int x, int y, const char* tekst, uint8_t Farge) {
    skriv(x, y, tekst, [Farge](int bx, int by, char Letter) {
        bokstav(bx, by, Letter, [Farge](int px, int py) {
            putpixel13(static_cast<unsigned>(px), static_cast<unsigned>(py), Farge);
        });
    });
}

void putpixel13(unsigned x, unsigned y, uint8_t color) {
    if (dos::drawless()) return;
    dos::pokeb(0xA000, (y * 320 + x) & 0xFFFF, color);
}

void puttbygg() {
    if (dos::drawless()) return;
    // Half a square (0.5 / 6.367): the angle of the middle of a square's sector.
    constexpr double HalvRute = 0.0785299198994817;
    for (int G = 0; G <= 40; ++G) {
        for (int H = 0; H < GateInfo[G].Hus; ++H)
            bygning(((G - 1) + H / 6.0 - 1.0 / 6) / 6.367 + HalvRute, 3);
        if (GateInfo[G].Hotell != 0) bygning(((G - 1) - 1.0 / 6) / 6.367 + HalvRute, 33);
    }
}
