// The terminal's screen as the front end means it to look: a character and two 24-bit
// colours per cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontends::term {

struct TermCell {
    char32_t ch = U' ';
    uint32_t fg = 0xAAAAAA; // 0xRRGGBB
    uint32_t bg = 0x000000;
    bool operator==(const TermCell&) const = default;
};

class CellGrid {
  public:
    CellGrid() = default;
    CellGrid(int cols, int rows, TermCell fill = {})
        : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(cols) * rows, fill) {}

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    bool contains(int col, int row) const {
        return col >= 0 && col < cols_ && row >= 0 && row < rows_;
    }
    TermCell& at(int col, int row) { return cells_[static_cast<std::size_t>(row) * cols_ + col]; }
    const TermCell& at(int col, int row) const {
        return cells_[static_cast<std::size_t>(row) * cols_ + col];
    }
    // Writes `text` (Unicode) from (col, row) on; what falls outside is cut off.
    void put_text(int col, int row, const std::u32string& text, uint32_t fg, uint32_t bg) {
        for (char32_t ch : text) {
            if (contains(col, row)) at(col, row) = TermCell{ch, fg, bg};
            ++col;
        }
    }
    bool operator==(const CellGrid&) const = default;

  private:
    int cols_ = 0;
    int rows_ = 0;
    std::vector<TermCell> cells_;
};

} // namespace frontends::term
