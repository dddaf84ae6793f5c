// The number fields of the dialogs: a field painted with blanks, a whole number typed into
// it, and whether the player typed a number, something else, or left with Esc.
#pragma once

#include <cstdint>

enum class Felt { tall, ugyldig, esc };

// Writes Bredde blanks at (x, y) in the current attribute, puts the cursor there and reads
// one line with echo. Typing stops before column 80 so the echo never wraps onto the next
// row. Tall is written only for a signed 32-bit decimal number (blanks around it allowed);
// letters, an empty line or a lone sign give Felt::ugyldig.
Felt lestall(int x, int y, int Bredde, int32_t& Tall);
