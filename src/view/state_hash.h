// The hash of a copy's game state that every copy of a room sends after each throw, and the
// encoding it is taken over: one of its own, versioned, so that a new layout of the kept
// game's file changes no room's hashes.
//
// Version 3 (little-endian; after the twelve blocks, offsets from their end):
//          10843  the saved game's twelve blocks
//    0  8  "BRAKVIKP"
//    8  2  the version (3)
//   10  1  0
//   11  6  the kind of each player slot (Spillerslag)
//   17  4  the random generator's state
//   21 16  SpillereMed, StartSpiller, T1, T2, GateNr, Allerede, Valg, UnderValg: 2 bytes each
//   37  8  keys read since the game began
//   45  8  0
//   53  4  throws begun since the game began
//   57  N  the computer players' notes, as they write them
//   57+N  2  0
//   59+N  D  the computers' memory of the deals they proposed, as they write it
//   59+N+D 4  CRC-32 of every byte before it
// These are the bytes the kept game's file of version 3 held for the same state at a throw's
// start, with no history and 0 for the moment it was kept: where the encoding comes from.
// From there on the two change apart.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pc/machine.h"

namespace view {

inline constexpr uint16_t state_hash_version = 3;

// The encoding of the game state and the machine as they are now, with the throws begun and
// the computers' notes and memory of deals.
std::vector<uint8_t> state_hash_bytes(const pc::Machine& m, uint32_t throws,
                                      std::span<const uint8_t> notes,
                                      std::span<const uint8_t> deals);

// 64-bit FNV-1a of those bytes: the same game state gives the same number, on every copy.
uint64_t state_hash(const pc::Machine& m, uint32_t throws, std::span<const uint8_t> notes,
                    std::span<const uint8_t> deals);

} // namespace view
