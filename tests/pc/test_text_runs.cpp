// Text written as runs (put_text's wide stores, the console's search for controls eight
// characters at a time) leaves the same cells and cursor as one character at a time, at every
// length, column and place of a control.
#include <gtest/gtest.h>

#include <string>

#include "machine_fixture.h"
#include "pc/vga.h"

namespace {

// Every cell of the 80x25 screen, characters and attributes.
std::string cells(const pc::Vga& v) {
    std::string s;
    for (int y = 0; y < v.text_rows(); ++y)
        for (int x = 0; x < pc::Vga::text_cols; ++x) {
            s += static_cast<char>(v.cell(x, y).ch);
            s += static_cast<char>(v.cell(x, y).attr);
        }
    return s;
}

TEST(TextRuns, PutTextStoresWhatPutCellStoresAtEveryLengthAndColumn) {
    std::string chars;
    for (int i = 0; i < 90; ++i)
        chars += static_cast<char>(i * 37 + 1); // low codes, high codes, every byte lane
    for (int col = -3; col <= 80; col += 1)
        for (int n = 0; n <= 85; ++n) {
            SCOPED_TRACE(testing::Message() << "column " << col << ", " << n << " cells");
            pc::Vga by_run, by_cell;
            by_run.put_text(col, 7, chars.data() + 3, n, 0x5A);
            for (int i = 0; i < n; ++i)
                by_cell.put_cell(col + i, 7, {static_cast<uint8_t>(chars[3 + i]), 0x5A});
            ASSERT_EQ(cells(by_run), cells(by_cell));
        }
}

using TextRunsConsole = MachineTest;

TEST_F(TextRunsConsole, WriteActsAsPutchWhereverAControlStands) {
    const char controls[] = {'\r', '\n', '\b', '\a', '\x01', '\x0c'}; // the last two print
    for (std::size_t len = 1; len <= 40; ++len)
        for (char control : controls)
            for (std::size_t at = 0; at <= len; ++at) { // at == len: none
                SCOPED_TRACE(testing::Message() << len << " characters, control "
                                                << int{control} << " at " << at);
                std::string text(len, 'k');
                for (std::size_t i = 0; i < len; ++i)
                    text[i] = static_cast<char>('a' + i % 26);
                if (at < len) text[at] = control;
                dos::clrscr();
                dos::gotoxy(50, 10);
                for (char c : text)
                    dos::putch(c);
                const std::string by_putch = cells(m.vga);
                const int x = dos::wherex(), y = dos::wherey();
                dos::clrscr();
                dos::gotoxy(50, 10);
                m.console.write(text.data(), text.size());
                ASSERT_EQ(cells(m.vga), by_putch);
                ASSERT_EQ(dos::wherex(), x);
                ASSERT_EQ(dos::wherey(), y);
            }
}

} // namespace
