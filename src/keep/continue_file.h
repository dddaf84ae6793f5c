// The unfinished game's file, continue.sav: the twelve blocks of the saved-game layout, then
// the port's block with what going on exactly needs beyond them, and a CRC-32.
//
// The port's block, after the 10,843 bytes of the twelve blocks (offsets within the block,
// little-endian):
//    0  8  signature "BRAKVIKP"
//    8  2  version (3; a file of version 1 ends after the notes, with its CRC-32, and goes
//          on with an empty history; one of version 2 ends after the history)
//   10  1  where the game stands: 0 at the start of a throw, 1 at the player's menu
//   11  6  kind of each player slot: 0 a person, 1 a computer of a game before the levels,
//          2 an easy, 3 a normal, 4 a hard computer
//   17  4  the random generator's state
//   21  2  SpillereMed   23  2  StartSpiller   25  2  T1   27  2  T2   29  2  GateNr
//   31  2  Allerede      33  2  Valg           35  2  UnderValg
//   37  8  keys read since the game began
//   45  8  when it was kept, seconds since 1970 (UTC)
//   53  4  throws begun since the game began
//   57  N  the computer players' notes (players::Computers::notes_size bytes)
//   57+N 2  H, the entries of the game's history, at most History::capacity
//   59+N 12H the entries, oldest first (their layout is in history.h)
//   59+N+12H D  the computers' memory of the deals they proposed
//               (players::Computers::deal_notes_size bytes)
//   59+N+12H+D 4  CRC-32 of every byte of the file before it
// The chance cards are drawn by lot from a fixed table, so the generator's state is the deck's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brakvik.h"
#include "keep/history.h"
#include "lagring.h"
#include "pc/machine.h"
#include "players/computers.h"

namespace keep {

enum class Resume : uint8_t { throw_start = 0, menu = 1 };

struct PortBlock {
    Resume where = Resume::throw_start;
    uint32_t rng = 0;
    Rundetilstand turn; // the turn's numbers and each player slot's kind
    uint64_t keys_read = 0;
    int64_t saved_at = 0;
    uint32_t throws = 0;
    std::array<uint8_t, players::Computers::notes_size> computers{};
    std::array<uint8_t, players::Computers::deal_notes_size> deals{}; // none before version 3
    std::vector<Hendelse> history; // oldest first
};

constexpr uint16_t continue_file_version = 3;
// The port's block of version 1, which had no history, and of version 2, which had no
// memory of deals.
constexpr std::size_t port_block_size_v1 = 61 + players::Computers::notes_size;
constexpr std::size_t port_block_size_v2 = port_block_size_v1 + 2;
// The port's block and the whole file with an empty history; each entry adds
// history_entry_size bytes.
constexpr std::size_t port_block_size = port_block_size_v2 + players::Computers::deal_notes_size;
constexpr std::size_t continue_file_size = saved_game_size + port_block_size;
// Far more than any kept game or saved game; enough to refuse anything larger unread.
constexpr std::size_t max_continue_file_size = 64 * 1024;

// The file for the game state and the machine as they are now.
std::vector<uint8_t> continue_file_bytes(const PortBlock& block);

// The port's block as the game state and the machine now are (throws, the computers' notes
// and the history left empty).
PortBlock port_block_now(const pc::Machine& m, Resume where, int64_t now);

struct ContinueFile {
    std::vector<uint8_t> blocks;   // the twelve blocks
    std::optional<PortBlock> port; // absent: a saved game of the twelve blocks alone
    SavedGameSummary summary;
};

// Checks a file's bytes: empty when they hold a game that can go on (filled into `out`), else
// what is wrong, in a few words. Without `port_required`, the twelve blocks alone will do.
std::string read_continue_file(std::span<const uint8_t> bytes, bool port_required,
                               ContinueFile& out);

// Puts a checked file into the game state and the machine; where the game goes on.
Start apply_continue_file(const ContinueFile& f, pc::Machine& m);

} // namespace keep
