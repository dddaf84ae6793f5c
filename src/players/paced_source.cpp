// The look of a read kept for the rest of it, the pauses before a computer's key, the hurry
// and its note on the status line.
#include "players/paced_source.h"

#include <algorithm>

#include "keys/codes.h"
#include "tilvalg.h"

namespace players {

bool PacedSource::look(pc::Machine& m) {
    who_ = view::whose_key(m);
    computer_ = hands_.playing_computer(m, who_);
    return hands_.holds_keyboard(m, who_);
}

std::optional<pc::Key> PacedSource::key_for(pc::Machine& m, bool free) {
    // Another computer's turn (or a person's) counts its reading pauses afresh.
    if (computer_ != read_seat_) {
        read_seat_ = computer_;
        read_spent_ms_ = 0;
    }
    if (computer_ < 0) hurry_ = false; // a person is to type: the computers' pace is theirs again
    show_note(m, computer_ >= 0);
    std::optional<pc::Key> k = hands_.key_for(m, who_, free);
    if (k && free && k->computer) pace_computer_key(m);
    return k;
}

bool PacedSource::holds_keyboard(const pc::Machine& m) const {
    return hands_.holds_keyboard(m, view::whose_key(m));
}

int PacedSource::playing_computer(const pc::Machine& m) const {
    return m.in_read() ? computer_ : hands_.playing_computer(m, view::whose_key(m));
}

bool PacedSource::takes_key(pc::Machine& m, const pc::Key& k) {
    if (!Tilvalg.Komfort || k.ascii != keys::ascii::space || playing_computer(m) < 0) return false;
    hurry_ = true;
    show_note(m, true);
    return true;
}

void PacedSource::delivered(pc::Machine& m, const pc::Key&) {
    // What the screen showed when this key was read, for the reading pace of the next.
    if (pace_.read_ms > 0 && !m.catching_up() && !m.drawless()) read_rows_.take(m.vga);
}

bool PacedSource::cuts_delays(pc::Machine& m) {
    // The hurry is the computers': a person's throw (its dice and walk) keeps its pace.
    if (hurry_ && playing_computer(m) < 0) hurry_ = false;
    return hurry_;
}

void PacedSource::pace_computer_key(pc::Machine& m) {
    if (hurry_ || m.catching_up() || m.drawless()) return;
    uint32_t pause_ms = pace_.pause_ms;
    if (pace_.read_ms > 0) {
        const uint32_t allowance_ms = reading_allowance_ms(pace_.read_ms);
        const uint32_t left_ms = read_spent_ms_ < allowance_ms ? allowance_ms - read_spent_ms_ : 0;
        const uint32_t read_ms =
            std::min(reading_pause_ms(pace_.read_ms, read_rows_.changed_rows(m.vga)), left_ms);
        read_spent_ms_ += read_ms;
        pause_ms += read_ms;
    }
    if (pause_ms > 0) m.delay(pause_ms);
}

void PacedSource::show_note(pc::Machine& m, bool computer_plays) {
    if (!pace_.note || m.drawless()) return;
    std::string note;
    if (computer_plays && Tilvalg.Komfort)
        note = hurry_ ? "Hurrying the computer players" : "A computer is playing: Space hurries it";
    if (note == shown_note_) return;
    shown_note_ = note;
    m.frontend().show_status(note);
}

} // namespace players
