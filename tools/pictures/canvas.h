// An 8-bit indexed picture with its palette, and the game's picture-file layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace picgen {

struct Rgb {
    uint8_t r, g, b;
};

// A colour given as 6-bit DAC components (0 to 63), the way the game's records hold colours.
// It is stored as an 8-bit value whose top six bits are the DAC value, so that the game's
// shift right by 2 gives the exact component back.
constexpr Rgb dac6(int r, int g, int b) {
    auto widen = [](int c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); };
    return {widen(r), widen(g), widen(b)};
}

// An 8-bit design colour, rounded to what the DAC can show.
constexpr Rgb rgb(int r, int g, int b) {
    return dac6(r >> 2, g >> 2, b >> 2);
}

class Canvas {
  public:
    Canvas(int width_px, int height_px, uint8_t fill);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }
    // Points off the picture are ignored, so shapes may be clipped at the border.
    void set(int x, int y, uint8_t colour);
    void fill_rect(int x0, int y0, int width_px, int height_px, uint8_t colour);

    void set_palette(int index, Rgb colour) { palette_[index] = colour; }
    Rgb palette(int index) const { return palette_[index]; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // 32-byte header, 768 palette bytes, then the pixel rows.
    std::vector<uint8_t> file_bytes() const;
    // Throws std::runtime_error when the file cannot be written.
    void write_file(const std::string& path) const;

  private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::array<Rgb, 256> palette_{};
};

} // namespace picgen
