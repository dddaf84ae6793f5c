// The lobby is drawn again whenever what it shows changes, and waits for a key or a message
// from the server, whichever comes first.
#include "rooms/lobby.h"

#include <cstdio>

#include "keys/key_table.h"
#include "pc/dos.h"

namespace rooms {

namespace {

// The limits a host starts with, until he types his own: the smallest game.
constexpr int32_t default_upper = net::min_upper, default_lower = net::max_lower;

// A limit as the entry screen writes it: thousands set apart by commas.
std::string with_commas(int32_t v) {
    const std::string digits = std::to_string(v);
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    std::string s;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counted from the right end: 1234567 gets a comma before its 2nd and 5th digits,
        // 1,234,567. Passing over the first digit, which follows any minus sign, keeps -500000
        // from becoming -,500,000.
        if (i > first && (digits.size() - i) % 3 == 0) s += ',';
        s += digits[i];
    }
    return s;
}

// Writes the whole row, cut or padded with spaces to its width, so whatever stood there before is
// wiped and an empty text clears the row.
void line(int y, int attr, const std::string& text) {
    dos::gotoxy(1, y);
    dos::textattr(attr);
    std::string padded = text.substr(0, 80);
    padded.resize(80, ' ');
    // The last cell of the screen is left alone, so that the screen does not scroll.
    if (y == 25) padded.resize(79);
    dos::cputs(padded.c_str());
}

std::string seat_line(const net::Lobby& l, std::size_t i, const RoomSession& s) {
    const net::LobbySeat& seat = l.seats[i];
    std::string out = "  Seat " + std::to_string(i + 1) + "  ";
    std::string name = seat.kind == net::SeatKind::computer ? "(a computer)" : seat.name;
    // Cut or padded to a fixed width, so that the words after it line up from seat to seat.
    name.resize(14, ' ');
    out += name;
    if (seat.kind == net::SeatKind::person) out += seat.held ? "here " : "away ";
    if (seat.host) out += " host";
    if (s.holds(static_cast<int>(i))) out += "  (you)";
    return out;
}

// Seats ready to play: a computer's counts at once, a person's only while it is held, so a seat
// shown as away does not count.
int filled(const net::Lobby& l) {
    int n = 0;
    for (const net::LobbySeat& s : l.seats)
        n += s.kind == net::SeatKind::computer || s.held;
    return n;
}

// Paints the whole screen from the session's present state, blanking every row first, so nothing
// from an earlier drawing is left when seats, limits or the note change.
void draw(const RoomSession& s, const LobbyOptions& o, const std::string& note) {
    const net::Lobby& l = s.lobby();
    for (int y = 1; y <= 25; ++y)
        line(y, 0x17, "");
    line(2, 0x1F, std::string("  Brakvik room ") + std::string(s.code().text()));
    int y = 4;
    if (s.welcomed() && o.join_lines)
        for (const std::string& j : o.join_lines(std::string(s.code().text())))
            line(y++, 0x17, "  " + j);
    // Seats start at a fixed row however many join lines were written; rows 4 to 7 are what those
    // lines have to themselves.
    y = 8;
    for (std::size_t i = 0; i < l.seats.size(); ++i)
        line(y++, 0x1E, seat_line(l, i, s));
    y = 15;
    if (l.limits_typed) {
        line(y++, 0x17, "  Upper limit for result: " + std::to_string(l.upper));
        line(y++, 0x17, "  Lower limit for result: " + std::to_string(l.lower));
    }
    if (s.is_host())
        line(21, 0x1F, "  F2 a computer player   L limits   C seat to a computer   S start   Esc leave");
    else
        line(21, 0x1F, "  Waiting for the host to start the game.   Esc leave");
    if (!note.empty()) line(23, 0x1E, "  " + note);
}

// Reads a number after a prompt on line 23; nothing when Esc or no number was typed.
std::optional<int32_t> ask_number(const std::string& prompt) {
    line(23, 0x1E, "  " + prompt);
    // Columns count from 1 and the text is indented by two, so a 35-character prompt fills columns
    // 3 to 37 and the number is typed from column 38.
    dos::gotoxy(static_cast<int>(prompt.size()) + 3, 23);
    int32_t n = 0;
    if (!dos::read_number(n) || dos::last_line_escaped()) return std::nullopt;
    return n;
}

} // namespace

std::vector<std::string> ask_names(pc::Machine& m) {
    std::vector<std::string> names;
    for (int y = 1; y <= 25; ++y)
        line(y, 0x17, "");
    line(2, 0x1F, "  Brakvik: playing in a room");
    line(4, 0x17, "  Your name, as the other players will see it. Players who share this");
    line(5, 0x17, "  keyboard type a name each; Enter on an empty line ends the list.");
    // The label and row follow the number of names taken, so a line that gives no valid name is
    // asked again in the same place.
    while (names.size() < net::max_seats) {
        const std::string label = "  Name " + std::to_string(names.size() + 1) + ": ";
        line(8 + static_cast<int>(names.size()), 0x1E, label);
        dos::gotoxy(static_cast<int>(label.size()) + 1, 8 + static_cast<int>(names.size()));
        char buf[20] = {};
        // Esc at any name, not just the first, drops the names already typed and returns an empty
        // list.
        if (m.read_line(buf, sizeof buf) == pc::LineEnd::escape) return {};
        // The first word of the line; an empty line ends the list.
        std::string name(buf);
        // Leading spaces go first, so "  Ola Hansen" gives "Ola"; a line of spaces alone becomes
        // empty and is treated as an empty line.
        name.erase(0, name.find_first_not_of(' '));
        name = name.substr(0, name.find(' '));
        if (name.empty()) {
            // An empty line ends the list only once there is a name; before that the first name is
            // asked for again.
            if (!names.empty()) break;
            continue;
        }
        if (name.size() > net::max_name) name.resize(net::max_name);
        if (net::is_seat_name(name)) names.push_back(name);
    }
    return names;
}

