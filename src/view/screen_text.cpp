// Cells compared byte for byte with the code page text; rows and columns past the screen
// never match.
#include "view/screen_text.h"

namespace view {

bool shows(const pc::Machine& m, int col, int row, std::string_view text) {
    if (!m.vga.is_text() || row < 1 || row > m.vga.text_rows() || col < 1 ||
        col - 1 + static_cast<int>(text.size()) > 80)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (m.vga.cell(col - 1 + static_cast<int>(i), row - 1).ch != static_cast<uint8_t>(text[i]))
            return false;
    return true;
}

bool cursor_at(const pc::Machine& m, int col, int row) {
    return m.vga.cursor_col() == col - 1 && m.vga.cursor_row() == row - 1;
}

bool play_screen(const pc::Machine& m) {
    return m.vga.is_text() && m.vga.text_rows() == 50;
}

} // namespace view
