// Where on the 80x50 play screen the computer players read what the game asks (1-based
// columns and rows, as the game's gotoxy counts them).
#pragma once

namespace view {

// The bank's dialogs: their prompt, and the number field the cursor waits in.
constexpr int bank_prompt_col = 42, bank_prompt_row = 5;
constexpr int share_type_col = 73, share_type_row = 5;   // "What type are you bying/selling"
constexpr int share_count_col = 73, share_count_row = 6; // and how many
constexpr int borrow_col = 63, borrow_row = 5;           // "How much do you want:"
constexpr int pay_back_col = 66, pay_back_row = 5;       // "How much are you paying:"
// The bank's list of choices, its last line "Return         R", and the cursor after it.
constexpr int bank_choices_col = 42, bank_choices_row = 8;
constexpr int bank_choice_col = 58, bank_choice_row = 8;
// The exchange form: its title, and the fields (one column, rows 4 to 10).
constexpr int exchange_title_col = 45, exchange_title_row = 2;
constexpr int exchange_field_col = 57, exchange_first_row = 4;
// The second menu bar, on the last row.
constexpr int second_menu_col = 1, second_menu_row = 50;

} // namespace view
