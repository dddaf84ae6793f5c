// Palette indices from the planes and colours from the indices: each path against the plain
// definition, at lengths that leave every kind of tail.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pc/pixel_rows.h"

namespace {

using pc::pixel_rows::Path;

// Every path this CPU runs.
std::vector<Path> paths() {
    // The filter in the loop leans on the order of the enumerators: a path runs when it is not
    // above best_path(). On a CPU whose best is sse2 the list is scalar and sse2. A new path must
    // be placed in that order and added here, or it goes untested.
    std::vector<Path> p;
    for (Path path : {Path::scalar, Path::sse2, Path::wide})
        if (path <= pc::pixel_rows::best_path()) p.push_back(path);
    return p;
}

std::string name(Path p) {
    return p == Path::wide ? "wide" : p == Path::sse2 ? "sse2" : "scalar";
}

// Each length is a multiple of four, which the unchained half needs: it passes n / 4 groups and
// expects 4 * groups to be n again. Zero checks that an empty row writes nothing.
const std::size_t lengths[] = {0, 4, 60, 64, 68, 320, 1280, 64000};

// Four planes of bytes that tell apart every plane and offset a pixel could come from.
std::array<std::vector<uint8_t>, 4> planes() {
    std::array<std::vector<uint8_t>, 4> p;
    for (int i = 0; i < 4; ++i) {
        p[i].resize(0x10000);
        // At one offset the planes differ by multiples of 64: offset 3 holds 21, 85, 149 and 213.
        // Within a block of 256 offsets the factor 7, being odd, repeats no value, so a wrong
        // offset shows too.
        for (std::size_t a = 0; a < p[i].size(); ++a)
            p[i][a] = static_cast<uint8_t>(a * 7 + (a >> 8) * 3 + i * 64);
    }
    return p;
}

TEST(PixelRows, PlanesGiveTheIndicesOfEachLayout) {
    const auto p = planes();
    // Starting three bytes in keeps the sources off the alignment a vector load might want. The
    // furthest read, 3 + 63999, still lies inside the 64 KiB plane.
    const uint8_t* const plane[4] = {p[0].data() + 3, p[1].data() + 3, p[2].data() + 3,
                                     p[3].data() + 3};
    for (Path path : paths())
        for (std::size_t n : lengths) {
            SCOPED_TRACE(name(path) + " " + std::to_string(n));
            std::vector<uint8_t> out(n + 1, 0xEE);
            pc::pixel_rows::chained(plane, n, out.data(), path);
            // Pixel 6 comes from plane 2 in both layouts, but from offset 4 here and from offset 1
            // in the unchained check below.
            for (std::size_t k = 0; k < n; ++k)
                ASSERT_EQ(out[k], plane[k & 3][k & ~std::size_t{3}]) << k;
            EXPECT_EQ(out[n], 0xEE) << "written past the end";

            const std::size_t groups = n / 4;
            // Wipes the chained result, so that a pixel the unchained call fails to write cannot
            // pass on an old value.
            std::fill(out.begin(), out.end(), 0xEE);
            pc::pixel_rows::unchained(plane, groups, out.data(), path);
            for (std::size_t x = 0; x < 4 * groups; ++x)
                ASSERT_EQ(out[x], plane[x & 3][x / 4]) << x;
            EXPECT_EQ(out[4 * groups], 0xEE) << "written past the end";
        }
}

TEST(PixelRows, IndicesBecomeTheirColours) {
    std::array<uint32_t, 256> opaque, translucent;
    for (uint32_t i = 0; i < 256; ++i) {
        // The product wraps at 32 bits and the shift leaves 24, so the alpha stays 0xFF. Entry 1
        // is 0xFF9E3779.
        opaque[i] = 0xFF000000u | (i * 0x9E3779B9u >> 8);
        translucent[i] = opaque[i];
    }
    translucent[200] = 0x7F123456u; // one colour that is not opaque
    std::vector<uint8_t> index(64001);
    // Index 200 first turns up at i = 120 (18120 mod 256), so the translucent entry is met in rows
    // of 320 pixels and longer.
    for (std::size_t i = 0; i < index.size(); ++i)
        index[i] = static_cast<uint8_t>(i * 151 + (i >> 8));
    for (Path path : paths())
        for (const auto* colour : {&opaque, &translucent})
            for (std::size_t n : lengths) {
                SCOPED_TRACE(name(path) + " " + std::to_string(n) +
                             (colour == &opaque ? " opaque" : " translucent"));
                pc::pixel_rows::Palette palette(path);
                palette.set(*colour);
                std::vector<uint32_t> out(n + 1, 0xDEADBEEF);
                palette.row(index.data() + 1, n, out.data()); // unaligned on purpose
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ(out[i], (*colour)[index[i + 1]]) << i;
                EXPECT_EQ(out[n], 0xDEADBEEF) << "written past the end";
            }
}

TEST(PixelRows, NewColoursAreTakenAfterOldOnes) {
    for (Path path : paths()) {
        SCOPED_TRACE(name(path));
        std::array<uint32_t, 256> colour;
        colour.fill(0xFF000000u);
        pc::pixel_rows::Palette palette(path);
        palette.set(colour);
        colour[5] = 0xFF00FF00u;
        palette.set(colour);
        // Anything set() derives from the colours must be rebuilt by the second call; a table left
        // from the first would give black here.
        std::vector<uint8_t> index(64, 5);
        std::vector<uint32_t> out(64);
        palette.row(index.data(), index.size(), out.data());
        for (uint32_t px : out)
            ASSERT_EQ(px, 0xFF00FF00u);
    }
}

} // namespace
