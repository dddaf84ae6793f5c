// Escape sequences that bring the terminal's screen from what it shows to a new CellGrid,
// writing only the cells that changed.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "frontends/terminal/cell_grid.h"
#include "frontends/terminal/colour.h"

namespace frontends::term {

class ScreenWriter {
  public:
    // `utf8`: characters as UTF-8; otherwise as ASCII stand-ins.
    ScreenWriter(ColourDepth depth, bool utf8) : depth_(depth), utf8_(utf8) {}

    // The bytes to write: the changed cells, or after forget() (or a new size) a cleared
    // screen and every cell. Leaves the cursor somewhere; place it afterwards.
    std::string update(const CellGrid& next);
    // What the terminal shows is unknown (a picture was drawn over it, it was resized or
    // another program used it): the next update draws everything.
    void forget() { shown_.reset(); }

    ColourDepth depth() const { return depth_; }
    bool utf8() const { return utf8_; }

  private:
    void write_cell(std::string& out, const TermCell& cell);
    void colours(std::string& out, const TermCell& cell);
    uint32_t palette_index(uint32_t rgb);

    ColourDepth depth_;
    bool utf8_;
    std::optional<CellGrid> shown_;
    std::unordered_map<uint32_t, uint8_t> palette_index_; // 256 colours: found once per colour
    // During one update: the attributes and cursor position the terminal now has.
    std::optional<uint32_t> fg_, bg_;
    int col_ = -1, row_ = -1;
};

// The sequence that moves the cursor to 0-based (col, row).
std::string cursor_to(int col, int row);

} // namespace frontends::term
