// Renderer speed on each of the four screens: a frame drawn in full against a plain copy of a
// frame of the same size, a frame where one cell or pixel changed (only its row is drawn), and
// a call when nothing changed (which should cost next to nothing). The graphics screens also
// run on each of the renderer's paths, so what a CPU without the fastest gets is known.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pc/pixel_rows.h"
#include "pc/render.h"
#include "pc/vga.h"

namespace {

using pc::Screen;

constexpr Screen screens[] = {Screen::text80x25, Screen::text80x50, Screen::mode13h,
                              Screen::unchained320x240};

// A card showing `s`, filled with varied characters, attributes or pixels.
std::unique_ptr<pc::Vga> make_card(Screen s) {
    auto vga = std::make_unique<pc::Vga>();
    switch (s) {
    case Screen::text80x25:
    case Screen::text80x50:
        if (s == Screen::text80x50) vga->bios_load_8x8_font();
        for (int row = 0; row < vga->text_rows(); ++row)
            for (int col = 0; col < pc::Vga::text_cols; ++col)
                vga->put_cell(col, row,
                              pc::Cell{static_cast<uint8_t>(col * 7 + row),
                                       static_cast<uint8_t>(col + row * 3)});
        vga->set_cursor(10, 10);
        break;
    case Screen::mode13h:
        vga->bios_set_mode(0x13);
        for (uint32_t i = 0; i < 320 * 200; ++i)
            vga->write_a000(i, static_cast<uint8_t>(i % 251));
        break;
    case Screen::unchained320x240:
        vga->bios_set_mode(0x13);
        vga->outw(0x3C4, 0x0604);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                vga->outw(0x3C4, static_cast<uint16_t>((1 << (x & 3)) << 8 | 0x02));
                vga->write_a000(static_cast<uint32_t>(y * 80 + x / 4), static_cast<uint8_t>(x ^ y));
            }
        break;
    }
    return vga;
}

// A card showing the benchmark's screen, and a renderer that has drawn it once.
struct Drawn {
    explicit Drawn(const benchmark::State& state,
                   pc::pixel_rows::Path path = pc::pixel_rows::best_path())
        : screen(screens[state.range(0)]), vga(make_card(screen)), renderer(path) {
        renderer.render(*vga, 0, frame);
    }
    void finish(benchmark::State& state, bool count_bytes) const {
        state.SetLabel(pc::screen_name(screen));
        if (count_bytes)
            state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                    static_cast<int64_t>(frame.argb.size() * sizeof(uint32_t)));
    }

    Screen screen;
    std::unique_ptr<pc::Vga> vga;
    pc::Renderer renderer;
    pc::Frame frame;
};

void BM_render_changed(benchmark::State& state) {
    Drawn d(state);
    for (auto _ : state) {
        d.renderer.invalidate();
        benchmark::DoNotOptimize(d.renderer.render(*d.vga, 0, d.frame));
        benchmark::ClobberMemory();
    }
    d.finish(state, true);
}

// What a game's frame mostly is: one text cell or one pixel changed since the last frame.
void BM_render_one_change(benchmark::State& state) {
    Drawn d(state);
    uint8_t value = 0;
    for (auto _ : state) {
        ++value;
        if (d.vga->is_text())
            d.vga->put_cell(40, 12, pc::Cell{value, 0x1E});
        else
            d.vga->write_a000(100 * 80 + 20, value);
        benchmark::DoNotOptimize(d.renderer.render(*d.vga, 0, d.frame));
        benchmark::ClobberMemory();
    }
    d.finish(state, false);
}

void BM_copy_frame(benchmark::State& state) {
    Drawn d(state);
    std::vector<uint32_t> copy(d.frame.argb.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), d.frame.argb.data(), copy.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    d.finish(state, true);
}

void BM_render_unchanged(benchmark::State& state) {
    Drawn d(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.renderer.render(*d.vga, 0, d.frame));
    d.finish(state, false);
}

// The graphics screens on a chosen path (`scalar`, `sse2`, `wide`), for CPUs without the
// fastest: a frame drawn in full, and one with a pixel changed.
void render_on_path(benchmark::State& state, bool one_change) {
    const auto path = static_cast<pc::pixel_rows::Path>(state.range(1));
    if (path > pc::pixel_rows::best_path()) {
        state.SkipWithError("this CPU does not have that path");
        return;
    }
    Drawn d(state, path);
    uint8_t value = 0;
    for (auto _ : state) {
        if (one_change)
            d.vga->write_a000(100 * 80 + 20, ++value);
        else
            d.renderer.invalidate();
        benchmark::DoNotOptimize(d.renderer.render(*d.vga, 0, d.frame));
        benchmark::ClobberMemory();
    }
    d.finish(state, !one_change);
    const char* const names[] = {" scalar", " sse2", " wide"};
    state.SetLabel(std::string(pc::screen_name(d.screen)) + names[state.range(1)]);
}

void BM_render_changed_on_path(benchmark::State& state) {
    render_on_path(state, false);
}

void BM_render_one_change_on_path(benchmark::State& state) {
    render_on_path(state, true);
}

BENCHMARK(BM_render_changed)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_render_one_change)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_copy_frame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_render_unchanged)->DenseRange(0, 3);
BENCHMARK(BM_render_changed_on_path)
    ->ArgsProduct({{2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_render_one_change_on_path)
    ->ArgsProduct({{2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
