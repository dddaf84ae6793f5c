// The two steps of drawing a graphics frame that touch every pixel: putting the palette
// indices together from the four planes, and turning indices into ARGB pixels. Each step has
// up to three paths giving the same bytes: plain C++ for any CPU (the browser's build), SSE2
// for every x86-64 (16 bytes of indices at a time), and AVX-512 byte permutes where the CPU
// has them (64 pixels looked up in about two dozen instructions).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc::pixel_rows {

// From slowest to fastest. A path asked for that this CPU can't run gives best_path().
enum class Path : uint8_t { scalar, sse2, wide };
Path best_path();

// Chained (13h): pixel k is byte k & ~3 of plane k & 3, `plane[p]` pointing at the first
// pixel's address in plane p. `count` is a multiple of 4, and `count` bytes of each plane may
// be read.
void chained(const uint8_t* const plane[4], std::size_t count, uint8_t* out,
             Path path = best_path());
// Unchained: pixel 4k + p is byte k of plane p, for k below `groups`.
void unchained(const uint8_t* const plane[4], std::size_t groups, uint8_t* out,
               Path path = best_path());

// Palette indices to 0xAARRGGBB pixels through 256 colours.
class Palette {
  public:
    explicit Palette(Path path = best_path());
    // Takes these colours; returns whether they differ from the ones it had. Taking the same
    // ones costs one comparison. The wide path takes opaque colours only (the DAC's always
    // are); others are looked up one by one.
    bool set(const std::array<uint32_t, 256>& colour);
    void row(const uint8_t* index, std::size_t count, uint32_t* out) const;

  private:
    Path asked_;
    bool permute_ = false; // the wide path, for the colours it has
    std::array<uint32_t, 256> colour_{};
    // The colours taken apart for the byte permutes: blue, green and red of each entry.
    alignas(64) std::array<std::array<uint8_t, 256>, 3> channel_{};
};

} // namespace pc::pixel_rows
