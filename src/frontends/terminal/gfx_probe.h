// Asking the terminal, once at start, which picture protocols it speaks and how large its
// character cells are in pixels.
#pragma once

#include <string>
#include <string_view>

#include "frontends/terminal/layout.h"

namespace frontends::term {

// The image id of the kitty query.
constexpr unsigned probe_image_id = 31;

// Three questions in one write: the kitty protocol (a query that draws nothing), the cell
// size (CSI 16 t), and the primary device attributes (CSI c), which every terminal answers
// and answers last, as answers come in order.
std::string probe_query();

struct ProbeAnswer {
    bool finished = false; // the device attributes came: nothing more will
    bool kitty = false;
    bool sixel = false; // attribute 4 among the device attributes
    CellSize cell;      // from the cell-size answer; 0 x 0 without one
};

// What the terminal's answer so far says; bytes that belong to no answer (keys typed
// meanwhile) are passed over.
ProbeAnswer parse_probe_answer(std::string_view bytes);

} // namespace frontends::term
