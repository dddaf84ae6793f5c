// The notice's wording and word wrapping.
#include "frontends/terminal/size_notice.h"

#include <algorithm>
#include <sstream>

namespace frontends::term {

namespace {

void wrap(const std::string& text, int width, std::vector<std::string>& out) {
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            out.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out.push_back(line);
}

} // namespace

std::vector<std::string> size_notice_lines(int need_cols, int need_rows, int cols, int rows,
                                           int width) {
    std::vector<std::string> lines;
    width = std::max(width, 1);
    wrap("Brakvik needs a terminal of " + std::to_string(need_cols) + "x" +
             std::to_string(need_rows) + " characters for this screen; this one is " +
             std::to_string(cols) + "x" + std::to_string(rows) + ".",
         width, lines);
    lines.emplace_back();
    wrap("Make the window larger, or its font smaller, and the game goes on.", width, lines);
    wrap("Keys are ignored until then; Ctrl+C ends the game.", width, lines);
    return lines;
}

void put_size_notice(CellGrid& grid, int need_cols, int need_rows) {
    const std::vector<std::string> lines =
        size_notice_lines(need_cols, need_rows, grid.cols(), grid.rows(), grid.cols() - 2);
    const int top = std::max(0, (grid.rows() - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u32string text(lines[i].begin(), lines[i].end());
        const int left = std::max(0, (grid.cols() - static_cast<int>(text.size())) / 2);
        grid.put_text(left, top + static_cast<int>(i), text, 0xFFFFFF, 0x000000);
    }
}

} // namespace frontends::term
