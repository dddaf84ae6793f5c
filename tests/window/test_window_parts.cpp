// The window front end's display-free parts: key mapping, where the 4:3 picture goes,
// finding what changed between frames, and the icon the program carries.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "frontends/frame_diff.h"
#include "frontends/picture_rect.h"
#include "frontends/window/key_map.h"
#include "frontends/window/screenshot.h"
#include "frontends/window/window_icon.h"
#include "keys/key_table.h"

namespace frontends {
namespace {

TEST(WindowKeys, KeyEventsGiveControlAndExtendedKeys) {
    using keys::extended_key;
    namespace scan = keys::scan;
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        std::optional<pc::Key> key; // nothing: no key for the game
    } cases[] = {
        {SDLK_RETURN, 0, keys::enter_key},
        {SDLK_KP_ENTER, 0, keys::enter_key},
        {SDLK_BACKSPACE, 0, keys::backspace_key},
        {SDLK_ESCAPE, 0, keys::escape_key},
        {SDLK_TAB, 0, keys::tab_key},
        {SDLK_F1, 0, keys::function_key(1)},
        {SDLK_F5, 0, keys::function_key(5)},
        {SDLK_F10, 0, keys::function_key(10)},
        {SDLK_UP, 0, extended_key(scan::up)},
        {SDLK_DOWN, 0, extended_key(scan::down)},
        {SDLK_LEFT, 0, extended_key(scan::left)},
        {SDLK_RIGHT, 0, extended_key(scan::right)},
        {SDLK_HOME, 0, extended_key(scan::home)},
        {SDLK_END, 0, extended_key(scan::end)},
        {SDLK_PAGEUP, 0, extended_key(scan::pgup)},
        {SDLK_PAGEDOWN, 0, extended_key(scan::pgdn)},
        {SDLK_INSERT, 0, extended_key(scan::ins)},
        {SDLK_DELETE, 0, extended_key(scan::del)},
        // The keypad is a cursor block with Num Lock off; with it on, digits come as text.
        {SDLK_KP_8, 0, extended_key(scan::up)},
        {SDLK_KP_3, 0, extended_key(scan::pgdn)},
        {SDLK_KP_PERIOD, 0, extended_key(scan::del)},
        {SDLK_KP_8, KMOD_NUM, std::nullopt},
        // The window's own keys, and printable keys (they arrive as text input).
        {SDLK_F11, 0, std::nullopt},
        {SDLK_F12, 0, std::nullopt},
        {SDLK_a, 0, std::nullopt},
        {SDLK_SPACE, 0, std::nullopt},
        {SDLK_1, KMOD_SHIFT, std::nullopt},
        {SDLK_LSHIFT, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym) + std::string(c.mod ? " with modifier" : ""));
        const auto key = key_for_keydown(c.sym, c.mod);
        if (!c.key) {
            EXPECT_FALSE(key.has_value());
            continue;
        }
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->ascii, c.key->ascii);
        EXPECT_EQ(key->scan, c.key->scan);
    }
}

TEST(WindowKeys, TextInputTypesCp865) {
    struct Typed {
        const char* utf8;
        std::vector<int> codes;
    } typed[] = {
        {"a", {'a'}},
        {"Z9", {'Z', '9'}},
        {"<", {'<'}},
        {"æÆåÅ", {0x91, 0x92, 0x86, 0x8F}},
        {"øØ¤", {0x9B, 0x9D, 0xAF}},
        {"Bjørn", {'B', 'j', 0x9B, 'r', 'n'}},
        {"è¢¥»", {0x8A}},    // code page 437's signs where 865 has ø Ø ¤
        {"a€b", {'a', 'b'}}, // no euro sign in code page 865
        {"\t\r\x1b", {}},    // control characters come as key events
        {"☺♥⌂", {}},         // the ROM's symbols for control codes type nothing
        {"\xff"
         "a",
         {'a'}}, // a malformed byte is skipped
    };
    for (const auto& t : typed) {
        SCOPED_TRACE(t.utf8);
        const auto keys = keys_for_text(t.utf8);
        std::vector<int> got;
        for (const auto& k : keys)
            got.push_back(k.ascii);
        EXPECT_EQ(got, t.codes);
    }
    // Space carries its scan code, as the key notation's <Space> does.
    const auto space = keys_for_text(" ");
    ASSERT_EQ(space.size(), 1u);
    EXPECT_EQ(space[0].ascii, ' ');
    EXPECT_EQ(space[0].scan, keys::scan::space);
}

