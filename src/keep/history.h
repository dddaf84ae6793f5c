// The game's history as the port keeps it: what the game told its event hook, the newest few
// hundred entries, each as one short line of text and as 12 bytes of the kept game's file.
//
// An entry's bytes (little-endian): kind (1), player (1), other player (1, FFh: nobody),
// square, card or stock type (1), amount (4, signed), count (4, signed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "brakvik.h"

namespace keep {

class History {
  public:
    // The oldest entries go beyond this many.
    static constexpr std::size_t capacity = 300;

    void add(const Hendelse& h);
    // Oldest first.
    const std::deque<Hendelse>& entries() const { return entries_; }
    void assign(const std::vector<Hendelse>& entries);
    void clear() { entries_.clear(); }

  private:
    std::deque<Hendelse> entries_;
};

// The entry's line in the game's English, in code page 865, at most `width` characters. It
// reads the names of the players, squares, cards and stocks from the game.
std::string history_line(const Hendelse& h, std::size_t width = 78);

constexpr std::size_t history_entry_size = 12;

// The entry's bytes appended to `out`.
void put_history_entry(std::vector<uint8_t>& out, const Hendelse& h);
// The entry at the start of `in` (history_entry_size bytes; fields past its end read as 0),
// its values unchecked.
Hendelse get_history_entry(std::span<const uint8_t> in);
// Whether the entry is one a game of `players` players can tell (its kind known, the players
// among them, each field within what its kind allows).
bool history_entry_in_range(const Hendelse& h, int players);

} // namespace keep
