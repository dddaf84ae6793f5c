// Reading pace: how long a screen stays up before a computer player's key takes it away.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/vga.h"

namespace players {

// The reading pace's base in a window or a terminal (--cpu-read); none headless unless asked.
constexpr uint32_t default_cpu_read_ms = 600;

// The pause before a computer's key, for a screen on which `changed_rows` text rows (or
// bands of 8 pixel rows on a graphics screen) changed since the key before: nothing for a
// row or none (a digit echoed in a field), else `base_ms` plus a tenth of it a row, at most
// four times `base_ms`. 0 as the base turns the reading pause off.
uint32_t reading_pause_ms(uint32_t base_ms, int changed_rows);

// What the reading pauses of one computer's turn may come to in all, so that a turn of many
// screens (a visit to the bank) stays short: six times the base.
uint32_t reading_allowance_ms(uint32_t base_ms);

// What the screen showed at a key, to count the rows that changed by the next one.
class ScreenRows {
  public:
    // Rows of `vga` that differ from the last take (every row when the mode or the number
    // of rows changed, or nothing was taken yet).
    int changed_rows(const pc::Vga& vga) const;
    void take(const pc::Vga& vga);

  private:
    static void read(const pc::Vga& vga, std::vector<uint8_t>& out, int& rows);

    std::vector<uint8_t> shown_;
    int rows_ = 0;
    bool text_ = false;
};

} // namespace players