TEST(WindowPicture, FourThreeCentredWithBars) {
    struct Case {
        int out_w, out_h, frame_h;
        bool integer;
        PictureRect want;
    } cases[] = {
        {640, 480, 400, false, {0, 0, 640, 480}},       // exactly 4:3
        {1000, 400, 400, false, {233, 0, 533, 400}},    // wide: bars left and right
        {800, 800, 200, false, {0, 100, 800, 600}},     // tall: bars above and below
        {1280, 1024, 400, true, {107, 112, 1066, 800}}, // whole multiples of 400 lines
        {1280, 960, 200, true, {107, 80, 1066, 800}},   // of 200 lines
        {1280, 960, 240, true, {0, 0, 1280, 960}},      // 240 lines x4 fill it
        {500, 300, 400, true, {50, 0, 400, 300}},       // smaller than one multiple: fit
        {0, 0, 400, false, {0, 0, 0, 0}},               // minimised
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h) + " frame height " +
                     std::to_string(c.frame_h) + (c.integer ? " integer" : ""));
        const PictureRect r = picture_rect(c.out_w, c.out_h, c.frame_h, c.integer);
        EXPECT_EQ(r.x_px, c.want.x_px);
        EXPECT_EQ(r.y_px, c.want.y_px);
        EXPECT_EQ(r.w_px, c.want.w_px);
        EXPECT_EQ(r.h_px, c.want.h_px);
    }
}

TEST(WindowPicture, PointsToTextCells) {
    const PictureRect pic{233, 0, 533, 400}; // a 1000x400 window
    struct Case {
        int x_px, y_px;
        std::optional<CellPos> want; // on an 80x50 screen
    } cases[] = {
        {233, 0, CellPos{0, 0}},  {765, 399, CellPos{79, 49}}, {500, 396, CellPos{40, 49}},
        {240, 8, CellPos{1, 1}},  {232, 10, std::nullopt},     {766, 10, std::nullopt},
        {300, 400, std::nullopt}, {300, -1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x_px) + "," + std::to_string(c.y_px));
        EXPECT_EQ(cell_at(pic, c.x_px, c.y_px, 80, 50), c.want);
    }
    EXPECT_EQ(cell_at(PictureRect{}, 0, 0, 80, 25), std::nullopt); // a window with no picture
}

TEST(WindowFrameDiff, SmallestRectangleAroundChanges) {
    constexpr int w = 8;
    constexpr int h = 6;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> changed; // x, y
        DirtyRect want;
    } cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{3, 2}}, {3, 2, 1, 1}},
        {"corners", {{0, 0}, {7, 5}}, {0, 0, 8, 6}},
        {"two apart", {{6, 1}, {2, 4}}, {2, 1, 5, 4}},
        {"last row", {{5, 5}}, {5, 5, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> before(w * h, 0xFF000000u);
        std::vector<uint32_t> after = before;
        for (auto [x, y] : c.changed)
            after[y * w + x] = 0xFFFFFFFFu;
        const DirtyRect got = changed_rect(before, after, w, h);
        EXPECT_EQ(got.empty(), c.want.empty());
        if (!c.want.empty()) {
            EXPECT_EQ(got, c.want);
        }
    }
}

TEST(WindowFrameDiff, UniteKeepsBoth) {
    EXPECT_EQ(unite({}, {1, 2, 3, 4}), (DirtyRect{1, 2, 3, 4}));
    EXPECT_EQ(unite({1, 2, 3, 4}, {}), (DirtyRect{1, 2, 3, 4}));
    EXPECT_EQ(unite({0, 0, 2, 2}, {5, 6, 1, 1}), (DirtyRect{0, 0, 6, 7}));
}

TEST(WindowScreenshot, NamedAfterTheTime) {
    const std::string name = screenshot_file_name();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(brakvik-\d{8}-\d{6}(-\d+)?\.png)"))) << name;
}

// The carried icon reads back as the icon set's 64-pixel drawing: a round board, so the
// corners are see-through and the middle is not.
TEST(WindowIcon, CarriedBytesReadAsTheDrawnIcon) {
    const IconPixels icon = window_icon_pixels();
    ASSERT_EQ(icon.w_px, 64);
    ASSERT_EQ(icon.h_px, 64);
    ASSERT_EQ(icon.rgba.size(), 64u * 64u * 4u);
    const auto alpha = [&icon](int x, int y) { return icon.rgba[(y * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(63, 63), 0);
    EXPECT_EQ(alpha(32, 32), 255);
}

} // namespace
} // namespace frontends
