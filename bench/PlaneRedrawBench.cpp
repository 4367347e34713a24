// A 1200 x 500 editor of about 200 styled planes (gradient fills, borders,
// labels) in the layout tree, drawn offscreen at draw scale 1 and 2: a full
// redraw that rebuilds every plane's cached layer, and the redraw of one
// dirty plane, which rebuilds that plane's layer and repaints the others'
// cached layers where they overlap it. The second must be far cheaper.
// Thread: ui (the benchmark's main thread). Owns its editor, hub and planes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfxEditorDelegate.h"
#include "graphics/IGfxSkia.h"
#include "graphics/PlatformFont.h"
#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "planes/Plane.h"

namespace {

using namespace ikit::igfx;

class BenchDelegate : public IGfxEditorDelegate {
 public:
  BenchDelegate() : IGfxEditorDelegate(0) {}
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
};

// Benchmarks do not use the test helpers: the font over a resource's bytes is
// written out here.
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

// The editor, its hub and a tree of planes: a background panel, ten row
// panels, and twenty tiles in each row.
class PlaneEditor {
 public:
  explicit PlaneEditor(float scale) : mGfx(mDelegate, 1200, 500, 60, scale) {
    mGfx.MakeRasterDrawingSurface();
    HeapBuffer bytes;
    if (mGfx.LoadResource("../../../../VelmorClasses/img/Roboto-Regular.ttf", "ttf", bytes)) {
      BytesFont font(std::move(bytes));
      mGfx.RegisterFont("Roboto-Regular", &font);
    }
    mHub.Layout = new VELMOR::LayoutManager(&mHub);
    mHub.ShareManagers();

    auto& background = Add("Background", IRECT(0, 0, 1200, 500), mHub.Layout->Root.get());
    background.Style.CornerRadius = 0.f;
    background.Style.FillColor = GetGradient({IColorStop(IColor(255, 50, 50, 60), 0.f), IColorStop(IColor(255, 20, 20, 24), 1.f)},
                                             90.f, IRECT(0, 0, 1200, 500));
    for (int row = 0; row < 10; ++row) {
      const float y = 8.f + row * 49.f;
      auto& panel = Add("Row" + std::to_string(row), IRECT(4, y - 3, 1196, y + 44), background.Layout.get());
      panel.Style.FillColor = VELMOR::VelmorColor(IColor(255, 36, 38, 46));
      for (int col = 0; col < 19; ++col) {
        const int i = row * 19 + col;
        const float x = 8.f + col * 62.f;
        auto& tile = Add("Tile" + std::to_string(i), IRECT(x, y, x + 58.f, y + 38.f), panel.Layout.get());
        const int c = 40 + (i * 37) % 180;
        tile.Style.FillColor = GetGradient({IColorStop(IColor(255, c, 90, 200 - c / 2), 0.f),
                                            IColorStop(IColor(255, 20, 20, 30), 1.f)},
                                           45.f, tile.Rect());
        tile.Style.BorderOn = i % 2 == 0;
        tile.Style.BorderRelative = false;
        tile.Style.BorderWidth = 1.5f;
        if (i % 4 == 0) tile.Style.Text = "K" + std::to_string(i);
        mTiles.push_back(&tile);
      }
    }
    for (auto& plane : mPlanes) plane->Attach(&mGfx);
    Frame(IRECT(0, 0, 1200, 500));
  }

  void RedrawAll() {
    for (auto& plane : mPlanes) plane->Redraw(&mGfx);
    Frame(IRECT(0, 0, 1200, 500));
  }

  // One tile asks for a redraw; the frame draws what the dirty controls cover.
  void RedrawOne(int index) {
    VELMOR::Plane& tile = *mTiles[static_cast<size_t>(index) % mTiles.size()];
    tile.Redraw(&mGfx);
    IRECTList rects;
    mGfx.IsDirty(rects);
    mGfx.SetAllControlsClean();
    mGfx.Draw(rects);
  }

  IGfxSkia& Gfx() { return mGfx; }
  size_t Planes() const { return mPlanes.size(); }

 private:
  VELMOR::Plane& Add(const std::string& name, const IRECT& r, VELMOR::LayoutManager::LayoutRect* parent) {
    mPlanes.push_back(std::make_unique<VELMOR::Plane>());
    mPlanes.back()->Construct(&mHub, name, -1, &r, nullptr, parent, false);
    return *mPlanes.back();
  }
  void Frame(const IRECT& r) {
    mGfx.SetAllControlsClean();
    IRECTList rects;
    rects.Add(r);
    mGfx.Draw(rects);
  }

  BenchDelegate mDelegate;
  IGfxSkia mGfx;
  VELMOR::Hub mHub;
  std::vector<std::unique_ptr<VELMOR::Plane>> mPlanes;
  std::vector<VELMOR::Plane*> mTiles;
};

void PlaneTreeFullRedraw(benchmark::State& state) {
  PlaneEditor editor(static_cast<float>(state.range(0)));
  for (auto _ : state) {
    editor.RedrawAll();
    benchmark::DoNotOptimize(editor.Gfx().GetPixelColor(10, 10));
  }
  state.counters["planes"] = static_cast<double>(editor.Planes());
}

void PlaneTreeOneDirtyPlane(benchmark::State& state) {
  PlaneEditor editor(static_cast<float>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    editor.RedrawOne(i++);
    benchmark::DoNotOptimize(editor.Gfx().GetPixelColor(10, 10));
  }
  state.counters["planes"] = static_cast<double>(editor.Planes());
}

}  // namespace

BENCHMARK(PlaneTreeFullRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(PlaneTreeOneDirtyPlane)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
