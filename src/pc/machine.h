// The virtual PC as the game sees it: VGA card, console, keyboard with getch/kbhit, clock
// and random numbers. Blocking operations pump the front end; every key the program reads
// passes getch(), which is also where a recording is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/frontend.h"
#include "pc/keyboard.h"
#include "pc/random.h"
#include "pc/vga.h"

namespace pc {

// Thrown to end the program with an exit status; caught only by main.
struct ProgramExit {
    int status;
};

enum class LineEnd { enter, escape };

class Machine {
  public:
    explicit Machine(Frontend& fe);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Vga vga;
    Console console{vga};
    Keyboard keyboard;
    Rng rng;

    Frontend& frontend() { return fe_; }

    // Input choke point: a front end delivers a key. A key that arrives while the program
    // is not waiting in getch is marked as typed ahead.
    void type_key(Key k);
    // A paste from the front end: its keys are handed to getch one at a time, whenever the
    // buffer is empty and no scripted key is due (so no paste is cut at 15 keys, and a
    // recording replays it as keys typed at those reads). kbhit does not see them.
    void paste(const std::vector<Key>& keys);
    bool paste_pending() const { return !paste_.empty(); }
    // A new throw starts with an empty keyboard (front ends with a player only; scripts never
    // call it): the front end's keys in the buffer and a pending paste are dropped, and until
    // end_throw_input() (the throw's board has gone) keys typed ahead and pastes are dropped;
    // a key is kept only when the program waits for one and no other is waiting.
    void start_throw_input();
    void end_throw_input();
    // Keys typed at the moments the program waits for one, before the front end's keys.
    // A key marked `ahead` goes into the buffer as soon as the key before it was read.
    void set_script(std::vector<Key> keys);
    bool script_pending() const { return script_pos_ < script_.size(); }
    // Called with every key getch reads, typed-ahead mark included (for recording).
    void set_key_listener(std::function<void(const Key&)> listener) {
        key_listener_ = std::move(listener);
    }

    // Keys getch has read (an extended key counts once); a game going on from a kept state
    // starts from the count it was kept at.
    uint64_t keys_read() const { return keys_read_; }
    void set_keys_read(uint64_t n) { keys_read_ = n; }

    int getch();  // ASCII, or 0 followed by the scan code of an extended key
    bool kbhit(); // a byte is waiting; handles pending events, never blocks
    void delay(uint32_t ms);
    uint64_t millis() { return fe_.now_ms(); }

    // BIOS mode sets (3 and 13h), as the game's mode wrappers need them.
    void set_mode(uint8_t bios_mode);
    void set_text_80x50(); // mode 3, then the 8x8 font

    // conio's clrscr.
    void clear_screen();

    // Standard output: BIOS teletype on the screen, and the front end's copy.
    void stdout_write(const char* s, std::size_t n);
    // What standard output wrote since a mode set or clrscr last cleared the screen, as
    // UTF-8: the part the screen still shows, which is what reaches the shell at the end.
    const std::string& stdout_on_screen() const { return stdout_on_screen_; }

    // Seeding: `randomize` uses the fixed seed when one was given, else the clock.
    void set_fixed_seed(std::optional<uint32_t> s) { fixed_seed_ = s; }
    uint32_t randomize();

    // Line input at the cursor with echo in the current attribute: Backspace edits,
    // extended keys are ignored, Enter or Esc ends it. At most cap-1 characters, always
    // terminated.
    LineEnd read_line(char* buf, std::size_t cap);

    [[noreturn]] void exit_program(int status);

  private:
    void feed_ahead_keys();

    Frontend& fe_;
    std::optional<uint8_t> pending_scan_;
    bool waiting_for_key_ = false;
    bool new_throw_ = false; // between start_throw_input() and end_throw_input()
    std::deque<Key> paste_;
    std::vector<Key> script_;
    std::size_t script_pos_ = 0;
    uint64_t keys_read_ = 0;
    std::function<void(const Key&)> key_listener_;
    std::optional<uint32_t> fixed_seed_;
    std::string stdout_on_screen_;
};

} // namespace pc
