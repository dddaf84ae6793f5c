// The sixel encoder: the picture in bands of six rows; in each band one pass per colour
// present, a character per column whose six bits say which of the six pixels have that
// colour, runs of a repeated character shortened as "!count".
#include "frontends/terminal/sixel.h"

#include <vector>

namespace frontends::term {

namespace {

void append_run(std::string& out, char ch, int n) {
    if (n >= 4) {
        out += '!';
        out += std::to_string(n);
        out += ch;
    } else {
        out.append(static_cast<std::size_t>(n), ch);
    }
}

// 0-255 as the 0-100 sixel colour components use.
int percent(uint32_t component) {
    return static_cast<int>((component * 100 + 127) / 255);
}

} // namespace

std::string sixel_image(const IndexedPicture& picture) {
    const int w = picture.width_px, h = picture.height_px;
    // P2 = 1: pixels no colour is given keep what is behind them; "1;1: square pixels.
    std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(w) + ';' + std::to_string(h);
    if (w <= 0 || h <= 0) return out + "\x1b\\";

    bool used[256] = {};
    for (uint8_t p : picture.pixels)
        used[p] = true;
    for (int i = 0; i < 256; ++i) {
        if (!used[i]) continue;
        const uint32_t rgb = picture.palette[static_cast<std::size_t>(i)];
        out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(rgb >> 16 & 0xFF)) + ';' +
               std::to_string(percent(rgb >> 8 & 0xFF)) + ';' + std::to_string(percent(rgb & 0xFF));
    }

    // Six bits per column for each colour; only the rows of colours in a band are cleared.
    std::vector<uint8_t> bits(static_cast<std::size_t>(256) * w);
    std::vector<int> last_col(256, -1);
    std::vector<uint8_t> in_band;
    for (int top = 0; top < h; top += 6) {
        in_band.clear();
        for (int k = 0; k < 6 && top + k < h; ++k)
            for (int x = 0; x < w; ++x) {
                const uint8_t p = picture.at(x, top + k);
                if (last_col[p] < 0) in_band.push_back(p);
                last_col[p] = x > last_col[p] ? x : last_col[p];
                bits[static_cast<std::size_t>(p) * w + x] |= static_cast<uint8_t>(1u << k);
            }
        for (std::size_t n = 0; n < in_band.size(); ++n) {
            const uint8_t p = in_band[n];
            uint8_t* row = &bits[static_cast<std::size_t>(p) * w];
            out += '#' + std::to_string(p);
            char run_ch = 0;
            int run = 0;
            for (int x = 0; x <= last_col[p]; ++x) {
                const char ch = static_cast<char>(63 + row[x]);
                if (run > 0 && ch != run_ch) {
                    append_run(out, run_ch, run);
                    run = 0;
                }
                run_ch = ch;
                ++run;
                row[x] = 0;
            }
            append_run(out, run_ch, run);
            last_col[p] = -1;
            if (n + 1 < in_band.size()) out += '$'; // back to the band's first column
        }
        if (top + 6 < h) out += '-'; // the next band
    }
    return out + "\x1b\\";
}

} // namespace frontends::term
