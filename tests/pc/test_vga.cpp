// The VGA card: mode sets, planar and chained memory, DAC ports, CRTC protection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/vga.h"

namespace {

// Enters the unchained 320x240 screen the way the board's set-up does: registers only.
void enter_unchained(pc::Vga& v) {
    v.bios_set_mode(0x13);
    v.outw(0x3C4, 0x0604);
    v.outw(0x3C4, 0x0100);
    v.outb(0x3C2, 0xE3);
    v.outw(0x3C4, 0x0300);
    v.outb(0x3D4, 0x11);
    v.outb(0x3D5, v.inb(0x3D5) & 0x7F);
    const uint16_t crtc[] = {0x0D06, 0x3E07, 0x4109, 0xEA10, 0xAC11,
                             0xDF12, 0x0014, 0xE715, 0x0616, 0xE317};
    for (uint16_t w : crtc)
        v.outw(0x3D4, w);
    v.outw(0x3C4, 0x0F02);
}

void put_unchained(pc::Vga& v, int x, int y, uint8_t c) {
    v.outw(0x3C4, static_cast<uint16_t>(0x0002 | (0x100 << (x & 3))));
    v.write_a000(static_cast<uint32_t>(y * 80 + x / 4), c);
}

uint8_t get_unchained(pc::Vga& v, int x, int y) {
    v.outw(0x3CE, static_cast<uint16_t>(0x0004 | ((x & 3) << 8)));
    return v.read_a000(static_cast<uint32_t>(y * 80 + x / 4));
}

TEST(Vga, ModeSetsGiveTheirScreensAndPalettes) {
    pc::Vga v;
    EXPECT_EQ(v.screen(), pc::Screen::text80x25);
    EXPECT_EQ(v.cell(0, 0).ch, ' ');
    EXPECT_EQ(v.cell(0, 0).attr, 0x07);
    // Text colours: brown is DAC 20, light grey DAC 7.
    EXPECT_EQ(v.dac(20, 0), 42);
    EXPECT_EQ(v.dac(20, 1), 21);
    EXPECT_EQ(v.dac(7, 2), 42);
    v.bios_load_8x8_font();
    EXPECT_EQ(v.screen(), pc::Screen::text80x50);
    EXPECT_EQ(v.text_rows(), 50);
    v.bios_set_mode(0x13);
    EXPECT_EQ(v.screen(), pc::Screen::mode13h);
    EXPECT_EQ(v.gfx_height(), 200);
    EXPECT_EQ(v.dac(15, 0), 63); // white
    EXPECT_EQ(v.dac(40, 0), 63); // the hue ring's red
    EXPECT_EQ(v.dac(40, 1), 0);
    enter_unchained(v);
    EXPECT_EQ(v.screen(), pc::Screen::unchained320x240);
    EXPECT_EQ(v.gfx_height(), 240);
    v.bios_set_mode(0x03);
    EXPECT_EQ(v.screen(), pc::Screen::text80x25);
}

TEST(Vga, UnchainedPixelReadsBackWhateverTheOtherPlanesHold) {
    pc::Vga v;
    enter_unchained(v);
    // Same byte offset, four planes.
    for (int x = 0; x < 4; ++x)
        put_unchained(v, 100 + x, 7, static_cast<uint8_t>(10 + x));
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(get_unchained(v, 100 + x, 7), 10 + x);
        EXPECT_EQ(v.shown_pixel(100 + x, 7), 10 + x);
    }
    // A write with all four planes enabled fills four pixels at once.
    v.outw(0x3C4, 0x0F02);
    v.write_a000(0, 9);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(v.shown_pixel(x, 0), 9);
    EXPECT_EQ(v.shown_pixel(4, 0), 0);
    // The last row of the 240.
    put_unchained(v, 319, 239, 77);
    EXPECT_EQ(v.shown_pixel(319, 239), 77);
    // A whole row at once reads the same as pixel by pixel.
    for (int y : {0, 7, 239}) {
        uint8_t row[320];
        v.shown_row(y, row);
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(row[x], v.shown_pixel(x, y)) << x << "," << y;
    }
}

