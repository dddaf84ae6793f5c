// The machine's blocking operations: getch, kbhit and delay pump the front end; getch is
// the one place every key is read, so it is also where recording and scripted typing happen.
#include "pc/machine.h"

#include <string>

#include "keys/codes.h"
#include "pc/cp865.h"

namespace pc {

Machine::Machine(Frontend& fe) : fe_(fe) {}

void Machine::type_key(Key k) {
    k.live = true;
    if (source_ && source_->takes_key(*this, k)) return;
    // A computer's turn: people's keys are not given to it.
    if (source_holds_keyboard()) {
        source_->person_typed(k);
        return;
    }
    k.ahead = !waiting_for_key_;
    // From a throw's start to its play screen only the one key the program asks for counts.
    if (new_throw_ && (k.ahead || !keyboard.empty())) return;
    keyboard.push(k);
}

void Machine::paste(const std::vector<Key>& keys) {
    if (source_holds_keyboard()) {
        for (Key k : keys) {
            k.live = true;
            source_->person_typed(k);
        }
        return;
    }
    if (new_throw_) return;
    for (Key k : keys) {
        k.live = true;
        paste_.push_back(k);
    }
}

void Machine::start_throw_input() {
    keyboard.drop_live();
    paste_.clear();
    new_throw_ = true;
}

void Machine::end_throw_input() {
    new_throw_ = false;
}

void Machine::set_script(std::vector<Key> keys) {
    script_ = std::move(keys);
    script_pos_ = 0;
}

void Machine::feed_ahead_keys() {
    while (script_pos_ < script_.size() && script_[script_pos_].ahead) {
        if (!keyboard.push(script_[script_pos_])) break;
        ++script_pos_;
    }
}

int Machine::getch() {
    // The read's look is over when getch returns, or is left by an exception.
    struct ReadOver {
        std::optional<bool>& held;
        ~ReadOver() { held.reset(); }
    } read_over{read_held_};
    if (pending_scan_) {
        const uint8_t s = *pending_scan_;
        pending_scan_.reset();
        return s;
    }
    for (;;) {
        const Key k = next_key();
        if (k.event == 0) return deliver(k);
        take_event(k);
        // The event may have changed whose key the game waits for: the read looks again.
        read_held_.reset();
    }
}

Key Machine::next_key() {
    // A look taken just before this read (keyboard_held_by_source) is its first.
    bool looked = read_held_.has_value();
    while (source_) {
        // A computer's key is its own: people's keys are dropped, and keys a script typed
        // ahead stay in the buffer for the person they were typed for.
        if (!looked) read_held_ = source_->look(*this);
        looked = false;
        const bool holds = *read_held_;
        if (holds) keyboard.drop_live();
        offer_ahead_keys();
        const bool free = holds || keyboard.empty();
        if (std::optional<Key> k = source_->key_for(*this, free); k && free) {
            k->ahead = false;
            k->live = false;
            return *k;
        }
        if (!holds || !source_->key_may_come(*this)) break;
        wait_for_front_end();
    }
    while (keyboard.empty()) {
        if (script_pos_ < script_.size()) {
            Key k = script_[script_pos_++];
            keyboard.push(k);
            break;
        }
        if (!paste_.empty()) {
            Key k = paste_.front();
            paste_.pop_front();
            k.ahead = false; // read as the program asked for it, like a key typed then
            keyboard.push(k);
            break;
        }
        wait_for_front_end();
    }
    return keyboard.pop();
}

void Machine::take_event(const Key& k) {
    if (key_listener_) key_listener_(k);
    if (event_listener_) event_listener_(k);
    feed_ahead_keys();
}

void Machine::wait_for_front_end() {
    if (!catching_up_ && !drawless_) fe_.present(*this);
    waiting_for_key_ = true;
    try {
        fe_.wait(*this, -1);
    } catch (...) {
        waiting_for_key_ = false;
        throw;
    }
    waiting_for_key_ = false;
}

bool Machine::keyboard_held_by_source() {
    if (!source_) return false;
    if (!read_held_) read_held_ = source_->look(*this);
    return *read_held_;
}

void Machine::offer_ahead_keys() {
    // A script's keys stand for a person's: keys typed ahead that wait at a source's read
    // were typed while it played. A key the source does not take, and all after it, stay.
    while (!keyboard.empty()) {
        const Key k = keyboard.front();
        if (!k.ahead || k.live || !source_->takes_key(*this, k)) break;
        keyboard.pop();
    }
}

int Machine::deliver(const Key& k) {
    if (source_) source_->delivered(*this, k);
    // A computer's keys are neither recorded nor counted: its replay types them again.
    if (!k.computer) ++keys_read_;
    if (key_listener_ && !k.computer) key_listener_(k);
    feed_ahead_keys();
    if (k.ascii == 0) {
        pending_scan_ = k.scan;
        return 0;
    }
    return k.ascii;
}

bool Machine::kbhit() {
    if (pending_scan_) return true;
    fe_.wait(*this, 0);
    return !keyboard.empty();
}

void Machine::delay(uint32_t ms) {
    if (catching_up_ || drawless_) return;
    const uint64_t end = fe_.now_ms() + ms;
    fe_.present(*this);
    // Cut short: the picture is shown, and input still looked at, but no time is waited.
    if (delays_cut()) {
        fe_.wait(*this, 0);
        return;
    }
    for (;;) {
        const uint64_t now = fe_.now_ms();
        if (now >= end || delays_cut()) break;
        fe_.wait(*this, static_cast<int>(end - now));
    }
}

void Machine::set_mode(uint8_t bios_mode) {
    vga.bios_set_mode(bios_mode);
    console.reset();
    stdout_on_screen_.clear();
}

void Machine::clear_screen() {
    console.clrscr();
    stdout_on_screen_.clear();
}

void Machine::set_text_80x50() {
    set_mode(0x03);
    vga.bios_load_8x8_font();
}

void Machine::stdout_write(const char* s, std::size_t n) {
    std::string utf8;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<uint8_t>(s[i]);
        // DOS text streams write a line break as CR LF.
        if (c == '\n') console.teletype('\r');
        console.teletype(c);
        if (c == '\n' || c == '\r' || c == '\b' || c == '\a')
            utf8 += static_cast<char>(c);
        else
            append_utf8(utf8, cp865_to_unicode(c));
    }
    stdout_on_screen_ += utf8;
    if (!drawless_) fe_.stdout_text(utf8.data(), utf8.size());
}

uint32_t Machine::randomize() {
    const uint32_t seed = fixed_seed_ ? *fixed_seed_ : clock_seed();
    rng.seed(seed);
    return seed;
}

LineEnd Machine::read_line(char* buf, std::size_t cap) {
    std::size_t len = 0;
    if (cap == 0) return LineEnd::enter;
    buf[0] = '\0';
    for (;;) {
        const int c = getch();
        if (c == 0) {
            getch(); // the scan code of an extended key: ignored
            continue;
        }
        if (c == keys::ascii::enter) break;
        if (c == keys::ascii::escape) {
            buf[len] = '\0';
            return LineEnd::escape;
        }
        if (c == keys::ascii::backspace) {
            if (len > 0) {
                --len;
                console.putch('\b');
                console.putch(' ');
                console.putch('\b');
            }
            continue;
        }
        if (c < ' ' || len + 1 >= cap) continue;
        buf[len++] = static_cast<char>(c);
        console.putch(static_cast<uint8_t>(c));
    }
    buf[len] = '\0';
    return LineEnd::enter;
}

void Machine::exit_program(int status) {
    throw ProgramExit{status};
}

} // namespace pc
