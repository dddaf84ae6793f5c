// The history's entries: kept, written as text and as bytes, and checked.
#include "keep/history.h"

#include <cstring>

#include "files/bytes.h"

namespace keep {

// Trims from the front after the push, so the list holds at most `capacity` entries: with 300
// kept, the next one pushes out the oldest.
void History::add(const Hendelse& h) {
    entries_.push_back(h);
    while (entries_.size() > capacity)
        entries_.pop_front();
}

void History::assign(const std::vector<Hendelse>& entries) {
    // Keeps the newest entries, which stand at the end: 305 given means 5 skipped. The comparison
    // comes first because the unsigned subtraction would wrap around for a shorter list.
    const std::size_t skip = entries.size() > capacity ? entries.size() - capacity : 0;
    entries_.assign(entries.begin() + static_cast<std::ptrdiff_t>(skip), entries.end());
}

namespace {

using S = Hendelsesslag;

// A name buffer of the game up to its terminator (or its end), blanks at the end dropped.
std::string text_of(const char* buf, std::size_t cap) {
    // strnlen stops at `cap`, so a name that fills its buffer without a terminator is not read
    // past its end.
    std::string s(buf, strnlen(buf, cap));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string player(int p) {
    if (!Spillere || p < 0 || p >= 6) return "?";
    return text_of(Spillere[p].Navn, sizeof Spillere[p].Navn);
}

// A square by its name, or by what it is where the board gives it none.
std::string square(int g) {
    // Must come before the lookups below, since `g` indexes both GateNavn and NrType; 40 is the
    // last square.
    if (g < 0 || g > 40) return "?";
    std::string name = GateNavn[g].Navn ? text_of(GateNavn[g].Navn, 20) : std::string();
    if (!name.empty()) return name;
    switch (NrType[g]) {
    case 0:
        return "START";
    case 2:
        return "Chance";
    case 3:
        return "Tax";
    case 7:
        return "Jail";
    case 8:
        return "Go to jail";
    default:
        return std::string("square ").append(std::to_string(g));
    }
}

std::string stock(int t) {
    if (t < 0 || t > 9) return "?";
    // Zeroed so that text_of finds a terminator after whatever finnavn writes into the start of
    // it.
    char name[20] = {};
    Aksjer[t].finnavn(name);
    return text_of(name, sizeof name);
}

std::string money(int32_t v) {
    return std::string("$").append(std::to_string(v));
}

// The card's lines run together as one sentence: blanks closed up, a word broken over two
// lines with a hyphen joined again.
std::string card(int k) {
    if (!LykkeKort || k < 0 || k >= 30) return "?";
    std::string out;
    for (const char* line : LykkeKort[k].Tekst) {
        if (!line) continue;
        std::string words;
        // A run of blanks is only remembered here and written as one space when the next letter
        // comes, so blanks at either end of the line vanish: "  Pay   $50 " becomes "Pay $50".
        bool blank = true;
        for (std::size_t i = 0; i < 45 && line[i] != '\0'; ++i) {
            if (line[i] == ' ') {
                blank = true;
                continue;
            }
            if (blank && !words.empty()) words += ' ';
            blank = false;
            words += line[i];
        }
        if (words.empty()) continue;
        // "hos-" followed by "pital" gives "hospital"; a line without the hyphen gets a space
        // before the next one. Blank lines were skipped above, so they add no second space.
        if (!out.empty() && out.back() == '-')
            out.pop_back();
        else if (!out.empty())
            out += ' ';
        out += words;
    }
    return out;
}

std::string line_of(const Hendelse& h) {
    const std::string who = player(h.Spiller);
    switch (h.Slag) {
    case S::kast:
        // For a throw the amount and the count are the two dice, each 1 to 6.
        return who + " threw " + std::to_string(h.Beloep) + " and " + std::to_string(h.Antall) +
               " and landed on " + square(h.Gate) + ".";
    case S::kjoep:
        return who + " bought " + square(h.Gate) + " for " + money(h.Beloep) + ".";
    case S::hus:
    case S::hotell:
        return who + " built a " + (h.Slag == S::hus ? "house" : "hotel") + " on " +
               square(h.Gate) + " for " + money(h.Beloep) + ".";
    case S::leie:
        return who + " paid " + player(h.Annen) + " " + money(h.Beloep) + " rent for " +
               square(h.Gate) + ".";
    case S::takst: {
        // The range is tested before NrType is read, because an entry may come here unchecked.
        const bool ferry = h.Gate >= 0 && h.Gate <= 40 && NrType[h.Gate] == 4;
        return who + " paid " + player(h.Annen) + " " + money(h.Beloep) +
               (ferry ? " for a cruise on " : " for a flight with ") + square(h.Gate) + ".";
    }
    case S::skatt:
        return who + " paid " + money(h.Beloep) + " in tax to the bank.";
    case S::fengsel_ut:
        return who + " paid " + money(h.Beloep) + " to get out of jail.";
    case S::lykkekort:
        return who + " drew a card: " + card(h.Gate);
    case S::bytte: {
        std::string what;
        // In an exchange square 0 means that no square changed hands and amount 0 that no money
        // did. With both set the text reads "<square> and $500", with neither "nothing".
        if (h.Gate != 0) what = square(h.Gate);
        if (h.Beloep != 0) what += (what.empty() ? "" : " and ") + money(h.Beloep);
        if (what.empty()) what = "nothing";
        return "Exchange: " + who + " gave " + player(h.Annen) + " " + what + ".";
    }
    case S::aksjekjoep:
    case S::aksjesalg:
        return who + (h.Slag == S::aksjekjoep ? " bought " : " sold ") + std::to_string(h.Antall) +
               " " + stock(h.Gate) + " shares for " + money(h.Beloep) + ".";
    case S::laan:
        return who + " borrowed " + money(h.Beloep) + " from the bank.";
    case S::nedbetaling:
        return who + " paid back " + money(h.Beloep) + " of the loan.";
    // The amount is negative here: -1200 reads "$1200 short". It is widened before the sign is
    // turned, as the lowest int32_t has no positive counterpart.
    case S::tvangslaan:
        return who + " was $" + std::to_string(-int64_t{h.Beloep}) +
               " short: a loan was fixed, with a $5000 fee.";
    case S::kastet_ut:
        return who + " was thrown out of the game.";
    }
    // Reached by a kind without a case above, which get_history_entry can produce because it casts
    // the byte as it stands.
    return who + " did something unknown.";
}

bool between(long v, long low, long high) {
    return v >= low && v <= high;
}

} // namespace

std::string history_line(const Hendelse& h, std::size_t width) {
    std::string s = line_of(h);
    if (s.size() <= width) return s;
    // Too long (a card's whole text): cut at a word, and said to go on.
    const std::size_t room = width > 3 ? width - 3 : 0;
    // With width 78 `room` is 75, leaving three places for the dots. The cut falls on the last
    // blank at or before index 75, but only if that lies beyond 37; otherwise one long word would
    // cost over half the line, so it is cut at 75 instead.
    const std::size_t blank = s.rfind(' ', room);
    s.resize(blank != std::string::npos && blank > room / 2 ? blank : room);
    // Below width 3 `room` is 0 and only as many dots as fit are written: width 2 gives "..".
    return s + std::string("...").substr(0, width - s.size());
}

void put_history_entry(std::vector<uint8_t>& out, const Hendelse& h) {
    files::ByteWriter w(out);
    // The order and sizes here must match get_history_entry and add up to history_entry_size: four
    // single bytes and two of four bytes make 12.
    w.u8(static_cast<uint8_t>(h.Slag));
    w.u8(static_cast<uint8_t>(h.Spiller));
    w.u8(h.Annen < 0 ? uint8_t{0xFF} : static_cast<uint8_t>(h.Annen));
    w.u8(static_cast<uint8_t>(h.Gate));
    w.i32(h.Beloep);
    w.i32(h.Antall);
}

Hendelse get_history_entry(std::span<const uint8_t> in) {
    files::ByteReader r(in);
    Hendelse h;
    h.Slag = static_cast<Hendelsesslag>(r.u8());
    h.Spiller = r.u8();
    const uint8_t other = r.u8();
    // FFh turns back into -1, the value history_entry_in_range demands for kinds that have no
    // other player.
    h.Annen = other == 0xFF ? -1 : other;
    h.Gate = r.u8();
    h.Beloep = r.i32();
    h.Antall = r.i32();
    return h;
}

bool history_entry_in_range(const Hendelse& h, int players) {
    const auto kind = static_cast<int>(h.Slag);
    if (!between(kind, 0, AntHendelsesslag - 1) || !between(h.Spiller, 0, players - 1))
        return false;
    const bool with_other = h.Slag == S::leie || h.Slag == S::takst || h.Slag == S::bytte;
    // Kinds between two players need a second one in the game who is not the first; the rest must
    // carry -1.
    if (with_other ? !between(h.Annen, 0, players - 1) || h.Annen == h.Spiller : h.Annen != -1)
        return false;

    // Gate is a square, card or stock number depending on the kind, so its limits do too. Kinds
    // left to the default must have 0.
    long square_low = 0, square_high = 0;
    switch (h.Slag) {
    case S::kast:
    case S::kjoep:
    case S::hus:
    case S::hotell:
    case S::leie:
    case S::takst:
        square_low = 1;
        square_high = 40;
        break;
    // The lower limit stays 0, which stands for an exchange without a square.
    case S::bytte:
        square_high = 40;
        break;
    case S::lykkekort:
        square_high = 29;
        break;
    case S::aksjekjoep:
    case S::aksjesalg:
        square_high = 9;
        break;
    default:
        break;
    }
    if (!between(h.Gate, square_low, square_high)) return false;

    switch (h.Slag) {
    case S::kast:
        return between(h.Beloep, 1, 6) && between(h.Antall, 1, 6);
    case S::aksjekjoep:
    case S::aksjesalg:
        return h.Beloep >= 0 && between(h.Antall, 1, INT16_MAX);
    case S::kjoep:
    case S::hus:
    case S::hotell:
    case S::leie:
    case S::takst:
    case S::fengsel_ut:
    case S::nedbetaling:
        return h.Beloep >= 0 && h.Antall == 0;
    // Must be below zero, as line_of turns the sign to print the shortfall.
    case S::tvangslaan:
        return h.Beloep < 0 && h.Antall == 0;
    case S::lykkekort:
    case S::kastet_ut:
        return h.Beloep == 0 && h.Antall == 0;
    // The amount may have either sign for these kinds; only the unused count is held to 0.
    case S::skatt:
    case S::laan:
    case S::bytte:
        return h.Antall == 0;
    }
    return false;
}

} // namespace keep
