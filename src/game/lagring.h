// The saved-game file "brakvik.sav": the game state written and read field by field,
// little-endian and packed, block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Writes blocks 1 to 3 (player count, the six players, the 41 squares) to "brakvik.sav":
// 2597 bytes. Nothing happens when the file cannot be created.
void lagrespill();

// Reads "brakvik.sav" into the game state. A file that cannot be opened, ends inside a
// block or holds a value out of range changes nothing and gives false. A file that ends
// at a block boundary loads the blocks it has; the rest of the state stays as it was.
bool loadespill();

// The file's bytes for blocks 1 to `blocks` (3: what lagrespill writes; 12: every block,
// block 4 as zeros). For tests and the fuzzer's seed files.
std::vector<uint8_t> saved_game_bytes(int blocks);

// The loader behind loadespill, on bytes already read.
bool load_saved_game(std::span<const uint8_t> bytes);