TEST(Vga, TheWholePictureAtOnceReadsAsPixelByPixel) {
    // Every plane byte distinct enough that a pixel taken from the wrong plane or offset shows.
    auto fill = [](pc::Vga& v) {
        v.outw(0x3C4, 0x0604);
        for (int p = 0; p < 4; ++p) {
            v.outw(0x3C4, static_cast<uint16_t>(0x0002 | (0x100 << p)));
            for (uint32_t a = 0; a < pc::Vga::plane_size; ++a)
                v.write_a000(a, static_cast<uint8_t>(a * 13 + (a >> 8) + p * 61));
        }
    };
    for (bool chained : {true, false}) {
        // On the grain, off it (chained), and a picture that runs past the planes' end.
        for (uint16_t start : {0, 2, 0x2001, 0xFF00}) {
            SCOPED_TRACE(std::string(chained ? "chained" : "unchained") + " start " +
                         std::to_string(start));
            pc::Vga v;
            v.bios_set_mode(0x13);
            fill(v);
            if (chained) v.outw(0x3C4, 0x0E04);
            v.outw(0x3D4, static_cast<uint16_t>(0x0C | (start & 0xFF00)));
            v.outw(0x3D4, static_cast<uint16_t>(0x0D | (start & 0xFF) << 8));
            std::vector<uint8_t> picture(320u * static_cast<unsigned>(v.gfx_height()));
            v.shown_picture(picture.data());
            for (int y = 0; y < v.gfx_height(); ++y)
                for (int x = 0; x < 320; ++x)
                    ASSERT_EQ(picture[static_cast<std::size_t>(y) * 320 + x], v.shown_pixel(x, y))
                        << x << "," << y;
        }
    }
}

