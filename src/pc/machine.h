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
#include "pc/reading_pace.h"
#include "pc/vga.h"

namespace pc {

// Thrown to end the program with an exit status; caught only by main.
struct ProgramExit {
    int status;
};

enum class LineEnd { enter, escape };

class Machine;

// A player inside the program (the computer players, a test's hands): asked at every read of
// a key, before the script, a paste and the front end.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // Asked at every read of a key, so that the source sees the game as it goes. When `free`
    // (the keyboard holds nothing for a person, or the source holds the keyboard): the key
    // for this read, or nothing when it is not this source's to type (the script, a paste or
    // the front end give a person's key). Otherwise the answer must be nothing.
    virtual std::optional<Key> key_for(Machine& m, bool free) = 0;
    // Whether the keyboard is this source's now, so that a person's keys are dropped. Asked
    // whenever a front end delivers a key, at any moment: it must not change the source.
    virtual bool holds_keyboard(const Machine& m) const = 0;
    // A person's key (or paste) that the source's holding the keyboard kept from the game: a
    // source that types for people elsewhere takes it; others let it drop.
    virtual void person_typed(const Key&) {}
    // Whether, holding the keyboard and having given nothing for this read, the source may
    // still give its key: the machine then waits for the front end (which a source can wake)
    // and asks again, rather than reading the keyboard.
    virtual bool key_may_come(const Machine&) const { return false; }
    // The seat of the computer player playing now (its key is awaited, or its throw's board
    // shows), else -1: a person's Space then hurries it, where people have the input
    // comforts, and its reading pauses share one allowance a turn.
    virtual int playing_computer(const Machine&) const { return -1; }
};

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
    // The comforts of a player at a keyboard (and of a recording of one): Esc backs out of
    // the game's dialogs, and a refused number is blanked as wide as it was echoed. Off, keys
    // mean what they always meant, so scripts written for that replay as written.
    void set_input_comfort(bool on) { input_comfort_ = on; }
    bool input_comfort() const { return input_comfort_; }
    // Whether the entry screen offers the computer players' levels (a game of this port's
    // own, or a recording of one); off, a computer is the one every older game had.
    void set_computer_levels(bool on) { computer_levels_ = on; }
    bool computer_levels() const { return computer_levels_; }
    // Keys typed at the moments the program waits for one, before the front end's keys.
    // A key marked `ahead` goes into the buffer as soon as the key before it was read.
    void set_script(std::vector<Key> keys);
    bool script_pending() const { return script_pos_ < script_.size(); }
    // Called with every key getch reads, typed-ahead mark included, and every event it meets
    // (for recording).
    void set_key_listener(std::function<void(const Key&)> listener) {
        key_listener_ = std::move(listener);
    }
    // Called, after the key listener, with each event in the stream of keys (Key::event) where
    // a read meets it, from a source or the script; the read then asks its sources again.
    void set_event_listener(std::function<void(const Key&)> listener) {
        event_listener_ = std::move(listener);
    }

    // A source of keys inside the program (none: people only), and the pause before each of
    // its keys so that people can follow (0: none).
    void set_key_source(KeySource* s) { source_ = s; }
    // Whether the key the program waits for now is the source's (a computer's, or another
    // seat's in a room), not a person's at this keyboard.
    bool keyboard_held_by_source() const { return source_holds_keyboard(); }
    void set_source_pause_ms(uint32_t ms) { source_pause_ms_ = ms; }
    // The reading pace (0: off): before a computer's key, a further pause that grows with
    // the rows of the screen that changed since the key before (pc/reading_pace.h).
    void set_read_pace_ms(uint32_t ms) { read_pace_ms_ = ms; }
    // With the input comforts, a person's Space while a computer plays (or a script's Space
    // typed ahead and waiting at a computer's read) hurries the computers: no pauses of
    // theirs and the game's delays cut short, until a read a person is to type. The Space
    // never reaches the game; the game reads the same keys either way.
    bool hurried() const { return hurry_; }
    // Whether the front end's status line says, while a computer plays, that Space hurries
    // it (not in rooms, whose status line is their own).
    void set_hurry_note(bool on) { hurry_note_ = on; }
    // Catching up with keys already played (a game rebuilt from a log): delays end at once
    // and nothing is shown while keys come, so that hundreds of throws take moments. The
    // game reads the same keys either way; only the front end's clock and picture differ.
    void set_catching_up(bool on) { catching_up_ = on; }
    bool catching_up() const { return catching_up_; }

    // A machine no one watches (play-outs of the game on a machine of their own): no pixel
    // or palette writes (pc::Vga::set_drawless), no delays and no pauses, nothing presented
    // to the front end (no frames, no status line, no copy of standard output); the game's
    // own drawing routines return at once.
    // The text screen, the cursor, the screen mode and the game itself are as on any machine,
    // so the same keys play the same game. Off (the default) changes nothing.
    void set_drawless(bool on) {
        drawless_ = on;
        vga.set_drawless(on);
    }
    bool drawless() const { return drawless_; }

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
    Key next_key();                // the next key or event for a read, waiting for one
    void take_event(const Key& k); // an event met by a read: heard, never read by the game
    void wait_for_front_end(); // shows the picture and waits for input or a wake
    int deliver(const Key& k); // a key read: recorded, and the script's keys typed ahead after it
    bool source_holds_keyboard() const { return source_ && source_->holds_keyboard(*this); }
    int playing_computer() const { return source_ ? source_->playing_computer(*this) : -1; }
    bool hurry_by(const Key& k); // a person's Space while a computer plays
    void take_scripted_hurry();
    void pace_computer_key();
    void show_hurry_note(bool computer_plays);
    void new_reading_turn(int seat);

    Frontend& fe_;
    std::optional<uint8_t> pending_scan_;
    bool waiting_for_key_ = false;
    bool new_throw_ = false; // between start_throw_input() and end_throw_input()
    bool input_comfort_ = false;
    bool computer_levels_ = false;
    std::deque<Key> paste_;
    std::vector<Key> script_;
    std::size_t script_pos_ = 0;
    uint64_t keys_read_ = 0;
    std::function<void(const Key&)> key_listener_;
    std::function<void(const Key&)> event_listener_;
    KeySource* source_ = nullptr;
    uint32_t source_pause_ms_ = 0;
    uint32_t read_pace_ms_ = 0;
    ScreenRows read_rows_; // the screen at the last key read, for the reading pace
    int read_seat_ = -1;         // the computer whose turn's reading pauses are counted
    uint32_t read_spent_ms_ = 0; // ... and what they came to
    bool hurry_ = false;
    bool hurry_note_ = false;
    std::string shown_note_;
    bool catching_up_ = false;
    bool drawless_ = false;
    std::optional<uint32_t> fixed_seed_;
    std::string stdout_on_screen_;
};

} // namespace pc
