// The byte codec and the checksums: every width in its little-endian bytes and back, a reader
// that keeps its first fault and gives zeros from then on, CRC-32 as zlib computes it and
// FNV-1a at its published values.
#include <gtest/gtest.h>

#include <zlib.h>

#include <limits>
#include <string>
#include <vector>

#include "files/bytes.h"
#include "files/checksums.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes known values through ByteWriter into a plain vector, compares the vector with bytes
// spelled out by hand, then walks the same vector with ByteReader, so a mistake made alike in
// writing and reading still shows. Reads have to come in the order of the writes, since nothing in
// the bytes marks a field's type or width. Separate cases drive the reader past its end or fail it
// by hand. The checksum cases turn text into a byte view, which borrows the string's storage and
// must not outlive it.
std::span<const uint8_t> span_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(ByteCodec, WritesEveryWidthLittleEndianAndReadsItBack) {
    Bytes out = {0xEE}; // what the buffer held stays in front
    files::ByteWriter w(out);
    w.u8(0x81);
    w.u16(0x1234);
    w.i16(-2);
    w.u32(0xA1B2C3D4u);
    w.i32(std::numeric_limits<int32_t>::min());
    w.u64(0x0102030405060708ull);
    w.i64(-1);
    w.f32(1.0f);
    w.bytes("ab", 2);
    w.zeros(2);
    // size() counts the whole buffer, the 0xEE that was there before the writer included.
    EXPECT_EQ(w.size(), out.size());
    // Negative values stand as two's complement, low byte first: -2 in 16 bits is 0xFFFE, so FE
    // FF; 1.0f has the bits 0x3F800000, so 00 00 80 3F.
    const Bytes want = {0xEE, 0x81, 0x34, 0x12, 0xFE, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x00,
                        0x00, 0x80, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF,
                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 'a',  'b',
                        0x00, 0x00};
    ASSERT_EQ(out, want);

    files::ByteReader r(out);
    // Steps over the 0xEE, so that the reads begin where the writes began.
    r.skip(1);
    EXPECT_EQ(r.u8(), 0x81);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0xA1B2C3D4u);
    EXPECT_EQ(r.i32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.u64(), 0x0102030405060708ull);
    EXPECT_EQ(r.i64(), -1);
    EXPECT_EQ(r.f32(), 1.0f);
    char ab[2] = {};
    r.bytes(ab, 2);
    EXPECT_EQ(std::string(ab, 2), "ab");
    // Positions count from the start of the span, skipped byte included: 38 bytes in all, less the
    // two zeros not yet read, is 36.
    EXPECT_EQ(r.position(), out.size() - 2);
    EXPECT_EQ(r.remaining(), 2u);
    EXPECT_FALSE(r.at_end());
    EXPECT_EQ(r.take(2).size(), 2u);
    EXPECT_TRUE(r.at_end());
}

TEST(ByteCodec, ARunOfValuesIsTheirFieldsOneByOne) {
    const int32_t values[] = {0, -1, 0x12345678, std::numeric_limits<int32_t>::min(), 7};
    Bytes one_by_one = {0xEE}, run = {0xEE};
    files::ByteWriter a(one_by_one), b(run);
    for (int32_t v : values)
        a.i32(v);
    b.i32s(values);
    // An empty run must add nothing, or the two buffers would differ in length.
    b.i32s({});
    EXPECT_EQ(run, one_by_one);

    files::ByteReader r(run);
    r.skip(1);
    int32_t back[5] = {};
    r.i32s(back);
    EXPECT_TRUE(r.at_end());
    EXPECT_TRUE(std::equal(std::begin(back), std::end(back), std::begin(values)));
    // Filled with 9 so that the zeros checked below can only have come from the failed read.
    int32_t past[2] = {9, 9};
    r.i32s(past);
    EXPECT_FALSE(r.ok()) << "a run past the end is a fault";
    EXPECT_EQ(past[0], 0);
    EXPECT_EQ(past[1], 0);
}

TEST(ByteCodec, TheFirstFaultSticksAndLaterReadsGiveZeros) {
    const Bytes in = {1, 2, 3};
    {
        files::ByteReader r(in);
        EXPECT_EQ(r.u32(), 0u); // one byte short
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.u8(), 0);   // three bytes are there, but the record is already refused
        EXPECT_TRUE(r.take(1).empty());
        char buf[2] = {'x', 'x'};
        r.bytes(buf, 2);
        EXPECT_EQ(buf[0], 0);
        EXPECT_EQ(buf[1], 0);
        EXPECT_FALSE(r.at_end());
    }
    {
        files::ByteReader r(in);
        EXPECT_EQ(r.u8(), 1);
        r.fail(); // a value the caller found out of range
        EXPECT_EQ(r.u16(), 0);
        EXPECT_FALSE(r.at_end());
    }
    {
        files::ByteReader r(in);
        // The low byte comes first: 1 and then 2 make 0x0201.
        EXPECT_EQ(r.u16(), 0x0201);
        EXPECT_TRUE(r.ok());
        EXPECT_FALSE(r.at_end()); // a byte left over
        // One byte is left, so skipping two is a fault just as reading past the end is.
        r.skip(2);
        EXPECT_FALSE(r.ok());
    }
}

TEST(Checksums, Crc32IsZlibs) {
    for (const std::string& text :
         {std::string(), std::string("123456789"), std::string(1000, '\xA5')}) {
        const auto b = span_of(text);
        EXPECT_EQ(files::crc32(b), crc32(crc32(0L, Z_NULL, 0), b.data(), static_cast<uInt>(b.size())))
            << text.size();
    }
    // The well-known check value of CRC-32 for these nine digits, which holds without asking zlib.
    EXPECT_EQ(files::crc32(span_of("123456789")), 0xCBF43926u);
}

TEST(Checksums, Fnv1aGivesItsPublishedValuesPieceByPiece) {
    EXPECT_EQ(files::fnv1a_64({}), 0xcbf29ce484222325ull);
    EXPECT_EQ(files::fnv1a_64(span_of("a")), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(files::fnv1a_64(span_of("foobar")), 0x85944171f73967e8ull);
    // The same six letters in three pieces, one of them a single byte, must give the hash of
    // "foobar" taken at once: the state carries over between calls.
    files::Fnv1a64 h;
    h.add(span_of("foo"));
    h.add(uint8_t{'b'});
    h.add(span_of("ar"));
    EXPECT_EQ(h.value(), 0x85944171f73967e8ull);
}

} // namespace
