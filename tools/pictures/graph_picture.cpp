// The graph background: the game draws the result lines and the names on top of it.
#include "graph_picture.h"

#include "board_squares.h"
#include "glyphs.h"

#include <string_view>

namespace picgen {
namespace {

// Fixed by the game.
constexpr uint8_t ink = 0;        // players' names
constexpr uint8_t line_first = 9; // 9 to 14: the lines of players 0 to 5
constexpr int plot_left = 0;
constexpr int plot_right = 318;
constexpr int plot_top = 9;
constexpr int plot_bottom = 150;
constexpr int zero_y = 80;
constexpr int name_x[2] = {20, 160};
constexpr int name_y[3] = {167, 177, 187};

// The picture's own.
constexpr uint8_t ground = 1;
constexpr uint8_t plot = 2;
constexpr uint8_t grid = 3;
constexpr uint8_t zero_line = 4;
constexpr uint8_t frame = 5;
constexpr uint8_t headline = 6;
constexpr uint8_t caption = 7;
constexpr uint8_t swatch_edge = 15;

void set_graph_palette(Canvas& canvas) {
    canvas.set_palette(ink, rgb(236, 232, 218));
    canvas.set_palette(ground, rgb(20, 26, 38));
    canvas.set_palette(plot, rgb(28, 38, 54));
    canvas.set_palette(grid, rgb(40, 52, 72));
    canvas.set_palette(zero_line, rgb(168, 144, 84));
    canvas.set_palette(frame, rgb(72, 86, 108));
    canvas.set_palette(headline, rgb(226, 200, 120));
    canvas.set_palette(caption, rgb(120, 132, 150));
    for (int p = 0; p < 6; ++p)
        canvas.set_palette(line_first + p, player_colours[p]);
    canvas.set_palette(swatch_edge, rgb(8, 10, 16));
}

// Faint lines every 10 pixels from the zero line and every 20 pixels (ten throws) across.
void draw_plot_area(Canvas& canvas) {
    for (int y = plot_top - 1; y <= plot_bottom + 1; ++y) {
        for (int x = plot_left; x <= plot_right + 1; ++x) {
            uint8_t colour = plot;
            if ((y - zero_y) % 10 == 0 || (x - plot_left) % 20 == 0) colour = grid;
            if (y == zero_y) colour = zero_line;
            if (y == plot_top - 1 || y == plot_bottom + 1 || x == plot_right + 1) colour = frame;
            canvas.set(x, y, colour);
        }
    }
}

void draw_arrow_right(Canvas& canvas, int x, int y, uint8_t colour) {
    for (int dx = 0; dx < 7; ++dx)
        canvas.set(x + dx, y + 3, colour);
    for (int d = 1; d <= 3; ++d) {
        canvas.set(x + 6 - d, y + 3 - d, colour);
        canvas.set(x + 6 - d, y + 3 + d, colour);
    }
}

void draw_legend(Canvas& canvas) {
    draw_text(canvas, name_x[0], 155, "PLAYERS", headline);
    for (int p = 0; p < 6; ++p) {
        const int x = name_x[p / 3] - 13;
        const int y = name_y[p % 3] + 1;
        canvas.fill_rect(x, y, 10, 7, swatch_edge);
        canvas.fill_rect(x + 1, y + 1, 8, 5, static_cast<uint8_t>(line_first + p));
    }
}

void draw_captions(Canvas& canvas) {
    draw_text(canvas, 1, 0, "RESULTS", headline);
    const std::string_view throws = "THROWS";
    const int x = plot_right - 8 - text_width_px(throws);
    draw_text(canvas, x, plot_bottom + 2, throws, caption);
    draw_arrow_right(canvas, plot_right - 7, plot_bottom + 3, caption);
}

} // namespace

Canvas draw_graph() {
    Canvas canvas(graph_width_px, graph_height_px, ground);
    set_graph_palette(canvas);
    draw_plot_area(canvas);
    draw_captions(canvas);
    draw_legend(canvas);
    return canvas;
}

} // namespace picgen
