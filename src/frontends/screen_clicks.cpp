// Menu bar labels and "Press SPACE" pages found in the text memory.
#include "frontends/screen_clicks.h"

#include <string>

#include "keys/key_table.h"

namespace frontends {

namespace {

// The number of the F-key token starting at i ("F1" to "F10", then a blank or the row's
// end), else 0.
int fkey_at(std::string_view row, std::size_t i) {
    if (row[i] != 'F' || i + 1 >= row.size()) return 0;
    std::size_t j = i + 1;
    int n = 0;
    while (j < row.size() && j < i + 3 && row[j] >= '0' && row[j] <= '9')
        n = n * 10 + (row[j++] - '0');
    if (j == i + 1 || n < 1 || n > 10) return 0;
    if (j < row.size() && row[j] != ' ') return 0;
    return n;
}

std::string row_text(const pc::Vga& vga, int row) {
    std::string s(pc::Vga::text_cols, ' ');
    for (int c = 0; c < pc::Vga::text_cols; ++c) {
        const uint8_t ch = vga.cell(c, row).ch;
        s[static_cast<std::size_t>(c)] = ch == 0 ? ' ' : static_cast<char>(ch);
    }
    return s;
}

bool says_press_space(const pc::Vga& vga) {
    for (int r = 0; r < vga.text_rows(); ++r)
        if (row_text(vga, r).find("Press SPACE") != std::string::npos) return true;
    return false;
}

std::optional<MenuLabel> label_under(const pc::Vga& vga, int col, int row) {
    if (!vga.is_text() || row != vga.text_rows() - 1) return std::nullopt;
    for (const MenuLabel& l : menu_labels(row_text(vga, row)))
        if (col >= l.first_col && col < l.end_col) return l;
    return std::nullopt;
}

} // namespace

std::vector<MenuLabel> menu_labels(std::string_view row) {
    std::vector<MenuLabel> labels;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int n = fkey_at(row, i);
        if (n == 0) continue;
        std::size_t end = i + (n < 10 ? 2 : 3);
        while (end < row.size() && fkey_at(row, end) == 0 &&
               !(row[end] == ' ' && (end + 1 == row.size() || row[end + 1] == ' ')))
            ++end;
        const std::size_t next = end;
        while (row[end - 1] == ' ')
            --end;
        labels.push_back(MenuLabel{static_cast<int>(i), static_cast<int>(end), n});
        i = next - 1;
    }
    return labels;
}

std::optional<pc::Key> key_for_click(const pc::Vga& vga, int col, int row) {
    if (!vga.is_text() || col < 0 || col >= pc::Vga::text_cols || row < 0 || row >= vga.text_rows())
        return std::nullopt;
    if (const auto label = label_under(vga, col, row)) return keys::function_key(label->fkey);
    if (says_press_space(vga)) return keys::space_key;
    return std::nullopt;
}

bool is_on_label(const pc::Vga& vga, int col, int row) {
    return label_under(vga, col, row).has_value();
}

} // namespace frontends
