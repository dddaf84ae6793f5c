// Straight lines on the mode-13h screen for the result graph.
#pragma once

// A line from (x0, y0) to (x1, y1) in colour c, walked from its upper end with an 8-bit
// fraction on the short axis. No bound test: both ends must lie on the screen.
void putline(unsigned x0, unsigned y0, unsigned x1, unsigned y1, unsigned char c);
