// The order of a read: the computer players first (their keys are their own on every copy),
// then the entry screen's keys from the lobby, then the log, each key judged as it comes;
// with nothing left to play, this client's own next key goes to the server.
#include "rooms/room_keys.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "brakvik.h"
#include "keys/key_table.h"
#include "keys/key_token.h"
#include "pc/cp865.h"
#include "rooms/entry.h"

namespace rooms {

namespace {

// A person's keys waiting to be sent, at most: the rest of a burst is dropped.
constexpr std::size_t typed_limit = 32;

} // namespace

RoomKeys::RoomKeys(RoomSession& session, players::Computers& computers,
                   std::vector<pc::Key> script, bool scripted)
    : session_(session), computers_(computers), scripted_(scripted),
      script_(script.begin(), script.end()) {}

void RoomKeys::restart(pc::Machine& m) {
    const std::vector<pc::Key> entry = entry_keys(session_.lobby());
    entry_.assign(entry.begin(), entry.end());
    next_ = 0;
    // A copy built just after the Welcome has only part of the log yet: the rest it was told
    // of is caught up too, rather than played at the game's pace.
    catch_up_to_ = std::max(session_.log().size(), session_.log_announced());
    m.set_catching_up(catch_up_to_ > 0);
}

bool RoomKeys::counts(const view::Waiting& w, uint8_t seat) {
    // A read the rule gives to nobody is one no copy could wait at for ever: anyone's.
    return w.who != view::Waiting::Who::player || w.player == seat;
}

std::optional<pc::Key> RoomKeys::key_for(pc::Machine& m, const view::Waiting& who, bool) {
    session_.pump();
    if (session_.take_rebuild()) throw RoomRebuild{};
    // Refused for good (its reason is said at the end): the copy ends rather than wait for
    // keys that will not come; it is kept, and goes on alone with --continue.
    if (!session_.refused().empty()) throw pc::ProgramExit{1};
    // Asked at every read, as on a machine of its own: the computers watch the prices there
    // (which the same read asked again leaves as it was), and type when the read is theirs.
    if (std::optional<pc::Key> k = computers_.key_for(m, who, true)) return k;
    if (!entry_.empty()) {
        const pc::Key k = entry_.front();
        entry_.pop_front();
        return k;
    }
    for (int look = 0; look < 2; ++look) {
        if (std::optional<pc::Key> k = from_log(m, who)) return k;
        if (look > 0) break;
        // Still short of the log the server announced: nothing goes out until it is played.
        if (catching_up()) break;
        // Played up to the log's end: this client's own key goes out, and may be back at
        // once from a server close by.
        m.set_catching_up(false);
        send_own(m, who);
        session_.pump();
        if (session_.take_rebuild()) throw RoomRebuild{};
    }
    show_status(m, who);
    return std::nullopt;
}

std::optional<pc::Key> RoomKeys::from_log(pc::Machine& m, const view::Waiting& who) {
    const std::vector<RoomEntry>& log = session_.log();
    while (next_ < log.size()) {
        const RoomEntry& e = log[next_++];
        if (e.computer) {
            // From here on a computer plays the seat, on every copy alike: the hand-over is
            // an event of the keys, which the machine hands on (and a recording writes) at
            // this read before it asks again.
            if (std::optional<pc::Key> k = keys::hand_over_key(e.seat)) {
                m.set_catching_up(next_ < catch_up_to_);
                return k;
            }
            continue;
        }
        if (counts(who, e.seat)) {
            m.set_catching_up(next_ < catch_up_to_);
            pc::Key k = e.key;
            k.computer = false;
            return k;
        }
    }
    return std::nullopt;
}

void RoomKeys::show_status(pc::Machine& m, const view::Waiting& who) {
    const std::string s = status(m, who);
    if (s == shown_status_) return;
    shown_status_ = s;
    m.frontend().show_status(s);
}

void RoomKeys::person_typed(const pc::Key& k) {
    // Ctrl+K, which no screen of the game reads, is the host's: the seat the game waits
    // for, while its player is away, goes to a computer player.
    if (k.ascii == keys::ascii::ctrl_k) {
        hand_over_ = true;
        return;
    }
    if (scripted_ || typed_.size() >= typed_limit) return;
    typed_.push_back(k);
}

void RoomKeys::send_own(const pc::Machine& m, const view::Waiting& w) {
    if (std::exchange(hand_over_, false) && session_.is_host()) {
        const net::Lobby& l = session_.lobby();
        if (w.who == view::Waiting::Who::player && !players::Computers::computers_turn(m, w) &&
            static_cast<std::size_t>(w.player) < l.seats.size() && !l.seats[w.player].held)
            session_.send(net::HostCommand{net::HostAction::seat_to_computer,
                                           static_cast<uint8_t>(w.player), 0, 0});
    }
    std::deque<pc::Key>& own = scripted_ ? script_ : typed_;
    while (!own.empty() && session_.connected() && session_.keys_in_flight() == 0) {
        if (const std::optional<int> handed = keys::handed_over_seat(own.front())) {
            // A script's hand-over is the host's Ctrl+K for the seat it names, at its place
            // among the script's keys, whoever the game waits for.
            own.pop_front();
            const net::Lobby& l = session_.lobby();
            if (session_.is_host() && static_cast<std::size_t>(*handed) < l.seats.size() &&
                l.seats[*handed].kind == net::SeatKind::person)
                session_.send(net::HostCommand{net::HostAction::seat_to_computer,
                                               static_cast<uint8_t>(*handed), 0, 0});
            continue;
        }
        int seat = -1;
        if (w.who == view::Waiting::Who::player) {
            if (session_.holds(w.player)) seat = w.player;
        } else if (!session_.seats().empty()) {
            seat = session_.seats().front().seat;
        }
        const std::string token = keys::key_token(own.front());
        if (token.empty() || !keys::is_key_token(token)) {
            own.pop_front(); // a key the game has no notation for never reaches it
            continue;
        }
        if (seat < 0) {
            // Not this client's to type: a script waits for its turn, a person is told.
            if (scripted_) return;
            own.pop_front();
            dropped_note_ = "not your turn";
            continue;
        }
        own.pop_front();
        dropped_note_.clear();
        session_.send_key(static_cast<uint8_t>(seat), token);
    }
}

std::string RoomKeys::seat_name(int seat) const {
    if (Spillere && seat >= 0 && seat < AntSpillere && seat < 6) {
        const char* n = Spillere[seat].Navn;
        return pc::cp865_to_utf8(std::string_view(n, strnlen(n, sizeof Spillere[seat].Navn)));
    }
    const net::Lobby& l = session_.lobby();
    if (seat >= 0 && static_cast<std::size_t>(seat) < l.seats.size())
        return pc::cp865_to_utf8(l.seats[seat].name);
    return "?";
}

std::string RoomKeys::status(const pc::Machine& m, const view::Waiting& w) const {
    std::string s = "room ";
    s += session_.code().text();
    s += ": ";
    if (!session_.connected()) {
        s += session_.refused().empty() ? "connection lost, trying again" : "left the room";
        if (!session_.lost().empty()) s += " (" + session_.lost() + ")";
        return s;
    }
    if (w.who != view::Waiting::Who::player) {
        s += session_.role() == RoomSession::Role::watcher ? "watching" : "anyone may type";
        return s;
    }
    const std::string name = seat_name(w.player);
    if (players::Computers::computers_turn(m, w)) {
        s += name + " (computer) is playing";
    } else if (session_.holds(w.player)) {
        s += session_.seats().size() > 1 ? name + "'s turn (yours)" : "your turn";
    } else {
        s += "waiting for " + name;
        const net::Lobby& l = session_.lobby();
        if (static_cast<std::size_t>(w.player) < l.seats.size() && !l.seats[w.player].held)
            s += " (away)";
        if (!dropped_note_.empty()) s += "; " + dropped_note_;
        if (session_.is_host() && static_cast<std::size_t>(w.player) < l.seats.size() &&
            !l.seats[w.player].held)
            s += "; Ctrl+K: a computer plays the seat";
    }
    return s;
}

} // namespace rooms
