// The text console: conio's direct screen output (cursor, attribute, wrap, scroll) and the
// BIOS teletype that standard output goes through (characters only, attributes kept).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/vga.h"

namespace pc {

class Console {
  public:
    explicit Console(Vga& vga) : vga_(vga) {}

    // After a mode set: cursor home, attribute light grey on black.
    void reset();

    // 1-based, like conio; a position off the screen is ignored.
    void gotoxy(int x, int y) {
        if (x < 1 || x > Vga::text_cols || y < 1 || y > rows()) return;
        vga_.set_cursor(x - 1, y - 1);
    }
    int wherex() const { return vga_.cursor_col() + 1; }
    int wherey() const { return vga_.cursor_row() + 1; }

    void textattr(uint8_t a) { attr_ = a; }
    uint8_t attr() const { return attr_; }

    // Blank the screen in the current attribute and home the cursor.
    void clrscr();
    // conio output: the character in the current attribute at the cursor, wrapping at
    // column 80 and scrolling at the bottom. CR, LF, BS and BEL act as controls.
    void putch(uint8_t c);
    void cputs(const char* s);
    // n characters through putch.
    void write(const char* s, std::size_t n);
    // BIOS teletype: like putch but cells keep their attributes; LF moves down only.
    void teletype(uint8_t c);

  private:
    int rows() const { return vga_.text_rows(); }
    void scroll_up(bool fill_with_attr);
    void advance_line(bool fill_with_attr);
    // One character at the cursor; the teletype keeps the cell's attribute (and scrolls in
    // the attribute under the cursor), conio writes its own.
    void output(uint8_t c, bool keep_attr);

    Vga& vga_;
    uint8_t attr_ = 0x07;
};

} // namespace pc
