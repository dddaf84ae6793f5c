// conio's direct video output and the BIOS teletype, both over the VGA text memory.
#include "pc/console.h"

#include <algorithm>
#include <cstring>

namespace pc {

void Console::reset() {
    attr_ = 0x07;
    vga_.set_cursor(0, 0);
}

void Console::gotoxy(int x, int y) {
    if (x < 1 || x > Vga::text_cols || y < 1 || y > rows()) return;
    vga_.set_cursor(x - 1, y - 1);
}

void Console::clrscr() {
    vga_.fill_rows(0, rows(), {' ', attr_});
    vga_.set_cursor(0, 0);
}

void Console::scroll_up(bool fill_with_attr) {
    const int n = rows();
    // The new bottom line takes the current attribute (conio) or the one under the cursor (BIOS).
    const uint8_t fill = fill_with_attr ? attr_ : vga_.cell(vga_.cursor_col(), n - 1).attr;
    vga_.scroll_rows_up(0, n);
    vga_.fill_rows(n - 1, 1, {' ', fill});
}

void Console::advance_line(bool fill_with_attr) {
    if (vga_.cursor_row() + 1 >= rows()) {
        scroll_up(fill_with_attr);
        vga_.set_cursor(vga_.cursor_col(), rows() - 1);
    } else {
        vga_.set_cursor(vga_.cursor_col(), vga_.cursor_row() + 1);
    }
}

void Console::putch(uint8_t c) {
    output(c, false);
}

void Console::cputs(const char* s) {
    write(s, std::strlen(s));
}

void Console::write(const char* s, std::size_t n) {
    // As putch one by one, with the cursor kept here until a control or a line end needs it.
    std::size_t i = 0;
    while (i < n) {
        const int col = vga_.cursor_col();
        const int row = vga_.cursor_row();
        // Up to the line's last column, which putch wraps after.
        const std::size_t room =
            col + 1 < Vga::text_cols ? static_cast<std::size_t>(Vga::text_cols - 1 - col) : 0;
        const std::size_t limit = std::min(n - i, room);
        std::size_t run = 0;
        for (; run < limit; ++run) {
            const auto c = static_cast<uint8_t>(s[i + run]);
            if (c <= '\r' && (c == '\r' || c == '\n' || c == '\b' || c == '\a')) break;
        }
        vga_.put_text(col, row, s + i, static_cast<int>(run), attr_);
        i += run;
        vga_.set_cursor(col + static_cast<int>(run), row);
        if (i < n) output(static_cast<uint8_t>(s[i++]), false);
    }
}

void Console::teletype(uint8_t c) {
    output(c, true);
}

void Console::output(uint8_t c, bool keep_attr) {
    int col = vga_.cursor_col();
    switch (c) {
    case '\r':
        vga_.set_cursor(0, vga_.cursor_row());
        return;
    case '\n':
        advance_line(!keep_attr);
        return;
    case '\b':
        if (col > 0) vga_.set_cursor(col - 1, vga_.cursor_row());
        return;
    case '\a':
        return;
    default:
        break;
    }
    const uint8_t attr = keep_attr ? vga_.cell(col, vga_.cursor_row()).attr : attr_;
    vga_.put_cell(col, vga_.cursor_row(), {c, attr});
    if (++col >= Vga::text_cols) {
        vga_.set_cursor(0, vga_.cursor_row());
        advance_line(!keep_attr);
    } else {
        vga_.set_cursor(col, vga_.cursor_row());
    }
}

} // namespace pc
