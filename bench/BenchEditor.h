// What the drawing benchmarks share: an offscreen 1200 x 500 editor context
// with its own delegate (which ignores the host), optionally with the
// embedded Roboto font registered so that text is really drawn; a control
// that draws whatever it is given; a hub built as the main object builds it;
// and frames drawn as the editor window draws them. Benchmarks do not use the
// test helpers, so the font over a resource's bytes is written out here.
// Thread: ui (the benchmark's main thread). Owns what it makes.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "foundation/HeapBuffer.h"
#include "graphics/IControl.h"
#include "graphics/IGfxEditorDelegate.h"
#include "graphics/IGfxSkia.h"
#include "graphics/PlatformFont.h"
#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "planes/PlugMaster.h"

namespace benchsupport {

using namespace ikit::igfx;

class BenchDelegate : public IGfxEditorDelegate {
 public:
  BenchDelegate() : IGfxEditorDelegate(0) {}
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
};

// The font over a resource's bytes (face 0).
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

// Registers the embedded Roboto as "Roboto-Regular"; nothing when the
// resource cannot be read.
inline void RegisterRoboto(IGfx& g) {
  HeapBuffer bytes;
  if (!g.LoadResource("../../../../VelmorClasses/img/Roboto-Regular.ttf", "ttf", bytes)) return;
  BytesFont font(std::move(bytes));
  g.RegisterFont("Roboto-Regular", &font);
}

// Holds the delegate so that it is made before the context and outlives it.
struct BenchDelegateHolder {
  BenchDelegate delegate;
};

// A 1200 x 500 editor context drawing offscreen at the draw scale.
class BenchGfx : private BenchDelegateHolder, public IGfxSkia {
 public:
  enum class Fonts { None, Roboto };
  explicit BenchGfx(float scale = 1.f, Fonts fonts = Fonts::None) : IGfxSkia(delegate, 1200, 500, 60, scale) {
    MakeRasterDrawingSurface();
    if (fonts == Fonts::Roboto) RegisterRoboto(*this);
  }
};

// A control that draws whatever it is given.
class DrawControl : public IControl {
 public:
  explicit DrawControl(const IRECT& r) : IControl(r) {}
  void Draw(IGfx& g) override { draw(g); }
  std::function<void(IGfx&)> draw;
};

// The hub's layout manager, and its master plane when asked, shared as the
// main object shares them.
inline void BuildHub(VELMOR::Hub& hub, bool withMaster = false) {
  hub.Layout = new VELMOR::LayoutManager(&hub);
  if (withMaster) hub.Master = new VELMOR::PlugMaster(&hub, "PlugMaster");
  hub.ShareManagers();
}

// One frame over the rectangle (dirty or not).
inline void DrawRect(IGfx& g, const IRECT& r) {
  IRECTList rects;
  rects.Add(r);
  g.Draw(rects);
}

// One frame as the editor window draws it: what the dirty controls cover,
// nothing when none is dirty.
inline void DrawDirty(IGfx& g) {
  IRECTList rects;
  if (!g.IsDirty(rects)) return;
  g.SetAllControlsClean();
  g.Draw(rects);
}

}  // namespace benchsupport
