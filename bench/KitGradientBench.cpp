// Linear gradient fills through the kit canvas: 190 small rounded tiles and
// one editor-sized background, each with the gradient running down and
// running diagonally, at draw scale 1 and 2.
// Thread: ui (the benchmark's main thread). Owns its surface.
#include <benchmark/benchmark.h>

#include "platform/kit/Kit.h"

namespace {

void Fill(benchmark::State& state, bool tiles, bool diagonal) {
  const float scale = float(state.range(0));
  auto surface = kit::Surface::MakeRaster(int(1200 * scale), int(500 * scale));
  kit::Canvas* canvas = surface->GetCanvas();
  canvas->Scale(scale, scale);
  for (auto _ : state) {
    if (tiles) {
      for (int i = 0; i < 190; ++i) {
        const float x = 8.f + float(i % 19) * 62.f, y = 8.f + float(i / 19) * 49.f;
        kit::Paint p;
        const kit::Color top = kit::ColorARGB(255, unsigned(40 + (i * 37) % 180), 90, 140);
        p.shader = kit::Shader::MakeLinear({x, y}, {diagonal ? x + 58.f : x, y + 38.f}, {top, 0xFF14141Eu}, {},
                                           kit::TileMode::Clamp);
        canvas->DrawRRect(kit::Rect::MakeXYWH(x, y, 58.f, 38.f), 6.f, 6.f, p);
      }
    } else {
      kit::Paint p;
      p.shader = kit::Shader::MakeLinear({0, 0}, {diagonal ? 1200.f : 0.f, 500.f}, {0xFF32323Cu, 0xFF141418u}, {},
                                         kit::TileMode::Clamp);
      canvas->DrawRect(kit::Rect::MakeXYWH(0, 0, 1200, 500), p);
    }
    uint32_t px = 0;
    benchmark::DoNotOptimize(surface->ReadPixels(&px, 4, 10, 10, 1, 1));
  }
}

}  // namespace

BENCHMARK_CAPTURE(Fill, tiles_down, true, false)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Fill, tiles_diagonal, true, true)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Fill, background_down, false, false)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Fill, background_diagonal, false, true)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
