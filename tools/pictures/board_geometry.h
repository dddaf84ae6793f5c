// Where things are on the round board: the centre, the rings and the 40 square sectors.
#pragma once

namespace picgen::board {

constexpr int centre_x = 119;
constexpr int centre_y = 119;
constexpr int square_count = 40;
// Square n spans angles (n - 1) / 6.367 to n / 6.367; 40 squares leave a sliver unused.
constexpr double squares_per_radian = 6.367;

// Rings, as distances of pixel centres from the board centre, from the middle outwards.
constexpr double centre_disc_r = 71.0; // felt with the title and the dice
constexpr double number_ring_r = 72.0; // square numbers from here ...
constexpr double track_r = 93.0;       // ... to here; house dots lie on the track
constexpr double dot_r = 96.0;         // where the game puts house and hotel dots
constexpr double lot_r = 100.0;        // colour bands and marks from here ...
constexpr double hat_r = 110.0;        // (the game centres owner hats on this ring)
constexpr double border_r = 117.5;     // ... to the border line
constexpr double board_r = 119.0;      // nothing of the board lies further out

struct Point {
    double x, y;
};

struct Polar {
    double r;     // distance from the centre
    double angle; // radians from straight down, clockwise on screen, in [0, 2 pi)
};

double sector_start(int square);
double sector_end(int square);
double sector_middle(int square);

// The point at angle a and distance r, in the game's own convention.
Point point_at(double r, double angle);
Polar polar_of(Point p);
// A pixel stands for the square [x, x + 1) x [y, y + 1); this is its centre.
Polar polar_of_pixel(int x, int y);
// 1 to 40, or 0 for the sliver after square 40.
int square_at(double angle);
// Whether the whole pixel lies inside square n's sector, at least margin_px from its edges.
bool pixel_inside_sector(int x, int y, int square, double margin_px);

} // namespace picgen::board
