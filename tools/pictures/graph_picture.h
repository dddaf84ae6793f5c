// The graph background, "graf.raw": plot area, zero line, grid and the players' legend.
#pragma once

#include "canvas.h"

namespace picgen {

constexpr int graph_width_px = 320;
constexpr int graph_height_px = 200;

Canvas draw_graph();

} // namespace picgen
