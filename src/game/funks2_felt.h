// The number fields of the dialogs: a field painted with blanks, a whole number typed into
// it, and whether the player typed a number, something else, or left with Esc.
#pragma once

#include <cstdint>

enum class Felt { tall, ugyldig, esc };

// A number field at (x, y), Bredde columns wide, read until its caller takes a value.
class Tallfelt {
  public:
    Tallfelt(int x, int y, int Bredde) : X(x), Y(y), Bredde(Bredde) {}
    // Writes blanks over the field in the current attribute (for a player at a keyboard,
    // also where the caller's last refused value was echoed past it), puts the cursor there
    // and reads one line with echo. Typing stops before column 80 so the echo never wraps
    // onto the next row. Tall is written only for a signed 32-bit decimal number (blanks
    // around it allowed); letters, an empty line or a lone sign give Felt::ugyldig.
    Felt les(int32_t& Tall);

  private:
    int X;
    int Y;
    int Bredde;
    int Ekko = 0; // columns the last read echoed
};
