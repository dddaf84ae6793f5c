// The keys a text screen asks for, from its rows of text and the cursor.
#include "frontends/screen_keys.h"

#include <algorithm>
#include <cctype>

#include "frontends/screen_clicks.h"

namespace frontends {

namespace {

bool contains(const std::string& row, std::string_view what) {
    return row.find(what) != std::string::npos;
}

// The prompt left of column `col` in `row`, trailing blanks left out.
std::string_view prompt_before(const std::string& row, int col) {
    std::string_view left(row);
    left = left.substr(0, std::min(left.size(), static_cast<std::size_t>(std::max(col, 0))));
    while (!left.empty() && left.back() == ' ')
        left.remove_suffix(1);
    return left;
}

// "Player 3:", the name fields of the entry screen.
bool names_a_player(std::string_view prompt) {
    constexpr std::string_view head = "Player ";
    const std::size_t at = prompt.rfind(head);
    if (at == std::string_view::npos) return false;
    std::string_view rest = prompt.substr(at + head.size());
    if (rest.size() < 2 || rest.back() != ':') return false;
    rest.remove_suffix(1);
    for (const char c : rest)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "F2": the DOM's name of a function key. Appended rather than "F" + a number, which GCC 12
// warns of wrongly (-Wrestrict) in an optimised build.
std::string fkey_name(int n) {
    std::string name = "F";
    name += std::to_string(n);
    return name;
}

// A name's field: its editing keys, and the F-keys a row of the screen opens with (the
// entry's "F2 as the first key of a name: a computer player." and the levels' row after it).
std::vector<std::string> name_keys(const std::vector<std::string>& rows) {
    std::vector<std::string> keys = {"Backspace", "Enter"};
    for (const std::string& row : rows) {
        const std::vector<MenuLabel> labels = menu_labels(row);
        if (!labels.empty() &&
            static_cast<std::size_t>(labels.front().first_col) == row.find_first_not_of(' '))
            for (const MenuLabel& label : labels)
                keys.push_back(fkey_name(label.fkey));
    }
    return keys;
}

std::vector<std::string> number_keys() {
    std::vector<std::string> keys;
    for (char d = '0'; d <= '9'; ++d)
        keys.emplace_back(1, d);
    keys.insert(keys.end(), {"-", "Backspace", "Enter"});
    return keys;
}

// A list of choices under a row ending in "Trykk:" (the bank's "Press:"): rows ending in
// two blanks and a capital letter, the key of the choice.
std::vector<std::string> choice_keys(const std::vector<std::string>& rows) {
    std::vector<std::string> keys;
    std::size_t r = 0;
    for (r = 0; r < rows.size(); ++r) {
        const std::string_view head = prompt_before(rows[r], pc::Vga::text_cols);
        if (head.size() >= 6 && head.substr(head.size() - 6) == "Trykk:") break;
    }
    for (++r; r < rows.size(); ++r) {
        const std::string_view row = prompt_before(rows[r], pc::Vga::text_cols);
        const std::size_t n = row.size();
        if (n < 3 || row[n - 2] != ' ' || row[n - 3] != ' ' || row[n - 1] < 'A' || row[n - 1] > 'Z')
            break;
        keys.emplace_back(1, static_cast<char>(row[n - 1] - 'A' + 'a'));
    }
    return keys;
}

// A list of choices each opened by its key: rows starting with a capital letter and two
// blanks ("P  Play without keeping this game"), two of them at the least.
std::vector<std::string> leading_keys(const std::vector<std::string>& rows) {
    std::vector<std::string> keys;
    for (const std::string& row : rows) {
        const std::size_t at = row.find_first_not_of(' ');
        if (at == std::string::npos || at + 3 >= row.size()) continue;
        const char k = row[at];
        if (k < 'A' || k > 'Z' || row[at + 1] != ' ' || row[at + 2] != ' ' ||
            !std::isalpha(static_cast<unsigned char>(row[at + 3])))
            continue;
        keys.emplace_back(1, static_cast<char>(k - 'A' + 'a'));
    }
    if (keys.size() < 2) keys.clear();
    return keys;
}

} // namespace

std::vector<std::string> keys_asked(const std::vector<std::string>& rows, int cursor_col,
                                    int cursor_row) {
    for (const std::string& row : rows)
        if (contains(row, "(Y/N)")) return {"y", "n"};
    if (cursor_row >= 0 && cursor_row < static_cast<int>(rows.size())) {
        const std::string& row = rows[static_cast<std::size_t>(cursor_row)];
        const std::string_view prompt = prompt_before(row, cursor_col);
        if (!prompt.empty() && prompt.back() == ':') {
            if (names_a_player(prompt)) return name_keys(rows);
            return number_keys();
        }
    }
    if (std::vector<std::string> keys = choice_keys(rows); !keys.empty()) return keys;
    if (std::vector<std::string> keys = leading_keys(rows); !keys.empty()) return keys;
    for (const std::string& row : rows)
        if (contains(row, "Press SPACE") || contains(row, "Press any key")) return {" "};
    std::vector<std::string> keys;
    if (!rows.empty())
        for (const MenuLabel& l : menu_labels(rows.back()))
            keys.push_back(fkey_name(l.fkey));
    return keys;
}

std::vector<std::string> keys_asked(const pc::Vga& vga) {
    if (!vga.is_text()) return {" "};
    std::vector<std::string> rows(static_cast<std::size_t>(vga.text_rows()),
                                  std::string(pc::Vga::text_cols, ' '));
    for (int r = 0; r < vga.text_rows(); ++r)
        for (int c = 0; c < pc::Vga::text_cols; ++c) {
            const uint8_t ch = vga.cell(c, r).ch;
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                ch == 0 ? ' ' : static_cast<char>(ch);
        }
    return keys_asked(rows, vga.cursor_col(), vga.cursor_row());
}

} // namespace frontends
