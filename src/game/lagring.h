// The saved-game file "brakvik.sav": the game state written and read field by field,
// little-endian and packed, block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "aksjer.h"
#include "funks.h"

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

// What a whole saved game (all twelve blocks) says about whose game it is, for deciding
// whether it can go on and for naming it to the players.
struct SavedGameSummary {
    int16_t players = 0;   // AntSpillere
    int16_t turn = 0;      // SpillerNr
    int16_t new_turn = 0;  // NySpiller
    int16_t out[6] = {};   // Konk
    uint8_t square[6] = {}; // NPos of each player
    char names[6][12] = {}; // code page 865, terminated
};

// A whole saved game as its twelve blocks hold it, under the game's own names: what the
// loader puts into the game state (the name table's block holds nothing to keep).
struct LagretSpill {
    int16_t AntSpillere = 0;
    spiller Spillere[6];
    gate GateInfo[41];
    aksjer Aksjer[10];
    int32_t OGrense = 0;
    int32_t NGrense = 0;
    int16_t SpillerNr = 0;
    int16_t NySpiller = 0;
    int16_t Konk[6] = {};
    int32_t Resultater[6][320] = {};
    int16_t RundeNr = 0;
};

// Checks bytes as load_saved_game would, without touching the game state: true when they
// hold all twelve blocks with every value in range, decoded into `spill` (7.5 KiB of it the
// history: best kept off the stack), with the summary filled in.
bool check_saved_game(std::span<const uint8_t> bytes, LagretSpill& spill,
                      SavedGameSummary& summary);

// The size of the twelve blocks.
constexpr std::size_t saved_game_size = 10843;
