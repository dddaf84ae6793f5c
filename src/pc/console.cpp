// conio's direct video output and the BIOS teletype, both over the VGA text memory.
#include "pc/console.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pc {

namespace {

bool is_control(uint8_t c) {
    return c <= '\r' && (c == '\r' || c == '\n' || c == '\b' || c == '\a');
}

// Whether any of the eight bytes at s is below 14 (a control among them, or another low
// character).
bool low_byte_in(const char* s) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    uint64_t x;
    std::memcpy(&x, s, 8);
    return ((x - ones * 14) & ~x & ones * 0x80) != 0;
}

// How many of the n characters from s come before the first control (CR, LF, BS, BEL).
// Eight at a time (the last eight overlapping the group before): only a group holding a
// byte below 14 is looked at byte by byte.
std::size_t plain_run(const char* s, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        if (low_byte_in(s + i)) break;
    if (i < n && n >= 8 && i + 8 > n && !low_byte_in(s + n - 8)) return n;
    for (; i < n; ++i)
        if (is_control(static_cast<uint8_t>(s[i]))) break;
    return i;
}

} // namespace

void Console::reset() {
    attr_ = 0x07;
    vga_.set_cursor(0, 0);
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
        const std::size_t run = plain_run(s + i, std::min(n - i, room));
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
