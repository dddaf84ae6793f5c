// The DOS, BIOS and compiler run-time calls the game is written against: conio, the
// keyboard, delay, standard output, port I/O, far memory at A000h/B800h, rand, and the
// line input behind the game's `cin >>` reads. They act on the machine bound by bind().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/machine.h"

namespace dos {

// The machine the calls below act on. Bound once by main for the whole run.
void bind(pc::Machine* m);
pc::Machine& machine();

// conio
void gotoxy(int x, int y);
int wherex();
int wherey();
void textattr(int attr);
void clrscr();
int putch(int c);
int cputs(const char* s);
int cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void textmode(int mode); // 3: 80x25; 64: 80x50
int getch();
int kbhit();

// Standard output through the BIOS teletype ("\n" is CR LF, as DOS writes it).
int printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// BIOS video mode set (INT 10h, AH=0).
void bios_setmode(int mode);

// Time and random numbers.
void delay(unsigned ms);
void randomize();
int rand();
int random(int n);

namespace detail {
// The bound machine, seen here so the calls a picture makes per pixel or palette entry are
// written inline.
inline pc::Machine* bound = nullptr;
} // namespace detail

// Whether the bound machine draws nothing (pc::Machine::set_drawless): the game's drawing
// routines then return at once.
inline bool drawless() {
    return detail::bound->drawless();
}

// Port I/O. outpw writes the low byte to `port` and the high byte to `port + 1`.
inline void outp(unsigned port, int value) {
    detail::bound->vga.outb(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
}
inline void outpw(unsigned port, unsigned value) {
    detail::bound->vga.outw(static_cast<uint16_t>(port), static_cast<uint16_t>(value));
}
int inp(unsigned port);

// Far memory: segment:offset as real mode addresses it (A000h-AFFFh, B800h-BFFFh).
inline void pokeb(unsigned seg, unsigned off, uint8_t value) {
    const uint32_t linear = ((seg & 0xFFFFu) << 4) + (off & 0xFFFFu);
    if (linear >= 0xA0000 && linear < 0xB0000)
        detail::bound->vga.write_a000(linear - 0xA0000, value);
    else if (linear >= 0xB8000 && linear < 0xC0000)
        detail::bound->vga.write_b800(linear - 0xB8000, value);
}
uint8_t peekb(unsigned seg, unsigned off);
// The run-time library's far memset and memcpy into display memory (segment A000h):
// n bytes from seg:off on, each as pokeb would write it.
void fmemset(unsigned seg, unsigned off, uint8_t value, unsigned n);
void fmemcpy(unsigned seg, unsigned off, const uint8_t* src, unsigned n);

// The game's `cin >>` reads, typed at the cursor with echo and ended by Enter.
// read_number: false when the line is not a signed 32-bit decimal number (or Esc ended it).
bool read_number(int32_t& out);
// read_word: one word, skipping blank lines and leading blanks; the rest of the line is
// dropped. At most cap-1 characters are kept, always terminated. With `esc_backs_out`, Esc
// ends it at once with an empty word; else a line Esc ended is read like any other.
void read_word(char* buf, std::size_t cap, bool esc_backs_out = false);
// Whether Esc ended the last line that read_number or read_word read.
bool last_line_escaped();

// Files: names relative to the program's current directory (--data, default ".").
void set_current_dir(std::string dir);
std::FILE* fopen(const char* name, const char* mode);

// End the program with this status, unwinding to main.
[[noreturn]] void exit_program(int status);

} // namespace dos