LobbyEnd run_lobby(pc::Machine& m, RoomSession& s, const LobbyOptions& o) {
    dos::textmode(3);
    // These two flags outlive each turn of the loop, so the host's set-up and the automatic start
    // are each sent once, though the conditions for them stay true on later turns.
    bool set_up = false;
    bool start_sent = false;
    std::string note = "Connecting...";
    for (;;) {
        // Messages are taken in before anything is decided or drawn, so each turn works on the
        // newest lobby; the start of the game is seen here too, as a change in that lobby.
        s.pump();
        if (!s.refused().empty()) return LobbyEnd::refused;
        if (s.welcomed()) {
            const net::Lobby& l = s.lobby();
            if (l.started) return LobbyEnd::started;
            if (note == "Connecting...") note.clear();
            if (s.is_host() && !set_up) {
                set_up = true;
                // Without a screen to show it on, the code goes where a script can read it.
                if (!o.interactive)
                    std::fprintf(stderr, "brakvik: room %s\n", std::string(s.code().text()).c_str());
                // Only a room without limits gets the default ones, so limits already set are not
                // overwritten.
                if (!l.limits_typed)
                    s.send(net::HostCommand{net::HostAction::limits, 0, default_upper, default_lower});
                for (int i = 0; i < o.computers; ++i)
                    s.send(net::HostCommand{net::HostAction::add_computer, 0, 0, 0});
            }
            // Waits until the lobby itself shows the limits as typed, so the start does not go out
            // ahead of the set-up sent above. With start_with 3, two held seats and one computer
            // are enough.
            if (s.is_host() && o.start_with > 0 && !start_sent && l.limits_typed &&
                filled(l) >= o.start_with) {
                start_sent = true;
                s.send(net::HostCommand{net::HostAction::start, 0, 0, 0});
            }
        }
        // The note is compared by its text, so a restored connection clears this message alone and
        // leaves any other standing.
        constexpr const char* lost = "Connection lost; trying again...";
        if (!s.connected() && s.welcomed()) note = lost;
        else if (note == lost) note.clear();
        if (o.interactive) draw(s, o, note);
        // With no key waiting, the picture is shown and the loop sleeps; on waking it starts over,
        // so a message is pumped and drawn before the keyboard is looked at again.
        if (!m.kbhit()) {
            m.frontend().present(m);
            m.frontend().wait(m, -1);
            continue;
        }
        int c = m.getch();
        // A special key such as F2 comes as a 0 followed by its scan code; the second half is read
        // at once, or the next turn would take it for a key of its own.
        const int ext = c == 0 ? m.getch() : 0;
        if (c == keys::ascii::escape) return LobbyEnd::left;
        // Esc is dealt with above, so anyone can leave, even before the Welcome; all other keys
        // are the host's and are dropped for the rest.
        if (!s.welcomed() || !s.is_host()) continue;
        note.clear();
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        if (c == 0 && ext == keys::function_key(2).scan) {
            if (s.lobby().seats.size() < net::max_seats)
                s.send(net::HostCommand{net::HostAction::add_computer, 0, 0, 0});
            else
                note = "All six seats are taken.";
        } else if (c == 'L') {
            const auto upper =
                ask_number("Upper limit for result (min " + with_commas(net::min_upper) + "): ");
            // Esc or no number at the upper limit skips this question, and the limits then stay as
            // they were.
            const auto lower =
                upper ? ask_number("Lower limit for result (max " + with_commas(net::max_lower) +
                                   "): ")
                      : std::nullopt;
            if (upper && lower && net::limits_in_range(*upper, *lower))
                s.send(net::HostCommand{net::HostAction::limits, 0, *upper, *lower});
            else
                note = "Limits unchanged: the upper is at least " + std::to_string(net::min_upper) +
                       ", the lower at most " + std::to_string(net::max_lower) + ".";
        } else if (c == 'C') {
            const auto seat = ask_number("Seat to hand to a computer player: ");
            // Seats are numbered from 1 on the screen and from 0 in the command: 3 typed sends 2.
            // The test for at least 1 comes before the cast, which would turn a negative number
            // into a huge one.
            if (seat && *seat >= 1 && static_cast<std::size_t>(*seat) <= s.lobby().seats.size())
                s.send(net::HostCommand{net::HostAction::seat_to_computer,
                                        static_cast<uint8_t>(*seat - 1), 0, 0});
        } else if (c == 'S') {
            // Three seats with one person away still pass, since two are filled. Sending the start
            // does not end the loop; that happens when the lobby comes back as started.
            if (filled(s.lobby()) < 2 || s.lobby().seats.size() < 2)
                note = "Two or more filled seats are needed to start.";
            else
                s.send(net::HostCommand{net::HostAction::start, 0, 0, 0});
        }
    }
}

} // namespace rooms
