// The DOS/BIOS/run-time calls over the bound machine.
#include "pc/dos.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dos {

using detail::bound;

namespace {
bool line_escaped = false;
std::string current_dir = ".";

// Formats into a buffer large enough for every message the game writes; longer text is cut.
template <std::size_t N> int format(char (&buf)[N], const char* fmt, va_list ap) {
    const int n = std::vsnprintf(buf, N, fmt, ap);
    if (n < 0) return 0;
    return n < static_cast<int>(N) ? n : static_cast<int>(N) - 1;
}

// A format of plain text around one decimal conversion with at most a width ("%d", "%6ld",
// "Player %d:"): how the game writes its numbers.
struct IntFormat {
    std::size_t prefix_len = 0; // text before the '%'
    unsigned width = 0;
    bool is_long = false;
    const char* suffix = nullptr; // text after the conversion
    std::size_t suffix_len = 0;
};

// In one pass over the format, as the game's formats are a few characters long.
bool parse_int_format(const char* fmt, IntFormat& f) {
    const char* p = fmt;
    for (; *p != '%'; ++p)
        if (*p == '\0') return false;
    f.prefix_len = static_cast<std::size_t>(p - fmt);
    ++p;
    // A width of one or two digits; a leading 0 is a flag, and flags go to the formatter.
    f.width = 0;
    for (int digits = 0; *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (digits == 2 || (digits == 0 && *p == '0')) return false;
        f.width = f.width * 10 + static_cast<unsigned>(*p - '0');
    }
    f.is_long = *p == 'l';
    if (f.is_long) ++p;
    if (*p != 'd' && *p != 'i') return false;
    f.suffix = p + 1;
    const char* end = f.suffix;
    for (; *end != '\0'; ++end)
        if (*end == '%') return false;
    f.suffix_len = static_cast<std::size_t>(end - f.suffix);
    return true;
}

// The decimal digits of `value` (and its sign) ending just before `end`; their start.
char* decimal(long value, char* end) {
    char* d = end;
    // The magnitude as unsigned, so the most negative value has one too.
    unsigned long mag = value < 0 ? 0ul - static_cast<unsigned long>(value)
                                  : static_cast<unsigned long>(value);
    do {
        *--d = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    if (value < 0) *--d = '-';
    return d;
}

// A number alone in its field ("%6ld"), the game's price lists and panels: the field's text
// right-aligned ending at `end` (at least 100 bytes after the start of its buffer); its start.
char* number_field(const IntFormat& f, long value, char* end) {
    char* d = decimal(value, end);
    while (end - d < static_cast<std::ptrdiff_t>(f.width))
        *--d = ' ';
    return d;
}

// The text vsnprintf makes of `f` with `value` into buf (N bytes, room for the longest
// number and width besides the format's own text).
template <std::size_t N>
std::size_t format_int(char (&buf)[N], const char* fmt, const IntFormat& f, long value) {
    char digits[24];
    const char* d = decimal(value, digits + sizeof digits);
    const auto len = static_cast<std::size_t>(digits + sizeof digits - d);
    const std::size_t pad = f.width > len ? f.width - len : 0;
    std::size_t n = 0;
    auto put = [&](const char* s, std::size_t k) {
        k = std::min(k, N - 1 - n);
        std::memcpy(buf + n, s, k);
        n += k;
    };
    put(fmt, f.prefix_len);
    std::memset(buf + n, ' ', std::min(pad, N - 1 - n));
    n += std::min(pad, N - 1 - n);
    put(d, len);
    put(f.suffix, f.suffix_len);
    buf[n] = '\0';
    return n;
}
} // namespace

void bind(pc::Machine* m) {
    bound = m;
}
pc::Machine& machine() {
    return *bound;
}

void gotoxy(int x, int y) {
    bound->console.gotoxy(x, y);
}
int wherex() {
    return bound->console.wherex();
}
int wherey() {
    return bound->console.wherey();
}
void textattr(int attr) {
    bound->console.textattr(static_cast<uint8_t>(attr));
}
void clrscr() {
    bound->clear_screen();
}

int putch(int c) {
    bound->console.putch(static_cast<uint8_t>(c));
    return c & 0xFF;
}

int cputs(const char* s) {
    bound->console.cputs(s);
    return 0;
}

int cprintf(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    // Most of the game's output is one string ("%s") or text without a conversion: written
    // as the formatter would, cut at the same length, without it.
    const char* plain = nullptr;
    if (fmt[0] == '%') {
        if (fmt[1] == 's' && fmt[2] == '\0') plain = va_arg(ap, const char*);
    } else if (std::strchr(fmt, '%') == nullptr) {
        plain = fmt;
    }
    if (plain != nullptr) {
        va_end(ap);
        const std::size_t n = strnlen(plain, sizeof buf - 1);
        bound->console.write(plain, n);
        return static_cast<int>(n);
    }
    IntFormat f;
    if (parse_int_format(fmt, f)) {
        const long value = f.is_long ? va_arg(ap, long) : va_arg(ap, int);
        va_end(ap);
        if (f.prefix_len == 0 && f.suffix_len == 0) {
            char* end = buf + 128; // a width of two digits and a long's digits fit before
            const char* field = number_field(f, value, end);
            bound->console.write(field, static_cast<std::size_t>(end - field));
            return static_cast<int>(end - field);
        }
        const std::size_t n = format_int(buf, fmt, f, value);
        bound->console.write(buf, n);
        return static_cast<int>(n);
    }
    const int n = format(buf, fmt, ap);
    va_end(ap);
    bound->console.write(buf, static_cast<std::size_t>(n));
    return n;
}

void textmode(int mode) {
    if (mode == 64)
        bound->set_text_80x50();
    else
        bound->set_mode(0x03);
}

int getch() {
    return bound->getch();
}
int kbhit() {
    return bound->kbhit() ? 1 : 0;
}

int printf(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    const int n = format(buf, fmt, ap);
    va_end(ap);
    bound->stdout_write(buf, static_cast<std::size_t>(n));
    return n;
}

void bios_setmode(int mode) {
    bound->set_mode(static_cast<uint8_t>(mode));
}

void delay(unsigned ms) {
    bound->delay(ms);
}
void randomize() {
    bound->randomize();
}
int rand() {
    return bound->rng.rand15();
}
int random(int n) {
    return bound->rng.random(n);
}

int inp(unsigned port) {
    return bound->vga.inb(static_cast<uint16_t>(port));
}

uint8_t peekb(unsigned seg, unsigned off) {
    const uint32_t linear = ((seg & 0xFFFFu) << 4) + (off & 0xFFFFu);
    if (linear >= 0xA0000 && linear < 0xB0000) return bound->vga.read_a000(linear - 0xA0000);
    if (linear >= 0xB8000 && linear < 0xC0000) return bound->vga.read_b800(linear - 0xB8000);
    return 0xFF;
}

namespace {
// The A000h offset of seg:off when a run of n bytes from there stays inside the graphics
// window; other runs go byte by byte.
bool a000_run(unsigned seg, unsigned off, unsigned n, uint32_t& offset) {
    const uint32_t linear = ((seg & 0xFFFFu) << 4) + (off & 0xFFFFu);
    if (linear < 0xA0000 || linear + n > 0xB0000) return false;
    offset = linear - 0xA0000;
    return true;
}
} // namespace

void fmemset(unsigned seg, unsigned off, uint8_t value, unsigned n) {
    uint32_t offset;
    if (a000_run(seg, off, n, offset)) return bound->vga.fill_a000(offset, value, n);
    for (unsigned i = 0; i < n; ++i)
        pokeb(seg, off + i, value);
}

void fmemcpy(unsigned seg, unsigned off, const uint8_t* src, unsigned n) {
    uint32_t offset;
    if (a000_run(seg, off, n, offset)) return bound->vga.copy_to_a000(offset, src, n);
    for (unsigned i = 0; i < n; ++i)
        pokeb(seg, off + i, src[i]);
}

bool read_number(int32_t& out) {
    // Room for "-2147483648" and a little slack; the field on screen is ten columns.
    char line[16];
    line_escaped = bound->read_line(line, sizeof line) == pc::LineEnd::escape;
    if (line_escaped) return false;
    const char* p = line;
    while (*p == ' ')
        ++p;
    if (*p == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

void read_word(char* buf, std::size_t cap, bool esc_backs_out) {
    if (cap == 0) return;
    for (;;) {
        char line[128];
        const std::size_t line_cap = cap < sizeof line ? cap : sizeof line;
        line_escaped = bound->read_line(line, line_cap) == pc::LineEnd::escape;
        if (line_escaped && esc_backs_out) {
            buf[0] = '\0';
            return;
        }
        const char* p = line;
        while (*p == ' ')
            ++p;
        if (*p == '\0') continue; // blank lines are skipped, as stream extraction does
        std::size_t n = 0;
        while (p[n] != '\0' && p[n] != ' ' && n + 1 < cap) {
            buf[n] = p[n];
            ++n;
        }
        buf[n] = '\0';
        return;
    }
}

bool last_line_escaped() {
    return line_escaped;
}

void set_current_dir(std::string dir) {
    current_dir = dir.empty() ? "." : std::move(dir);
}

std::FILE* fopen(const char* name, const char* mode) {
    const std::string path = current_dir == "." ? std::string(name) : current_dir + "/" + name;
    return std::fopen(path.c_str(), mode);
}

void exit_program(int status) {
    bound->exit_program(status);
}

} // namespace dos
