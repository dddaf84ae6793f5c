// The board picture, "spillehi.raw": the round board, its marks, the dice and the legend.
#pragma once

#include "canvas.h"

namespace picgen {

constexpr int board_width_px = 320;
constexpr int board_height_px = 240;

Canvas draw_board();

} // namespace picgen
