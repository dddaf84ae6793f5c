// The checksums of the program's bytes: CRC-32 over the kept game and the room files' records,
// 64-bit FNV-1a over a game state, so that copies of one game compare by a number.
#pragma once

#include <cstdint>
#include <span>

namespace files {

// CRC-32 as zlib and PNG compute it (reflected, polynomial EDB88320h), so that any tool can
// check a file; its own table, because the browser's build has no zlib.
uint32_t crc32(std::span<const uint8_t> bytes);

// 64-bit FNV-1a, fed piece by piece: the pieces' bytes in order give the hash of them run
// together.
class Fnv1a64 {
  public:
    void add(uint8_t b) {
        hash_ ^= b;
        hash_ *= 0x100000001b3ull;
    }
    void add(std::span<const uint8_t> bytes) {
        for (uint8_t b : bytes)
            add(b);
    }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

inline uint64_t fnv1a_64(std::span<const uint8_t> bytes) {
    Fnv1a64 h;
    h.add(bytes);
    return h.value();
}

} // namespace files
