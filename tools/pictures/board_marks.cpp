// Marks of the squares that are not streets: START, chance, tax, ferry, airline and jail.
#include "board_palette.h"
#include "board_parts.h"
#include "sprites.h"

namespace picgen::board {
namespace {

// Play runs clockwise on screen, so at START (bottom) the way on is to the left.
// clang-format off
const Sprite start_arrow = {
    "....x......",
    "...xx......",
    "..xxxxxxxxx",
    ".xxxxxxxxxx",
    "..xxxxxxxxx",
    "...xx......",
    "....x......",
};

const Sprite question_mark = {
    "..xxxx..",
    ".xx..xx.",
    ".....xx.",
    "....xx..",
    "...xx...",
    "...xx...",
    "........",
    "...xx...",
    "...xx...",
};

const Sprite dollar = {
    "...x...",
    ".xxxxx.",
    "xx.x.xx",
    "xx.x...",
    ".xxxx..",
    "...xxx.",
    "...x.xx",
    "xx.x.xx",
    ".xxxxx.",
    "...x...",
};

const Sprite ship = {
    ".....r.....",
    ".....k.....",
    "...wwwww...",
    "..wwwwwwww.",
    "kkkkkkkkkkk",
    ".kkkkkkkkk.",
    "..kkkkkkk..",
    "...........",
    "l.ll..ll.ll",
};

const Sprite plane = {
    ".....x.....",
    "....xxx....",
    "....xxx....",
    "...xxxxx...",
    ".xxxxxxxxx.",
    "xxxxxxxxxxx",
    "....xxx....",
    "....xxx....",
    "...xxxxx...",
    "..xx.x.xx..",
};

const Sprite bars = {
    "kkkkkkkkk",
    "kdgdgdgdk",
    "kdgdgdgdk",
    "kdgdgdgdk",
    "kgggggggk",
    "kdgdgdgdk",
    "kdgdgdgdk",
    "kdgdgdgdk",
    "kkkkkkkkk",
};

const Sprite into_bars = {
    ".....kkkkkkk",
    ".....kdgdgdk",
    "rr...kdgdgdk",
    ".rr..kdgdgdk",
    "rrrr.kgggggk",
    ".rr..kdgdgdk",
    "rr...kdgdgdk",
    ".....kdgdgdk",
    ".....kkkkkkk",
};
// clang-format on

} // namespace

uint8_t mark_ground(SquareKind kind) {
    switch (kind) {
    case SquareKind::start:
        return start_ground;
    case SquareKind::ferry:
        return sea;
    case SquareKind::airline:
        return sky;
    case SquareKind::jail:
        return stone;
    case SquareKind::go_to_jail:
        return warn_ground;
    default:
        return lot;
    }
}

void draw_mark(Canvas& canvas, SquareKind kind, double x, double y) {
    switch (kind) {
    case SquareKind::start:
        draw_sprite_centred(canvas, x, y, start_arrow, {{'x', mark_green}});
        break;
    case SquareKind::chance:
        draw_sprite_centred(canvas, x, y, question_mark, {{'x', mark_purple}});
        break;
    case SquareKind::tax:
        draw_sprite_centred(canvas, x, y, dollar, {{'x', mark_red}});
        break;
    case SquareKind::ferry:
        draw_sprite_centred(
            canvas, x, y, ship,
            {{'r', mark_red}, {'k', mark_dark}, {'w', mark_white}, {'l', sea_light}});
        break;
    case SquareKind::airline:
        draw_sprite_centred(canvas, x, y, plane, {{'x', mark_blue}});
        break;
    case SquareKind::jail:
        draw_sprite_centred(canvas, x, y, bars,
                            {{'k', mark_dark}, {'d', stone_dark}, {'g', mark_grey}});
        break;
    case SquareKind::go_to_jail:
        draw_sprite_centred(
            canvas, x, y, into_bars,
            {{'k', mark_dark}, {'d', stone_dark}, {'g', mark_grey}, {'r', mark_red}});
        break;
    case SquareKind::street:
        break;
    }
}

} // namespace picgen::board