TEST(Vga, StringStoresActLikeByteStoresUnderEveryMapMask) {
    uint8_t src[300];
    for (int i = 0; i < 300; ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
    for (bool chained : {false, true}) {
        for (uint16_t mask : {0x0, 0x1, 0x2, 0x3, 0x4, 0x6, 0x8, 0x5, 0xE, 0xF}) {
            SCOPED_TRACE(std::to_string(mask) + (chained ? " chained" : " unchained"));
            pc::Vga bulk, bytes;
            for (pc::Vga* v : {&bulk, &bytes}) {
                if (chained)
                    v->bios_set_mode(0x13);
                else
                    enter_unchained(*v);
                v->outw(0x3C4, static_cast<uint16_t>(0x0002 | (mask << 8)));
                v->write_a000(0xFFF0, 0x55); // a neighbour that must survive
            }
            // Runs that wrap at the end of the 64 KiB window.
            bulk.copy_to_a000(0xFF00, src, 300);
            bulk.fill_a000(0x1000, 0xAB, 100);
            for (uint32_t i = 0; i < 300; ++i) bytes.write_a000(0xFF00 + i, src[i]);
            for (uint32_t i = 0; i < 100; ++i) bytes.write_a000(0x1000 + i, 0xAB);
            for (int y = 0; y < bulk.gfx_height(); ++y)
                for (int x = 0; x < 320; ++x)
                    ASSERT_EQ(bulk.shown_pixel(x, y), bytes.shown_pixel(x, y)) << x << "," << y;
            for (int plane = 0; plane < 4; ++plane) {
                bulk.outw(0x3CE, static_cast<uint16_t>(0x0004 | (plane << 8)));
                bytes.outw(0x3CE, static_cast<uint16_t>(0x0004 | (plane << 8)));
                for (uint32_t off : {0xFF00u, 0xFFF0u, 0x0020u, 0x1010u})
                    ASSERT_EQ(bulk.read_a000(off), bytes.read_a000(off)) << plane << " " << off;
            }
        }
    }
}

// How many bytes of the four planes are zero, read through the read map select of the
// unchained screen (chain-4 goes off).
long zero_plane_bytes(pc::Vga& v) {
    long zeros = 0;
    v.outw(0x3C4, 0x0604);
    for (int plane = 0; plane < 4; ++plane) {
        v.outw(0x3CE, static_cast<uint16_t>(0x0004 | (plane << 8)));
        for (uint32_t off = 0; off < pc::Vga::plane_size; ++off)
            zeros += v.read_a000(off) == 0;
    }
    return zeros;
}
constexpr long all_plane_bytes = 4 * pc::Vga::plane_size;

TEST(Vga, ClearsLeaveEveryPlaneByteZeroWhereverItWasWritten) {
    // A clear only does what was written since the last one: writes at both ends of the
    // window, wrapped runs, chained stores and zero fills under part of the map mask.
    uint8_t src[200];
    for (int i = 0; i < 200; ++i) src[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        const char* what;
        void (*write)(pc::Vga&, const uint8_t*);
    };
    const Case cases[] = {
        {"last byte", [](pc::Vga& v, const uint8_t*) { v.write_a000(0xFFFF, 1); }},
        {"wrapped copy", [](pc::Vga& v, const uint8_t* s) { v.copy_to_a000(0xFFA0, s, 200); }},
        {"wrapped fill", [](pc::Vga& v, const uint8_t*) { v.fill_a000(0xFFF0, 7, 40); }},
        {"chained copy",
         [](pc::Vga& v, const uint8_t* s) {
             v.outw(0x3C4, 0x0E04);
             v.copy_to_a000(0xFF80, s, 200);
         }},
        {"chained fill",
         [](pc::Vga& v, const uint8_t*) {
             v.outw(0x3C4, 0x0E04);
             v.fill_a000(0x4001, 5, 100);
         }},
        {"one plane, then zeros in another",
         [](pc::Vga& v, const uint8_t*) {
             v.outw(0x3C4, 0x0402);
             v.fill_a000(0x8000, 9, 16);
             v.outw(0x3C4, 0x0102);
             v.fill_a000(0x7000, 0, 0x2000); // plane 0 only: plane 2's bytes stay
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool by_mode_set : {true, false}) {
            pc::Vga v;
            enter_unchained(v);
            v.fill_a000(0x100, 3, 10);
            c.write(v, src);
            EXPECT_LT(zero_plane_bytes(v), all_plane_bytes);
            if (by_mode_set) {
                enter_unchained(v);
            } else {
                v.outw(0x3C4, 0x0F02);
                v.fill_a000(0, 0, 0x10000); // the whole window, as modex's own clear
            }
            EXPECT_EQ(zero_plane_bytes(v), all_plane_bytes);
            // And written again after the clear, a byte reads back.
            v.outw(0x3C4, 0x0802);
            v.write_a000(0x1234, 0x5A);
            v.outw(0x3CE, 0x0304);
            EXPECT_EQ(v.read_a000(0x1234), 0x5A);
        }
    }
}

// A mode set's clear waits for the next string stores, which usually cover it: whatever they
// cover, leave out or split, every plane byte reads back as stored or zero.
TEST(Vga, PutOffClearsReadAsZerosAroundTheStringsStoredOverThem) {
    struct Store {
        uint8_t mask;
        uint32_t at, n;
    };
    struct Case {
        const char* what;
        std::vector<Store> stores;
        bool second_clear; // data written and cleared again before the stores
    };
    const Case cases[] = {
        {"all of it", {{0xF, 0x100, 0x300}}, false},
        {"its start, then the rest", {{0x2, 0x100, 0x100}, {0x2, 0x200, 0x200}}, false},
        {"its end", {{0x1, 0x300, 0x200}}, false},
        {"inside", {{0x8, 0x180, 0x80}}, false},
        {"beside it", {{0x4, 0x800, 0x10}}, false},
        {"two planes, part each", {{0x5, 0x80, 0x100}, {0x2, 0x350, 0x100}}, false},
        {"after a second clear", {{0x1, 0x100, 0x40}, {0x1, 0x600, 0x40}}, true},
    };
    std::vector<uint8_t> src(0x400);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 13 + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Vga v;
        enter_unchained(v);
        v.fill_a000(0x100, 0xEE, 0x300);
        enter_unchained(v);
        if (c.second_clear) {
            v.fill_a000(0x500, 0xDD, 0x200);
            enter_unchained(v);
        }
        std::vector<uint8_t> want(4 * 0x1000, 0);
        for (const Store& st : c.stores) {
            v.outw(0x3C4, static_cast<uint16_t>(0x0002 | st.mask << 8));
            v.copy_to_a000(st.at, src.data(), st.n);
            for (int p = 0; p < 4; ++p)
                if (st.mask & (1 << p))
                    std::copy_n(src.begin(), st.n, want.begin() + p * 0x1000 + st.at);
        }
        for (int p = 0; p < 4; ++p) {
            v.outw(0x3CE, static_cast<uint16_t>(0x0004 | (p << 8)));
            for (uint32_t off = 0; off < 0x1000; ++off)
                ASSERT_EQ(v.read_a000(off), want[p * 0x1000 + off]) << p << " " << off;
        }
    }
}

TEST(Vga, ZeroFillsClearOnlyTheEnabledPlanesAndOnlyTheirRange) {
    pc::Vga v;
    enter_unchained(v);
    v.fill_a000(0x2000, 0xEE, 0x100); // all four planes
    v.outw(0x3C4, 0x0502);            // planes 0 and 2
    v.fill_a000(0x2040, 0, 0x40);
    for (int plane = 0; plane < 4; ++plane) {
        SCOPED_TRACE(plane);
        v.outw(0x3CE, static_cast<uint16_t>(0x0004 | (plane << 8)));
        const bool cleared = plane == 0 || plane == 2;
        EXPECT_EQ(v.read_a000(0x203F), 0xEE);
        EXPECT_EQ(v.read_a000(0x2040), cleared ? 0 : 0xEE);
        EXPECT_EQ(v.read_a000(0x207F), cleared ? 0 : 0xEE);
        EXPECT_EQ(v.read_a000(0x2080), 0xEE);
    }
    // A mode set then clears what is left, and the planes are blank again.
    v.bios_set_mode(0x13);
    EXPECT_EQ(zero_plane_bytes(v), all_plane_bytes);
}

TEST(Vga, ChainedAddressesArePlanesAndOffsetsOfTheUnchainedView) {
    // Chained, address a is byte a & ~3 of plane a & 3; unchained reads see the same bytes,
    // and bytes written unchained show through chained.
    pc::Vga v;
    v.bios_set_mode(0x13);
    for (uint32_t a : {0u, 1u, 2u, 3u, 4u, 321u, 0xFFFFu})
        v.write_a000(a, static_cast<uint8_t>(a * 3 + 1));
    v.outw(0x3C4, 0x0604);
    for (uint32_t a : {0u, 1u, 2u, 3u, 4u, 321u, 0xFFFFu}) {
        v.outw(0x3CE, static_cast<uint16_t>(0x0004 | ((a & 3) << 8)));
        EXPECT_EQ(v.read_a000(a & ~3u), static_cast<uint8_t>(a * 3 + 1)) << a;
    }
    v.outw(0x3C4, 0x0402); // plane 2
    v.write_a000(8, 0x77);
    v.outw(0x3C4, 0x0E04); // chained again
    EXPECT_EQ(v.read_a000(10), 0x77);
    EXPECT_EQ(v.read_a000(8), 0);
    EXPECT_EQ(v.shown_pixel(10, 0), 0x77);
}

TEST(Vga, ChainedModeIsOneBytePerPixel) {
    pc::Vga v;
    v.bios_set_mode(0x13);
    v.write_a000(5 * 320 + 7, 42);
    v.write_a000(5 * 320 + 8, 43);
    EXPECT_EQ(v.read_a000(5 * 320 + 7), 42);
    EXPECT_EQ(v.shown_pixel(7, 5), 42);
    EXPECT_EQ(v.shown_pixel(8, 5), 43);
    EXPECT_EQ(v.shown_pixel(319, 199), 0);
}

TEST(Vga, DacPortsWriteTriplesAndAdvance) {
    pc::Vga v;
    v.outb(0x3C8, 254);
    const uint8_t vals[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (uint8_t b : vals)
        v.outb(0x3C9, b);
    EXPECT_EQ(v.dac(254, 0), 1);
    EXPECT_EQ(v.dac(255, 2), 6);
    EXPECT_EQ(v.dac(0, 0), 7); // wraps after 255
    EXPECT_EQ(v.dac(0, 2), 9);
    v.outb(0x3C8, 5);
    v.outb(0x3C9, 0xFF); // only six bits count
    v.outb(0x3C9, 0);
    v.outb(0x3C9, 0);
    EXPECT_EQ(v.dac(5, 0), 63);
    EXPECT_EQ(v.dac_argb(5), 0xFFFF0000u);
    // Each component in its place, its top bits repeated below the six.
    for (uint8_t b : {0x20, 0x11, 0x01})
        v.outb(0x3C9, b);
    EXPECT_EQ(v.dac_argb(6), 0xFF824504u);
    v.set_dac(7, 0x20, 0x11, 0x01);
    EXPECT_EQ(v.dac_argb(7), 0xFF824504u);
    v.outb(0x3C7, 254);
    EXPECT_EQ(v.inb(0x3C9), 1);
    EXPECT_EQ(v.inb(0x3C9), 2);
}

TEST(Vga, CrtcWriteProtectionGuardsRegistersZeroToSeven) {
    pc::Vga v;
    v.bios_set_mode(0x13); // the BIOS leaves protection on (11h bit 7)
    v.outw(0x3D4, 0x0D06);
    EXPECT_NE(v.crtc_reg(6), 0x0D);
    v.outb(0x3D4, 0x11);
    v.outb(0x3D5, v.inb(0x3D5) & 0x7F);
    v.outw(0x3D4, 0x0D06);
    EXPECT_EQ(v.crtc_reg(6), 0x0D);
}

TEST(Vga, GenerationMovesOnVisibleChangesOnly) {
    pc::Vga v;
    const uint64_t g0 = v.generation();
    v.inb(0x3C5);
    EXPECT_EQ(v.generation(), g0);
    v.put_cell(1, 1, {'A', 0x2E});
    EXPECT_GT(v.generation(), g0);
}

TEST(Vga, FarTextMemoryIsTheCells) {
    pc::Vga v;
    v.bios_load_8x8_font();
    const uint32_t off = (49 * 80 + 79) * 2;
    v.write_b800(off, ' ');
    v.write_b800(off + 1, 0x1F);
    EXPECT_EQ(v.cell(79, 49).attr, 0x1F);
    EXPECT_EQ(v.cell(80, 0).ch, ' '); // off the screen reads blank
}

} // namespace
