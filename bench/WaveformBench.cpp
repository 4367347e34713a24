// Waveform drawing of a rendered kick: a 2 s stereo buffer at 48 kHz drawn
// zoomed out into a 1000 px view (two drawers, one per channel) through the
// offscreen renderer, with and without the min/max pyramid; and the column
// pass alone for buffers of 2, 20 and 200 s, which shows that with the
// pyramid a zoomed-out view costs about its width, without it the number of
// samples.
// Thread: ui (the benchmark's main thread). Owns its editor context, bridge
// and drawers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "graphics/IGfxEditorDelegate.h"
#include "graphics/IGfxSkia.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "widgets/DataDrawer.h"

namespace {

using namespace ikit::igfx;

class BenchDelegate : public IGfxEditorDelegate {
 public:
  BenchDelegate() : IGfxEditorDelegate(0) {}
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
};

class FunctionControl : public IControl {
 public:
  explicit FunctionControl(const IRECT& r) : IControl(r) {}
  void Draw(IGfx& g) override { draw(g); }
  std::function<void(IGfx&)> draw;
};

std::vector<double> Kick(int n, double detune) {
  std::vector<double> v(static_cast<size_t>(n));
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = i / 48000.0;
    phase += 2.0 * std::numbers::pi * (50.0 + 150.0 * std::exp(-t / 0.05)) * detune / 48000.0;
    v[static_cast<size_t>(i)] = std::sin(phase) * std::exp(-t / 0.35);
  }
  return v;
}

// A bridge over a 1000 px plane showing n samples across its whole width.
struct View {
  explicit View(int n) {
    IRECT plane(100, 0, 1100, 500);
    bridge.Construct(&hub, "Bridge", -1, &plane, nullptr, nullptr, false);
    *bridge.Resolution = n;
    bridge.SetViewFromPixels(0.0, n, 100, 1100, false, true);
  }
  VELMOR::Hub hub;
  VELMOR::DataPixelBridge bridge;
};

void Prepare(VELMOR::DataDrawer& d, View& view, const std::vector<double>& data, const IRECT& r, bool pyramid) {
  d.Bind(nullptr, r);
  d.Bridge = &view.bridge;
  d.Data = &data;
  if (pyramid) d.SetData(data);
}

void BM_WaveformDraw2sStereo(benchmark::State& state) {
  const bool pyramid = state.range(0) != 0;
  const int n = 96000;
  const std::vector<double> left = Kick(n, 1.0), right = Kick(n, 1.01);
  View view(n);
  VELMOR::DataDrawer drawers[2];
  Prepare(drawers[0], view, left, IRECT(100, 0, 1100, 250), pyramid);
  Prepare(drawers[1], view, right, IRECT(100, 250, 1100, 500), pyramid);
  BenchDelegate delegate;
  IGfxSkia g(delegate, 1200, 500, 60, 1.f);
  g.MakeRasterDrawingSurface();
  auto* control = new FunctionControl(IRECT(0, 0, 1200, 500));
  control->draw = [&](IGfx& gfx) {
    for (VELMOR::DataDrawer& d : drawers) {
      d.Redraw = true;
      d.Render(gfx);
    }
  };
  g.AddControl(control);
  for (auto _ : state) {
    IRECTList rects;
    rects.Add(control->GetRECT());
    g.Draw(rects);
  }
  state.SetLabel(pyramid ? "pyramid" : "direct");
}
BENCHMARK(BM_WaveformDraw2sStereo)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_WaveformColumns(benchmark::State& state) {
  const bool pyramid = state.range(0) != 0;
  const int n = static_cast<int>(state.range(1)) * 48000;
  const std::vector<double> data = Kick(n, 1.0);
  View view(n);
  VELMOR::DataDrawer d;
  Prepare(d, view, data, IRECT(100, 0, 1100, 500), pyramid);
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.ComputeColumns(IRECT(0, 0, 1200, 500)));
  }
  state.SetLabel(std::string(pyramid ? "pyramid, " : "direct, ") + std::to_string(state.range(1)) + " s");
}
BENCHMARK(BM_WaveformColumns)
    ->ArgsProduct({{1, 0}, {2, 20, 200}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
