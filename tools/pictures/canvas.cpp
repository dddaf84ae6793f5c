// An 8-bit indexed picture and its writer in the game's picture-file layout.
#include "canvas.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace picgen {

Canvas::Canvas(int width_px, int height_px, uint8_t fill)
    : width_(width_px), height_(height_px),
      pixels_(static_cast<size_t>(width_px) * height_px, fill) {}

void Canvas::set(int x, int y, uint8_t colour) {
    if (contains(x, y)) pixels_[index(x, y)] = colour;
}

void Canvas::fill_rect(int x0, int y0, int width_px, int height_px, uint8_t colour) {
    for (int y = y0; y < y0 + height_px; ++y)
        for (int x = x0; x < x0 + width_px; ++x)
            set(x, y, colour);
}

std::vector<uint8_t> Canvas::file_bytes() const {
    // The game skips the header; it names the file's kind and size for anyone looking.
    char header[32] = {};
    std::snprintf(header, sizeof header, "BRAKVIK PICTURE %dx%d", width_, height_);
    std::vector<uint8_t> bytes(header, header + sizeof header);
    for (const Rgb& c : palette_) {
        bytes.push_back(c.r);
        bytes.push_back(c.g);
        bytes.push_back(c.b);
    }
    bytes.insert(bytes.end(), pixels_.begin(), pixels_.end());
    return bytes;
}

void Canvas::write_file(const std::string& path) const {
    const std::vector<uint8_t> bytes = file_bytes();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

} // namespace picgen
