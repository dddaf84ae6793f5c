// What kind each of the 40 squares is, and the card colours of the street groups.
#pragma once

#include "canvas.h"

#include <array>

namespace picgen::board {

enum class SquareKind { start, street, chance, tax, ferry, airline, jail, go_to_jail };

struct SquareInfo {
    SquareKind kind;
    int group; // colour group 1 to 8 for streets, else 0
};

// Index 0 is no square.
// clang-format off
constexpr std::array<SquareInfo, 41> squares = {{
    {SquareKind::start, 0},      // 0: no square
    {SquareKind::start, 0},      // 1
    {SquareKind::street, 1},     {SquareKind::chance, 0},  {SquareKind::street, 1},
    {SquareKind::tax, 0},        {SquareKind::ferry, 0},   {SquareKind::street, 2},
    {SquareKind::chance, 0},     {SquareKind::street, 2},  {SquareKind::street, 2}, // 10
    {SquareKind::jail, 0},       {SquareKind::street, 3},  {SquareKind::airline, 0},
    {SquareKind::street, 3},     {SquareKind::street, 3},  {SquareKind::ferry, 0},
    {SquareKind::street, 4},     {SquareKind::chance, 0},  {SquareKind::street, 4},
    {SquareKind::street, 4},                                                          // 20
    {SquareKind::tax, 0},        {SquareKind::street, 5},  {SquareKind::chance, 0},
    {SquareKind::street, 5},     {SquareKind::street, 5},  {SquareKind::ferry, 0},
    {SquareKind::street, 6},     {SquareKind::street, 6},  {SquareKind::airline, 0},
    {SquareKind::street, 6},                                                          // 30
    {SquareKind::go_to_jail, 0}, {SquareKind::street, 7},  {SquareKind::street, 7},
    {SquareKind::chance, 0},     {SquareKind::street, 7},  {SquareKind::ferry, 0},
    {SquareKind::chance, 0},     {SquareKind::street, 8},  {SquareKind::tax, 0},
    {SquareKind::street, 8},                                                          // 40
}};
// clang-format on

// The title-band colours of the street cards, group 1 to 8 (index 0 unused).
constexpr std::array<Rgb, 9> group_colours = {{
    dac6(0, 0, 0), dac6(20, 20, 63), // blue
    dac6(63, 30, 30),                // pink
    dac6(30, 50, 30),                // green
    dac6(30, 30, 30),                // grey
    dac6(63, 0, 0),                  // red
    dac6(63, 63, 63),                // white
    dac6(63, 63, 0),                 // yellow
    dac6(60, 40, 0),                 // brown
}};

} // namespace picgen::board

namespace picgen {

// The players' token colours; a player's hat and graph line wear them.
constexpr std::array<Rgb, 6> player_colours = {{
    dac6(21, 21, 63),
    dac6(21, 63, 21),
    dac6(21, 63, 63),
    dac6(63, 21, 21),
    dac6(63, 21, 63),
    dac6(63, 63, 63),
}};

} // namespace picgen
