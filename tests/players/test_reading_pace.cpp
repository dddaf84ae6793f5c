// The reading pace's arithmetic, and the rows it counts as changed on text and graphics screens.
#include <gtest/gtest.h>

#include "frontends/headless/headless_frontend.h"
#include "pc/machine.h"
#include "players/reading_pace.h"

namespace {

TEST(ReadingPace, PauseForChangedRows) {
    struct Case {
        uint32_t base_ms;
        int rows;
        uint32_t pause_ms;
    };
    const Case cases[] = {
        {600, 0, 0},               // nothing new to read
        {600, 1, 0},               // a digit echoed in a field
        {600, 2, 720},             // a short message
        {600, 8, 1080},            // a card
        {600, 18, 1680},           // the bank's menu over the play screen
        {600, 30, 2400},           // at the cap: four times the base
        {600, 50, 2400},           // the whole play screen
        {0, 50, 0},                // off
        {9, 3, 9},                 // a tenth of a small base is nothing
        {60000, 50, 240000},       // the option's largest base
        {UINT32_MAX, 50, UINT32_MAX}, // no base wraps round
    };
    for (const Case& c : cases) {
        EXPECT_EQ(players::reading_pause_ms(c.base_ms, c.rows), c.pause_ms)
            << c.base_ms << " ms, " << c.rows << " rows";
    }
}

TEST(ReadingPace, AllowanceOfATurn) {
    EXPECT_EQ(players::reading_allowance_ms(0), 0u);
    EXPECT_EQ(players::reading_allowance_ms(600), 3600u);
    EXPECT_EQ(players::reading_allowance_ms(UINT32_MAX), UINT32_MAX);
}

class ScreenRowsTest : public ::testing::Test {
  protected:
    frontends::HeadlessFrontend fe{false};
    pc::Machine m{fe};
    players::ScreenRows rows;
};

TEST_F(ScreenRowsTest, TextRowsThatChanged) {
    m.set_text_80x50();
    EXPECT_EQ(rows.changed_rows(m.vga), 50) << "nothing taken yet: all of it is new";
    rows.take(m.vga);
    EXPECT_EQ(rows.changed_rows(m.vga), 0);
    m.vga.put_cell(3, 7, {'A', 0x07});
    m.vga.put_cell(70, 7, {'B', 0x07});
    m.vga.put_cell(0, 49, {' ', 0x1f}); // a colour alone is a change too
    EXPECT_EQ(rows.changed_rows(m.vga), 2);
    m.vga.set_cursor(10, 10); // the cursor is not
    EXPECT_EQ(rows.changed_rows(m.vga), 2);
    rows.take(m.vga);
    EXPECT_EQ(rows.changed_rows(m.vga), 0);
    m.set_mode(0x03); // 25 rows now: all new
    EXPECT_EQ(rows.changed_rows(m.vga), 25);
}

TEST_F(ScreenRowsTest, GraphicsBandsThatChanged) {
    m.set_mode(0x13);
    rows.take(m.vga);
    EXPECT_EQ(rows.changed_rows(m.vga), 0);
    m.vga.write_a000(320 * 0 + 5, 9);   // band 0
    m.vga.write_a000(320 * 7 + 5, 9);   // band 0 again
    m.vga.write_a000(320 * 199 + 319, 9); // the last band
    EXPECT_EQ(rows.changed_rows(m.vga), 2);
    m.set_text_80x50();
    EXPECT_EQ(rows.changed_rows(m.vga), 50);
}

} // namespace
