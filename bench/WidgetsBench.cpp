// Widgets that draw every frame or draw many parts: a 132-key piano keyboard
// with its frequency grid, whole and zoomed in to a tenth of its keys (only
// the visible keys are drawn; the frame's cost is mostly its layers), a knob
// with and without its body's drop shadow, and the tooltip's per-frame
// resting check over its 45-position trail.
// Thread: ui (the benchmark's main thread). Owns its editor, hub and widgets.
#include <benchmark/benchmark.h>

#include <functional>

#include "graphics/IControl.h"
#include "graphics/IGfxEditorDelegate.h"
#include "graphics/IGfxSkia.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"
#include "widgets/KeyBoard.h"
#include "widgets/Knob.h"
#include "widgets/ToolTips.h"

namespace {

using namespace ikit::igfx;

class BenchDelegate : public IGfxEditorDelegate {
 public:
  BenchDelegate() : IGfxEditorDelegate(0) {}
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
};

// A control that draws whatever it is given.
class Painter : public IControl {
 public:
  explicit Painter(const IRECT& r) : IControl(r) {}
  void Draw(IGfx& g) override { draw(g); }
  std::function<void(IGfx&)> draw;
};

class WidgetEditor {
 public:
  WidgetEditor() : mGfx(mDelegate, 1200, 500, 60, 1.f) {
    mGfx.MakeRasterDrawingSurface();
    mHub.Layout = new VELMOR::LayoutManager(&mHub);
    mHub.Master = new VELMOR::PlugMaster(&mHub, "PlugMaster");
    mHub.ShareManagers();
    mPainter = new Painter(IRECT(0, 0, 1200, 500));
    mGfx.AddControl(mPainter);
  }
  // One frame of the drawing function over the whole editor.
  void Frame(std::function<void(IGfx&)> draw) {
    mPainter->draw = std::move(draw);
    IRECTList rects;
    rects.Add(mPainter->GetRECT());
    mGfx.Draw(rects);
  }
  VELMOR::Hub& Hub() { return mHub; }
  IGfx& Gfx() { return mGfx; }

 private:
  BenchDelegate mDelegate;
  VELMOR::Hub mHub;
  IGfxSkia mGfx;
  Painter* mPainter = nullptr;
};

void KeyboardFrame(benchmark::State& state, bool zoomed) {
  WidgetEditor editor;
  VELMOR::DataPixelBridge view;
  IRECT area(0, 400, 1200, 440);
  view.Construct(&editor.Hub(), "View", -1, &area, nullptr, nullptr, false);
  view.Horizontal = true;
  if (zoomed) view.ZoomToRange(0.45, 0.55);
  VELMOR::KeyBoard keys;
  keys.Construct(&editor.Hub(), "Keys", &area);
  keys.SetKeys(132, 0.0);
  keys.Settings.Angle = 180;
  keys.View = &view;
  keys.PressNote(64);
  for (auto _ : state) editor.Frame([&](IGfx& g) { keys.Draw(g, area); });
}

void KnobFrame(benchmark::State& state, bool shadow) {
  WidgetEditor editor;
  VELMOR::Knob knob;
  knob.Construct(&editor.Hub(), "Knob");
  knob.Plane.Layout->SetRect(IRECT(100, 100, 180, 180), true);
  knob.SetRange(0.0, 100.0, 35.0);
  knob.Settings.Shadow = shadow;
  for (auto _ : state) editor.Frame([&](IGfx& g) { knob.Plane.Draw(&g, nullptr, knob.Plane.Rect()); });
}

void ToolTipRestingCheck(benchmark::State& state) {
  WidgetEditor editor;
  VELMOR::ToolTips tips(&editor.Hub(), "ToolTips");
  for (auto _ : state) tips.UpdateFrame(editor.Gfx());  // resting, outside any region: no tip drawn
}

BENCHMARK_CAPTURE(KeyboardFrame, whole, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KeyboardFrame, zoomed_tenfold, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KnobFrame, with_shadow, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KnobFrame, without_shadow, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(ToolTipRestingCheck)->Unit(benchmark::kNanosecond);

}  // namespace
