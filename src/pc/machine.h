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

class Machine;

// A player inside the program (the computer players, a room's log, a test's hands): asked at
// every read of a key, before the script, a paste and the front end.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // A read of a key looks at the game once (and again after each wait for the front end
    // it takes): whether the keyboard is this source's for the read, so that a person's keys
    // are dropped. What the source saw holds until the read is over (Machine::in_read).
    virtual bool look(Machine& m) = 0;
    // Asked after the look. When `free` (the keyboard holds nothing for a person, or the
    // source holds the keyboard): the key for this read, or nothing when it is not this
    // source's to type (the script, a paste or the front end give a person's key).
    // Otherwise the answer must be nothing.
    virtual std::optional<Key> key_for(Machine& m, bool free) = 0;
    // Whether the keyboard is this source's now, between reads (a front end delivers keys at
    // any moment): it must not change the source.
    virtual bool holds_keyboard(const Machine& m) const = 0;
    // A person's key (or paste) that the source's holding the keyboard kept from the game: a
    // source that types for people elsewhere takes it; others let it drop.
    virtual void person_typed(const Key&) {}
    // Whether, holding the keyboard and having given nothing for this read, the source may
    // still give its key: the machine then waits for the front end (which a source can wake)
    // and asks again, rather than reading the keyboard.
    virtual bool key_may_come(const Machine&) const { return false; }
    // A key before the keyboard has it: a person's as the front end delivers it, or a
    // script's typed ahead and waiting at the front of the buffer as a read looks. True: the
    // source took it, and the program never reads it.
    virtual bool takes_key(Machine&, const Key&) { return false; }
    // Told of every key the program reads, whoever typed it.
    virtual void delivered(Machine&, const Key&) {}
    // Whether the machine's delays end at once now (the picture is still shown, and input
    // looked at): asked as a delay begins and after each wait in it.
    virtual bool cuts_delays(Machine&) { return false; }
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

    // A source of keys inside the program (none: people only).
    void set_key_source(KeySource* s) {
        source_ = s;
        read_held_.reset();
    }
    // Whether the key the program is to read is the source's (a computer's, or another
    // seat's in a room), not a person's at this keyboard: the look of the read under way,
    // or, asked just before a read (a note at a wait for any key), the look it then goes by.
    bool keyboard_held_by_source();
    // Whether a read of a key has looked at the game and is not over (KeySource::look).
    bool in_read() const { return read_held_.has_value(); }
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
    // The read's look while one is under way, else the source asked now.
    bool source_holds_keyboard() const {
        return read_held_ ? *read_held_ : source_ && source_->holds_keyboard(*this);
    }
    void offer_ahead_keys(); // a script's keys typed ahead, to the source as a read looks
    bool delays_cut() { return source_ && source_->cuts_delays(*this); }

    Frontend& fe_;
    std::optional<uint8_t> pending_scan_;
    bool waiting_for_key_ = false;
    bool new_throw_ = false; // between start_throw_input() and end_throw_input()
    std::deque<Key> paste_;
    std::vector<Key> script_;
    std::size_t script_pos_ = 0;
    uint64_t keys_read_ = 0;
    std::function<void(const Key&)> key_listener_;
    std::function<void(const Key&)> event_listener_;
    KeySource* source_ = nullptr;
    std::optional<bool> read_held_; // the look of the read under way
    bool catching_up_ = false;
    bool drawless_ = false;
    std::optional<uint32_t> fixed_seed_;
    std::string stdout_on_screen_;
};

} // namespace pc
