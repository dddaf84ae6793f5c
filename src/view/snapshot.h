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
    int16_t players_in = 0, start_player = 0, die1 = 0, die2 = 0, square = 0, handled = 0,
            key = 0, sub_key = 0;
    Spillerslag kinds[6] = {};
    Avtale deal;
};

Snapshot take_snapshot();
void restore_snapshot(const Snapshot& s);

// FNV-1a over the snapshot: the same game state gives the same number, on every copy.
uint64_t snapshot_hash(const Snapshot& s);

} // namespace view
