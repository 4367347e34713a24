// Benchmarks of the whole editor open offscreen (1200 x 500) on the initial
// sound, at scale 1 and 2:
//   IdleEditorTick   one tick of an editor left alone in a host: a silent
//                    5 ms process block with the transport stopped, the idle
//                    step and the frame check; a frame is drawn only when a
//                    control is dirty ("frames drawn" counts them, 0 when
//                    idle is idle).
//   EditorLayerMemory  the whole editor drawn once; the counters give the
//                    bytes the planes' own layers and their styles' layers
//                    keep (the time is one whole-editor draw).
// Thread: ui (the benchmark's thread plays the host's and the audio's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/SyncEngine.h"
#include "planes/Plane.h"
#include "planes/PlaneGraphics.h"
#include "tests/app/TestPlugin.h"
#include "tests/support/EmbeddedFonts.h"

namespace {

class OpenEditor {
 public:
  explicit OpenEditor(float scale) {
    plugin.OpenWindow(nullptr);
    plugin.LayoutUI(plugin.GetUI());
    g = plugin.GetUI();
    testfonts::RegisterEmbeddedFonts(*g);
    if (scale != 1.f) g->ApplyScreenScale(scale);
    VELMOR::VelmorThumpkin& main = plugin.main;
    // Attached, the initial sound rendered, and the start-up frames over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int quiet = 0;
    while (quiet < 60 && std::chrono::steady_clock::now() < deadline) {
      const bool ready = main.mAttached && main.Core.Playback.PublishedPeak.load() > 0.0;
      quiet = Tick() || !ready ? 0 : quiet + 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // One host tick; true when a frame was drawn.
  bool Tick() {
    VELMOR::VelmorThumpkin& main = plugin.main;
    const int n = static_cast<int>(left.size());
    for (int j = 0; j < n;) {
      main.mHub.Sync->Update(info, j);
      j += std::max(1, main.Core.RenderSpan(j, n - j, outputs, 2));
    }
    main.OnIdle();
    ikit::igfx::IRECTList rects;
    if (!g->IsDirty(rects)) return false;
    g->SetAllControlsClean();
    g->Draw(rects);
    return true;
  }

  void DrawWhole() {
    g->SetAllControlsDirty();
    ikit::igfx::IRECTList rects;
    rects.Add(ikit::igfx::IRECT(0.f, 0.f, static_cast<float>(g->Width()), static_cast<float>(g->Height())));
    g->SetAllControlsClean();
    g->Draw(rects);
  }

  apptest::Plugin plugin;
  ikit::igfx::IGfx* g = nullptr;

 private:
  std::vector<double> left = std::vector<double>(240), right = std::vector<double>(240);
  double* outputs[2] = {left.data(), right.data()};
  ikit::ITimeInfo info = [] {
    ikit::ITimeInfo t;
    t.mSamplePos = 0.0;
    t.mPPQPos = 0.0;
    return t;
  }();
};

void BM_IdleEditorTick(benchmark::State& state) {
  OpenEditor editor(static_cast<float>(state.range(0)));
  int frames = 0;
  for (auto _ : state) frames += editor.Tick() ? 1 : 0;
  state.counters["frames drawn"] = frames;
}
BENCHMARK(BM_IdleEditorTick)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_EditorLayerMemory(benchmark::State& state) {
  OpenEditor editor(static_cast<float>(state.range(0)));
  for (auto _ : state) editor.DrawWhole();
  size_t planeBytes = 0, styleBytes = 0;
  int planes = 0, styled = 0;
  for (int i = 0; i < editor.g->NControls(); ++i) {
    auto* c = dynamic_cast<VELMOR::PlaneGraphics*>(editor.g->GetControl(i));
    if (c == nullptr || c->Owner == nullptr) continue;
    if (const ikit::igfx::ILayerPtr* layer = c->Cache.Layer(); layer != nullptr && *layer) {
      if (const ikit::igfx::APIBitmap* bitmap = (*layer)->GetAPIBitmap()) {
        planeBytes += static_cast<size_t>(bitmap->GetWidth()) * static_cast<size_t>(bitmap->GetHeight()) * 4u;
        ++planes;
      }
    }
    if (const size_t bytes = c->Owner->Style.LayerBytes(); bytes > 0) {
      styleBytes += bytes;
      ++styled;
    }
  }
  state.counters["plane layers"] = planes;
  state.counters["plane layer MiB"] = static_cast<double>(planeBytes) / (1024.0 * 1024.0);
  state.counters["style layers"] = styled;
  state.counters["style layer MiB"] = static_cast<double>(styleBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_EditorLayerMemory)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
