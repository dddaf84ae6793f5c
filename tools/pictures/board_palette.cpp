// The board picture's colours: calm grounds, the group card colours, the players' hats.
#include "board_palette.h"

#include "board_squares.h"

namespace picgen::board {
namespace {

Rgb mix(Rgb a, Rgb b, double share_of_b) {
    auto channel = [share_of_b](int x, int y) { return x + (y - x) * share_of_b; };
    return rgb(static_cast<int>(channel(a.r, b.r)), static_cast<int>(channel(a.g, b.g)),
               static_cast<int>(channel(a.b, b.b)));
}

constexpr Rgb black = rgb(0, 0, 0);
constexpr Rgb white = rgb(255, 255, 255);

} // namespace

void set_board_palette(Canvas& canvas) {
    // Unused entries stay black, among them 95, which the game recolours.
    canvas.set_palette(ink, rgb(16, 16, 20));
    canvas.set_palette(house, rgb(96, 228, 112));
    canvas.set_palette(hotel, rgb(255, 84, 64));

    canvas.set_palette(hat_outline, rgb(22, 20, 28));
    for (int p = 0; p < 6; ++p) {
        canvas.set_palette(hat_base + p, player_colours[p]);
        canvas.set_palette(hat_dark + p, mix(player_colours[p], black, 0.4));
        canvas.set_palette(hat_light + p, mix(player_colours[p], white, 0.55));
    }
    canvas.set_palette(hat_band, rgb(34, 32, 40));
    canvas.set_palette(hat_gold, rgb(245, 205, 60));

    canvas.set_palette(backdrop, rgb(34, 50, 56));
    canvas.set_palette(board_line, rgb(36, 38, 44));
    canvas.set_palette(felt, rgb(46, 98, 74));
    canvas.set_palette(felt_light, rgb(66, 122, 94));
    canvas.set_palette(title, rgb(242, 232, 196));
    canvas.set_palette(title_shadow, rgb(22, 52, 40));
    canvas.set_palette(plate, rgb(150, 140, 118));
    canvas.set_palette(plate_edge, rgb(112, 102, 84));
    canvas.set_palette(track, rgb(66, 70, 78));
    canvas.set_palette(lot, rgb(234, 226, 202));
    canvas.set_palette(card, rgb(238, 230, 206));
    canvas.set_palette(card_edge, rgb(150, 136, 108));
    canvas.set_palette(card_text, rgb(70, 58, 44));
    for (int g = 1; g <= 8; ++g)
        canvas.set_palette(group_band + g, group_colours[g]);
    canvas.set_palette(sea, rgb(58, 112, 164));
    canvas.set_palette(sea_light, rgb(160, 204, 232));
    canvas.set_palette(sky, rgb(168, 208, 236));
    canvas.set_palette(mark_red, rgb(200, 44, 40));
    canvas.set_palette(mark_green, rgb(40, 140, 72));
    canvas.set_palette(mark_dark, rgb(40, 40, 48));
    canvas.set_palette(mark_grey, rgb(150, 150, 158));
    canvas.set_palette(mark_white, rgb(250, 250, 250));
    canvas.set_palette(mark_purple, rgb(112, 64, 152));
    canvas.set_palette(stone, rgb(176, 170, 160));
    canvas.set_palette(stone_dark, rgb(112, 106, 100));
    canvas.set_palette(mark_blue, rgb(40, 64, 140));
    canvas.set_palette(start_ground, rgb(196, 226, 170));
    canvas.set_palette(warn_ground, rgb(238, 196, 176));

    // Square numbers before anyone has stood there: quiet, but readable.
    for (int n = 1; n <= 40; ++n)
        canvas.set_palette(number_first + n - 1, rgb(64, 58, 50));

    canvas.set_palette(die_face, rgb(250, 248, 240));
    canvas.set_palette(die_edge, rgb(96, 96, 104));
    canvas.set_palette(die_shadow, rgb(26, 60, 46));
}

} // namespace picgen::board
