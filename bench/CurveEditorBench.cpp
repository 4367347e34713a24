// Frames of the curve editor: a 20-point curve on a 1000 x 300 plane of a
// 1200 x 500 editor drawn offscreen. CurveEditorDragCurve: one drag step of
// a node and the curve drawn again (sampled once per pixel column and
// stroked); the goal is well under a frame (16 ms). CurveEditorDragFrame:
// the drag step and the whole frame of the plane (nodes with their glows,
// the glowing layer of curve and markers). CurveEditorSelectionFrame: the
// frame with every node selected (frame, grips, selected outlines). The
// glows are layer drop shadows, which the kit blurs on the CPU here.
// Thread: ui (the benchmark's main thread). Owns its editor, hub and curve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "curves/BezierChain.h"
#include "graphics/IGfxEditorDelegate.h"
#include "graphics/IGfxSkia.h"
#include "graphics/PlatformFont.h"
#include "planes/Hub.h"
#include "planes/LayoutManager.h"

namespace {

using namespace ikit::igfx;

class BenchDelegate : public IGfxEditorDelegate {
 public:
  BenchDelegate() : IGfxEditorDelegate(0) {}
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
};

// The font over a resource's bytes (benchmarks do not use the test helpers).
class BytesFont : public PlatformFont {
 public:
  explicit BytesFont(HeapBuffer bytes) : PlatformFont(false), mBytes(std::move(bytes)) {}
  std::unique_ptr<FontFileData> ReadFontFile() override {
    auto data = std::make_unique<FontFileData>();
    if (mBytes.Size() <= 0) return data;
    std::memcpy(data->bytes.Resize(mBytes.Size()), mBytes.Get(), static_cast<size_t>(mBytes.Size()));
    data->faceIndex = 0;
    data->info = FontFaceInfo(data->bytes.Get(), static_cast<size_t>(mBytes.Size()), 0);
    return data;
  }

 private:
  HeapBuffer mBytes;
};

class CurveEditor {
 public:
  CurveEditor() : mGfx(mDelegate, 1200, 500, 60, 1.f) {
    mGfx.MakeRasterDrawingSurface();
    HeapBuffer bytes;
    if (mGfx.LoadResource("../../../../VelmorClasses/img/Roboto-Regular.ttf", "ttf", bytes)) {
      BytesFont font(std::move(bytes));
      mGfx.RegisterFont("Roboto-Regular", &font);
    }
    mHub.Layout = new VELMOR::LayoutManager(&mHub);
    mHub.ShareManagers();
    const IRECT rect(100.f, 100.f, 1100.f, 400.f);
    mChain.Construct(&mHub, "Curve", -1, &rect, nullptr, mHub.Layout->Root.get(), false);
    for (int i = 0; i < 20; ++i) {
      const double x = i / 19.0;
      const bool end = i == 0 || i == 19;
      auto p = std::make_shared<VELMOR::BezierChain::SplinePoint>(x, 0.5 + 0.35 * std::sin(9.0 * x) * (1.0 - x), 0.5,
                                                                  0.3, end, false, !end);
      p->smooth = 0.05;
      mChain.Points.push_back(p);
    }
    mChain.OrderPoints(false);
    mChain.Plane.Attach(&mGfx);
    Frame();
  }

  // One drag step of node 7, up and down in turn, and the curve drawn again.
  void DragCurve(int step) {
    Move(step);
    mGfx.BeginFrame();
    mChain.DrawBezierLines(mGfx, false);
    mGfx.EndFrame();
  }
  // One drag step of node 7 and its frame.
  void DragStep(int step) {
    Move(step);
    Frame();
  }
  void Move(int step) {
    VELMOR::BezierChain::SplinePoint* p = mChain.Points[7].get();
    mChain.Hovered = p;
    mChain.Mode = VELMOR::kCurveModeNodeDrag;
    const float dy = step % 2 == 0 ? 3.f : -3.f;
    const float x = mChain.XPercToPixel(p->xperc), y = mChain.YPercToPixel(p->yperc) + dy;
    mChain.HandleMouseDrag(x, y, 0.f, dy, IMouseMod(true, false));
  }
  void SelectAll() {
    for (const auto& p : mChain.Points) {
      mChain.Selection.push_back(p.get());
      mChain.Snapshot.push_back(*p);
    }
    mChain.Mode = VELMOR::kCurveModeSelection;
    mChain.UpdateSelectionRect(false);
  }
  void Redraw() {
    mChain.Redraw();
    Frame();
  }
  IGfxSkia& Gfx() { return mGfx; }

 private:
  void Frame() {
    IRECTList rects;
    if (!mGfx.IsDirty(rects)) return;
    mGfx.SetAllControlsClean();
    mGfx.Draw(rects);
  }

  BenchDelegate mDelegate;
  IGfxSkia mGfx;
  VELMOR::Hub mHub;
  VELMOR::BezierChain mChain;
};

void CurveEditorDragCurve(benchmark::State& state) {
  CurveEditor editor;
  int step = 0;
  for (auto _ : state) {
    editor.DragCurve(step++);
    benchmark::DoNotOptimize(editor.Gfx().GetPixelColor(10, 10));
  }
}

void CurveEditorDragFrame(benchmark::State& state) {
  CurveEditor editor;
  int step = 0;
  for (auto _ : state) {
    editor.DragStep(step++);
    benchmark::DoNotOptimize(editor.Gfx().GetPixelColor(10, 10));
  }
}

void CurveEditorSelectionFrame(benchmark::State& state) {
  CurveEditor editor;
  editor.SelectAll();
  for (auto _ : state) {
    editor.Redraw();
    benchmark::DoNotOptimize(editor.Gfx().GetPixelColor(10, 10));
  }
}

}  // namespace

BENCHMARK(CurveEditorDragCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(CurveEditorDragFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(CurveEditorSelectionFrame)->Unit(benchmark::kMillisecond);
