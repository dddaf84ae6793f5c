// The game as it stands at a wait of the player's menu (or a throw's start), taken whole and
// put back: what a look-ahead plays from, again and again, without the game noticing.
#pragma once

#include <cstdint>
#include <vector>

#include "brakvik.h"
#include "marked.h"

namespace view {

struct Snapshot {
    std::vector<uint8_t> blocks; // the saved game's twelve blocks
    Rundetilstand turn;
    Avtale deal; // Forslag, the exchange form's last deal
};

Snapshot take_snapshot();
void restore_snapshot(const Snapshot& s);

// FNV-1a over the blocks and the turn's eight numbers (16-bit, little-endian; the kinds and
// the deal left out): the same game state gives the same number, on every copy.
uint64_t snapshot_hash(const Snapshot& s);

} // namespace view
