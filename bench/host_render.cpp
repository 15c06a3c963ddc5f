// What one LCD frame costs to draw: every cell changed against one cell changed, at zoom 3 and
// 8, for both renderers. Runs in the dummy video driver, so the figures are the renderer's
// own work plus SDL's copy of the changed rectangles.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "config/settings.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/video.h"
#include "host_fixture.h"
#include "hw/lcd.h"
#include "frontends/sdl/program.h"

namespace {

using namespace vexo;

void open(machine& m, int zoom, bool afterglow) {
    test::open_window(m, model_g850, zoom);
    settings.machine.lcd_scales = afterglow ? 0 : 2;
    palette_rebuild(m.lcd);
}

// Every byte of the picture takes a new pattern each frame, so every cell (column) differs from
// the frame before and from every frame the fading shading averages over (a pattern flipped
// back and forth would stand still for it, the two halves of its ring alike).
void every_cell(benchmark::State& state) {
    const auto m = test::new_machine();
    open(*m, static_cast<int>(state.range(0)), state.range(1) != 0);
    uint8_t pattern = 0x55;
    for (auto _ : state) {
        pattern = static_cast<uint8_t>(pattern + 1);
        for (int row = 0; row < 8; ++row)
            for (int x = 0; x < 144; ++x) m->lcd.lcd_vram[row * 145 + x] = pattern;
        benchmark::DoNotOptimize(state.range(1) ? render_afterglow(m->lcd) : render_two_level(m->lcd));
    }
    state.counters["rects"] = video.last_update_count;
}

void one_cell(benchmark::State& state) {
    const auto m = test::new_machine();
    open(*m, static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        m->lcd.lcd_vram[2 * 145 + 60] ^= 0x3C;
        benchmark::DoNotOptimize(state.range(1) ? render_afterglow(m->lcd) : render_two_level(m->lcd));
    }
}

void nothing_changed(benchmark::State& state) {
    const auto m = test::new_machine();
    open(*m, static_cast<int>(state.range(0)), state.range(1) != 0);
    const int before = video.update_calls;
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(1) ? render_afterglow(m->lcd) : render_two_level(m->lcd));
    state.counters["sdl_updates_per_frame"] =
        double(video.update_calls - before) / double(state.iterations());
}

void arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"zoom", "afterglow"});
    for (int zoom : {3, 8})
        for (int afterglow : {0, 1}) b->Args({zoom, afterglow});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(every_cell)->Apply(arguments);
BENCHMARK(one_cell)->Apply(arguments);
BENCHMARK(nothing_changed)->Apply(arguments);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
