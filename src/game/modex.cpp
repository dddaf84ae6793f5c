// The unchained 320x240 screen, made from mode 13h by register writes: chain-4 off, 480 lines
// with every row shown twice; pixel (x, y) lives in plane x mod 4 at offset y * 80 + x / 4.
#include "modex.h"

#include <cstring>
#include <vector>

#include "pc/dos.h"

using namespace dos;

namespace {

constexpr unsigned Sekvenser = 0x3C4;
constexpr unsigned GrafikkKontroller = 0x3CE;
constexpr unsigned CrtIndeks = 0x3D4;
constexpr unsigned CrtData = 0x3D5;
constexpr unsigned MiscUt = 0x3C2;
constexpr unsigned VideoSeg = 0xA000;

// A register as one word on its index port: index low, value high.
void settreg(unsigned Port, unsigned Indeks, unsigned Verdi) {
    outpw(Port, (Verdi << 8) | Indeks);
}

void settmapmaske(unsigned Maske) {
    settreg(Sekvenser, 0x02, Maske);
}

unsigned adresse(unsigned x, unsigned y) {
    return (y * 80 + x / 4) & 0xFFFF;
}

} // namespace

void modex(int not13) {
    if (not13 == 0) bios_setmode(0x13);
    settreg(Sekvenser, 0x04, 0x06); // chain-4 and odd/even off
    settreg(Sekvenser, 0x00, 0x01); // synchronous reset while the clock changes
    outp(MiscUt, 0xE3);             // 25 MHz dot clock, sync polarities of 480 lines
    settreg(Sekvenser, 0x00, 0x03);

    // Registers 0-7 are write-protected until bit 7 of 11h is cleared.
    outp(CrtIndeks, 0x11);
    outp(CrtData, inp(CrtData) & 0x7F);

    static constexpr uint8_t Crt[][2] = {
        {0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC},
        {0x12, 0xDF}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3},
    };
    for (const auto& r : Crt)
        settreg(CrtIndeks, r[0], r[1]);

    settmapmaske(0x0F);
    fmemset(VideoSeg, 0, 0, 65532);
}

void putpixel(unsigned x, unsigned y, uint8_t color) {
    if (x > 319 || drawless()) return;
    settmapmaske(1u << (x & 3));
    pokeb(VideoSeg, adresse(x, y), color);
}

uint8_t getpixel(unsigned x, unsigned y) {
    if (x > 319) return 0;
    settreg(GrafikkKontroller, 0x04, x & 3); // read map select
    return peekb(VideoSeg, adresse(x, y));
}

namespace {

// Pixels 4k..4k+3 of the picture go to byte k of planes 0..3. In blocks of a fixed size and
// with no overlap between source and planes, so the compiler can do it in vector registers.
constexpr unsigned Blokk = 64;
void fordel_blokk(const uint8_t* __restrict Fra, uint8_t* __restrict P0, uint8_t* __restrict P1,
                  uint8_t* __restrict P2, uint8_t* __restrict P3) {
    for (unsigned k = 0; k < Blokk; ++k) {
        P0[k] = Fra[4 * k];
        P1[k] = Fra[4 * k + 1];
        P2[k] = Fra[4 * k + 2];
        P3[k] = Fra[4 * k + 3];
    }
}

} // namespace

namespace {

// A picture as it was split last, and its four planes (Size / 4 bytes each, one after another).
struct Delt {
    std::vector<uint8_t> Kilde;
    std::vector<uint8_t> Plan;
};

// The planes of `Buff`: the board is drawn again after every throw from the same two
// pictures, so the last two split are kept and a picture equal to one of them is not split
// again.
const uint8_t* planene(const uint8_t* Buff, unsigned Size) {
    static Delt Husk[2];
    static unsigned Eldst = 0;
    for (const Delt& h : Husk)
        if (h.Kilde.size() == Size && std::memcmp(h.Kilde.data(), Buff, Size) == 0)
            return h.Plan.data();
    Delt& d = Husk[Eldst];
    Eldst ^= 1;
    d.Kilde.assign(Buff, Buff + Size);
    const unsigned n = Size / 4;
    d.Plan.resize(4 * static_cast<std::size_t>(n));
    uint8_t* P[4] = {d.Plan.data(), d.Plan.data() + n, d.Plan.data() + 2 * n,
                     d.Plan.data() + 3 * n};
    unsigned k = 0;
    for (; k + Blokk <= n; k += Blokk)
        fordel_blokk(Buff + 4 * k, P[0] + k, P[1] + k, P[2] + k, P[3] + k);
    for (; k < n; ++k)
        for (unsigned p = 0; p < 4; ++p)
            P[p][k] = Buff[4 * k + p];
    return d.Plan.data();
}

} // namespace

void flushsbuff(const uint8_t* Buff, unsigned Size, unsigned StartSeg) {
    if (drawless()) return;
    // Plane by plane, so the map mask changes four times and not once per pixel; each plane's
    // bytes are stored as one string (up to 16 KiB), as the copy loop did.
    const uint8_t* Plan = planene(Buff, Size);
    const unsigned Per = Size / 4;
    constexpr unsigned Bit = 0x4000;
    for (unsigned k0 = 0; k0 < Per; k0 += Bit) {
        const unsigned n = Per - k0 < Bit ? Per - k0 : Bit;
        for (unsigned p = 0; p < 4; ++p) {
            settmapmaske(1u << p);
            fmemcpy(StartSeg, k0, Plan + static_cast<std::size_t>(p) * Per + k0, n);
        }
    }
}
