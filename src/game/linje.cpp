// The integer line walker of the result graph.
#include "linje.h"

#include <cstdint>
#include <utility>

#include "pc/dos.h"

void putline(unsigned x0, unsigned y0, unsigned x1, unsigned y1, unsigned char c) {
    if (dos::drawless()) return;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const unsigned deltax = x0 > x1 ? x0 - x1 : x1 - x0;
    const unsigned deltay = y1 - y0;
    const int retning = x1 < x0 ? -1 : 1;

    // The long axis moves every pixel; the short axis moves when the fraction carries.
    unsigned reps;
    unsigned plussbroek;
    int plusslang;
    int plusskort;
    if (deltay > deltax) {
        reps = deltay;
        plussbroek = ((deltax + 1) * 255) / (deltay + 1);
        plusslang = 320;
        plusskort = retning;
    } else {
        reps = deltax;
        plussbroek = ((deltay + 1) * 255) / (deltax + 1);
        plusslang = retning;
        plusskort = 320;
    }
    if (reps == 0) return;

    // A 16-bit offset into the A000h segment, as the original's register held it.
    uint16_t adr = static_cast<uint16_t>(y0 * 320 + x0);
    uint8_t broek = 0;
    for (unsigned i = 0; i <= reps; ++i) {
        const unsigned sum = broek + plussbroek;
        broek = static_cast<uint8_t>(sum);
        if (sum > 255) adr = static_cast<uint16_t>(adr + plusskort);
        dos::pokeb(0xA000, adr, c);
        adr = static_cast<uint16_t>(adr + plusslang);
    }
}
