// The panel right of the board: the players' hats beside their names, and the key.
#include "board_palette.h"
#include "board_parts.h"
#include "glyphs.h"
#include "sprites.h"

#include <string_view>

namespace picgen::board {
namespace {

// The game copies player p's hat from columns 234-243, rows 9 + 10p to 18 + 10p, and writes
// his name from (250, 10 + 10p).
constexpr int hat_x = 234;
constexpr int hat_y = 9;
constexpr int hat_step = 10;

constexpr int players_left = 231;
constexpr int players_bottom = 76;
constexpr int key_left = 241;
constexpr int key_top = 82;
constexpr int header_height = 9;

void draw_card(Canvas& canvas, int left, int top, int bottom, std::string_view headline) {
    const int right = canvas.width() - 1;
    canvas.fill_rect(left, top, right - left + 1, bottom - top + 1, card);
    canvas.fill_rect(left, top, right - left + 1, header_height, card_edge);
    for (int y = top; y <= bottom; ++y)
        canvas.set(left, y, card_edge);
    for (int x = left; x <= right; ++x)
        canvas.set(x, bottom, card_edge);
    const int text_x = left + (right - left + 1 - text_width_px(headline)) / 2;
    draw_text(canvas, text_x, top, headline, card);
}

void draw_players(Canvas& canvas) {
    draw_card(canvas, players_left, 0, players_bottom, "PLAYERS");
    for (int p = 0; p < 6; ++p)
        draw_hat(canvas, p, hat_x, hat_y + hat_step * p);
}

// clang-format off
const Sprite house_shape = {
    "...x...",
    "..xxx..",
    ".xxxxx.",
    "xxxxxxx",
    ".xx.xx.",
    ".xx.xx.",
};

const Sprite hotel_shape = {
    ".xxxxxxxx.",
    "xxxxxxxxxx",
    "xx.x.x.xxx",
    "xxxxxxxxxx",
    "xx.x.x.xxx",
    "xxxx..xxxx",
};
// clang-format on

// A key line shows a square's mark on its ground, or a building in its dot colour.
struct KeyEntry {
    std::string_view label;
    SquareKind kind;
    const Sprite* building;
    uint8_t building_colour;
};

const KeyEntry key_entries[] = {
    {"START", SquareKind::start, nullptr, 0},
    {"CHANCE", SquareKind::chance, nullptr, 0},
    {"TAX", SquareKind::tax, nullptr, 0},
    {"FERRY", SquareKind::ferry, nullptr, 0},
    {"AIRLINE", SquareKind::airline, nullptr, 0},
    {"JAIL", SquareKind::jail, nullptr, 0},
    {"TO JAIL", SquareKind::go_to_jail, nullptr, 0},
    {"HOUSE", SquareKind::street, &house_shape, house},
    {"HOTEL", SquareKind::street, &hotel_shape, hotel},
};

void draw_key(Canvas& canvas) {
    const int bottom = canvas.height() - 1;
    draw_card(canvas, key_left, key_top, bottom, "KEY");
    constexpr int swatch = 15;
    constexpr int step = 16;
    const int x = key_left + 3;
    int y = key_top + header_height + 3;
    for (const KeyEntry& entry : key_entries) {
        const double mid_x = x + swatch / 2.0;
        const double mid_y = y + swatch / 2.0;
        if (entry.building) {
            canvas.fill_rect(x, y, swatch, swatch, track);
            draw_sprite_centred(canvas, mid_x, mid_y, *entry.building,
                                {{'x', entry.building_colour}});
        } else {
            canvas.fill_rect(x, y, swatch, swatch, mark_ground(entry.kind));
            draw_mark(canvas, entry.kind, mid_x, mid_y);
        }
        draw_text(canvas, x + swatch + 2, y + 4, entry.label, card_text);
        y += step;
    }
}

} // namespace

void draw_legend(Canvas& canvas) {
    draw_players(canvas);
    draw_key(canvas);
}

} // namespace picgen::board
