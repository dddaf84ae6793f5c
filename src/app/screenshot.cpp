// The screen as a PNG: text modes through the renderer, graphics modes as their palette
// indices with the DAC.
#include "app/screenshot.h"

#include <cstdint>
#include <vector>

#include "frontends/png_file.h"
#include "pc/machine.h"
#include "pc/render.h"

namespace app {

std::string write_screenshot(const pc::Machine& m, const std::string& path) {
    const pc::Vga& vga = m.vga;
    if (vga.is_text()) {
        pc::Renderer r;
        pc::Frame f;
        r.render(vga, 0, f);
        return frontends::write_png_rgb(path, f.width_px, f.height_px, f.argb.data());
    }
    const int w = vga.gfx_width(), h = vga.gfx_height();
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y) * w + x] = vga.shown_pixel(x, y);
    uint8_t pal[768];
    for (int i = 0; i < 256; ++i) {
        const uint32_t argb = vga.dac_argb(i); // the 6-bit DAC as the monitor shows it
        pal[3 * i] = static_cast<uint8_t>(argb >> 16);
        pal[3 * i + 1] = static_cast<uint8_t>(argb >> 8);
        pal[3 * i + 2] = static_cast<uint8_t>(argb);
    }
    return frontends::write_png_indexed(path, w, h, px.data(), pal);
}

} // namespace app
