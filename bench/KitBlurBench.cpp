// The kit's Gaussian blur on a 512 x 512 alpha mask holding a disc and on
// the same size of premultiplied pixels, over sigmas from 1.5 to 64 pixels
// (the time grows with the kernel's width). Also an almost empty mask, whose
// blank rows and columns should cost next to nothing.
// Thread: ui (the benchmark's main thread). Owns its pixel buffers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kit/KitBlur.h"

namespace {

constexpr int kSide = 512;

std::vector<uint8_t> Disc(int bytesPerPixel, int radius) {
  std::vector<uint8_t> px(size_t(kSide) * kSide * size_t(bytesPerPixel), 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int dx = x - kSide / 2, dy = y - kSide / 2;
      if (dx * dx + dy * dy < radius * radius)
        std::memset(&px[(size_t(y) * kSide + size_t(x)) * size_t(bytesPerPixel)], 200, size_t(bytesPerPixel));
    }
  return px;
}

void Blur(benchmark::State& state, int bytesPerPixel, int radius) {
  const double sigma = double(state.range(0)) / 2.0;
  const std::vector<uint8_t> source = Disc(bytesPerPixel, radius);
  std::vector<uint8_t> px = source;
  for (auto _ : state) {
    state.PauseTiming();
    px = source;
    state.ResumeTiming();
    kit::GaussianBlur(px.data(), kSide, kSide, kSide * bytesPerPixel, bytesPerPixel, sigma, sigma);
    benchmark::DoNotOptimize(px.data());
  }
  state.counters["sigma"] = sigma;
}

}  // namespace

// The argument is twice the sigma.
BENCHMARK_CAPTURE(Blur, alpha_disc, 1, 160)->Arg(3)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blur, premultiplied_disc, 4, 160)->Arg(3)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Blur, alpha_dot, 1, 4)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
