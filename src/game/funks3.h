// Text output at the cursor or a position, the right-hand panel wipe, key waits and the
// function-key menu bars.
#pragma once

#include <cstdint>

// The print family. Every number overload takes int32_t (the game's money type), so an int
// literal picks a number overload exactly and a literal 0 prints "0", never a null string:
//   print("text")        the text at the cursor
//   print(Tall)          right-aligned in 8 columns ("%8ld")
//   print(Tall, Lang)    the same 8 columns; Lang changes nothing
//   print(x, y, Tall)    at (x, y), right-aligned in 6 columns ("%6ld")
//   print(x, y, "text")  the text at (x, y)
void print(const char* String);
void print(int32_t Tall);
void print(int32_t Tall, int Lang);
void print(int x, int y, int32_t Tall);
void print(int x, int y, const char* String);

// Blanks the right-hand panel in the current attribute: columns 40-77 of rows 1-15 and
// columns 30-77 of rows 16-49.
void clr40();

// Waits for a key and consumes one byte of it; an extended key leaves its second byte.
void ventkb();

// The building rule: player Nr may build on square Pos when he owns its whole colour group
// and Pos has no more buildings (a hotel counting four) than any street of the group.
bool kanbygge(int Nr, int Pos);

// The main menu bar on row 50 for player Nr standing on a square of type Type.
void vismeny(int Nr, int Type);
// The second ("More") menu bar.
void vismeny2();
// Waits for F1..F10 and returns 1..10; every other key is ignored.
int lesmeny();
