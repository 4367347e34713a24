// Full redraw of a 1200 x 500 editor surface with about 200 controls
// (rounded rectangles, gradients, strokes and a layer with a shadow) at draw
// scale 1 and 2, offscreen through the kit renderer. Time per frame is the
// benchmark's time per iteration; the goal is well under 16 ms at scale 1.
// Thread: ui (the benchmark's main thread). Owns its editor context.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchEditor.h"
#include "graphics/IContainerBase.h"
#include "graphics/IStaticLayer.h"

namespace {

using namespace benchsupport;

// A knob-like tile: rounded frame, gradient body, stroked value arc. The
// frame and body depend on no value and are kept in a layer, as the
// editor's controls keep theirs; the arc is drawn over it every frame.
class TileControl : public IControl
{
public:
  TileControl(const IRECT& r, int i) : IControl(r), mIndex(i) {}
  void Draw(IGfx& g) override
  {
    const IRECT& r = mRECT;
    const int c = 40 + (mIndex * 37) % 180;
    LayerKey key;
    key.Add(c);
    mStatic.Paint(g, r, key, [&](IGfx& lg) {
      lg.FillRoundRect(IColor(255, 30, 32, 40), r, 6.f);
      IPattern body = IPattern::MakeLinear(r.L, r.T, r.L, r.B, {IColorStop(IColor(255, c, 90, 200 - c / 2), 0.f),
                                                               IColorStop(IColor(255, 20, 20, 30), 1.f)});
      lg.PathClear();
      lg.AddRoundRectToPath(IRECT(r.L + 4, r.T + 4, r.R - 4, r.B - 4), 4, 4, 4, 4);
      lg.PathFill(body);
      lg.DrawRoundRect(IColor(255, 200, 200, 210), r, 6.f, nullptr, 1.5f);
    });
    g.DrawArc(IColor(255, 255, 170, 60), r.MW(), r.MH(), r.W() * 0.3f, -135.f, -135.f + 2.7f * float(mIndex % 100),
              nullptr, 3.f);
  }

private:
  int mIndex;
  StaticLayer mStatic;
};

// A panel drawn once into a layer with a drop shadow, then repainted from it.
class ShadowPanel : public IControl
{
public:
  explicit ShadowPanel(const IRECT& r) : IControl(r) {}
  void Draw(IGfx& g) override
  {
    if (!g.IsLayerValid(mLayer))
    {
      g.BeginLayer(this, mRECT);
      g.FillRoundRect(IColor(255, 60, 120, 200), IRECT(mRECT.L + 12, mRECT.T + 12, mRECT.R - 24, mRECT.B - 24), 10.f);
      mLayer = g.EndLayer();
      IDropShadow shadow;
      shadow.mBlurSize = 6.f;
      g.ApplyLayerShadow(mLayer, shadow);
    }
    g.PaintLayer(mLayer);
  }

private:
  ILayerPtr mLayer;
};

class OffscreenEditor : public BenchGfx
{
public:
  explicit OffscreenEditor(float scale) : BenchGfx(scale)
  {
    AddControl(new IPanelControl(IRECT(0, 0, 1200, 500),
                                 IPattern::MakeLinear(0, 0, 0, 500, {IColorStop(IColor(255, 50, 50, 60), 0.f),
                                                                   IColorStop(IColor(255, 20, 20, 24), 1.f)})));
    int i = 0;
    for (int row = 0; row < 10; ++row)
      for (int col = 0; col < 20; ++col, ++i)
      {
        const float x = 8.f + col * 59.f, y = 8.f + row * 40.f;
        AddControl(new TileControl(IRECT(x, y, x + 54.f, y + 36.f), i));
      }
    AddControl(new ShadowPanel(IRECT(900, 410, 1190, 495)));
  }
};

void RedrawFullEditor(benchmark::State& state)
{
  OffscreenEditor editor(float(state.range(0)));
  for (auto _ : state)
  {
    editor.SetAllControlsDirty();
    IRECTList rects;
    editor.IsDirty(rects);
    editor.SetAllControlsClean();
    IRECTList whole;
    whole.Add(IRECT(0, 0, 1200, 500));
    editor.Draw(whole);
    benchmark::DoNotOptimize(editor.GetPixelColor(10, 10));
  }
  state.counters["controls"] = double(editor.NControls());
}

} // namespace

BENCHMARK(RedrawFullEditor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
