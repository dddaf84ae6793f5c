// Code page 865 <-> Unicode: the table, round trips, the awkward codes and the UTF-8 decoder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pc/cp865.h"

namespace {

// Checks conversion between code page 865 bytes, Unicode code points and UTF-8 in both directions,
// against written-out values and by round trips. pop_utf8 takes one character off the front of the
// view passed to it, so the tests check what is left as well as the result. A character without a
// code gives -1 from unicode_to_cp865 and is left out by utf8_to_cp865.
TEST(Cp865, AwkwardCodesMapBothWays) {
    struct Case {
        uint8_t code;
        const char* utf8;
    };
    const Case cases[] = {
        {0x8A, "è"}, {0x91, "æ"}, {0x92, "Æ"}, {0x86, "å"},      {0x8F, "Å"},
        {0x9B, "ø"}, {0x9D, "Ø"}, {0xAF, "¤"}, {0x94, "ö"},      {0xE1, "ß"},
        {0xC4, "─"}, {0xB3, "│"}, {0xDA, "┌"}, {0xDB, "█"},      {0xB0, "░"},
        {0x01, "☺"}, {0x1A, "→"}, {0x7F, "⌂"}, {0xFF, "\u00A0"}, {'A', "A"},
    };
    for (const Case& c : cases) {
        const char raw = static_cast<char>(c.code);
        EXPECT_EQ(pc::cp865_to_utf8(std::string_view(&raw, 1)), c.utf8) << int{c.code};
        EXPECT_EQ(pc::utf8_to_cp865(c.utf8), std::string(1, raw)) << int{c.code};
    }
}

// Zero is left out because it turns into a space, which maps back to 0x20.
TEST(Cp865, EveryCodeButZeroRoundTrips) {
    for (int code = 1; code < 256; ++code) {
        std::string_view utf8;
        const std::string s = pc::cp865_to_utf8(std::string(1, static_cast<char>(code)));
        // The view points into s, so s has to stay alive and unchanged while pop_utf8 shortens the
        // view.
        utf8 = s;
        const char32_t cp = pc::pop_utf8(utf8);
        EXPECT_TRUE(utf8.empty()) << code;
        EXPECT_EQ(cp, pc::cp865_to_unicode(static_cast<uint8_t>(code))) << code;
        EXPECT_EQ(pc::unicode_to_cp865(cp), code) << code;
    }
}

TEST(Cp865, ZeroIsABlankAndAsciiControlsAreThemselves) {
    // The explicit length keeps the zero inside the text; without it the view would end after "a".
    EXPECT_EQ(pc::cp865_to_utf8(std::string_view("a\0b", 3)), "a b");
    EXPECT_EQ(pc::unicode_to_cp865(U' '), 0x20);
    EXPECT_EQ(pc::unicode_to_cp865(U'\r'), 13);
    EXPECT_EQ(pc::unicode_to_cp865(U'\u263A'), 1);
}

TEST(Cp865, CharactersWithoutACodeAreRefusedOrDropped) {
    // Code page 437's signs where 865 has ø, Ø and ¤.
    EXPECT_EQ(pc::unicode_to_cp865(U'¢'), -1);
    EXPECT_EQ(pc::unicode_to_cp865(U'¥'), -1);
    EXPECT_EQ(pc::unicode_to_cp865(U'»'), -1);
    EXPECT_EQ(pc::unicode_to_cp865(U'€'), -1);
    EXPECT_EQ(pc::unicode_to_cp865(U'\U0001F600'), -1);
    EXPECT_EQ(pc::unicode_to_cp865(0xFFFD), -1);
    // Six characters become four bytes: € and ¢ vanish without a placeholder.
    EXPECT_EQ(pc::utf8_to_cp865("Sø€æ¢!"), "S\x9B\x91!");
    // Look-alikes typed for the Greek glyphs.
    EXPECT_EQ(pc::unicode_to_cp865(U'β'), 0xE1);
    EXPECT_EQ(pc::unicode_to_cp865(U'μ'), 0xE6);
}

TEST(Cp865, Utf8DecoderTakesOneCharacterOrOneBadByte) {
    struct Case {
        const char* name;
        std::string_view in;
        char32_t cp;
        // Bytes still in the view after one call. A bad sequence costs only its first byte, so ED
        // A0 80 leaves 2 and decoding resumes at A0.
        std::size_t left;
    };
    const Case cases[] = {
        {"ascii", "ab", U'a', 1},
        {"two bytes", "\xC3\xA6x", U'æ', 1},
        {"three bytes", "\xE2\x94\x80", U'─', 0},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 0},
        {"stray continuation", "\x80z", 0xFFFD, 1},
        {"cut off", "\xE2\x94", 0xFFFD, 1},
        {"bad continuation", "\xC3z", 0xFFFD, 1},
        {"overlong", "\xC0\xAF", 0xFFFD, 1},
        {"surrogate", "\xED\xA0\x80", 0xFFFD, 2},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 3},
        {"invalid lead", "\xFF", 0xFFFD, 0},
    };
    for (const Case& c : cases) {
        std::string_view in = c.in;
        EXPECT_EQ(pc::pop_utf8(in), c.cp) << c.name;
        EXPECT_EQ(in.size(), c.left) << c.name;
    }
}

TEST(Cp865, Utf8EncoderCoversEveryLength) {
    // One code point for each UTF-8 length, from one byte to four.
    for (char32_t cp : {U'A', U'æ', U'─', char32_t{0x1F600}}) {
        std::string s;
        pc::append_utf8(s, cp);
        std::string_view v = s;
        EXPECT_EQ(pc::pop_utf8(v), cp);
        EXPECT_TRUE(v.empty());
    }
}

} // namespace
