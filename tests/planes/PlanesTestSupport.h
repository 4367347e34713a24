// Shared fixtures of the plane tests: an editor delegate, an offscreen
// renderer with the two embedded fonts, pixel reads and PNG output under
// THUMPKIN_TEST_OUTPUT_DIR "/planes/".
// Thread: ui (the test's main thread). Owns what the fixtures make.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "graphics/IGfxEditorDelegate.h"
#include "graphics/IGfxSkia.h"
#include "tests/support/EmbeddedFonts.h"
#include "host/IKitAPIBase.h"

namespace planestest {

using namespace ikit::igfx;

class TestDelegate : public IGfxEditorDelegate {
 public:
  TestDelegate() : IGfxEditorDelegate(0) {}
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
};

// An editor context drawing offscreen, with the fonts registered.
class TestGfx : public IGfxSkia {
 public:
  TestGfx(IGfxEditorDelegate& d, int w, int h, float scale = 1.f) : IGfxSkia(d, w, h, 60, scale) {
    MakeRasterDrawingSurface();
    testfonts::RegisterEmbeddedFonts(*this);
  }
  void GetMouseLocation(float& x, float& y) const override {
    x = pointerX;
    y = pointerY;
  }
  float pointerX = -1.f;
  float pointerY = -1.f;
};

// A control that draws whatever the test gives it (the frame's clip and
// layers behave as for any control).
class FunctionControl : public IControl {
 public:
  explicit FunctionControl(const IRECT& r) : IControl(r) {}
  void Draw(IGfx& g) override {
    if (draw) draw(g);
  }
  std::function<void(IGfx&)> draw;
};

// Runs one frame as the editor window would: collects dirty controls and
// draws their rectangles. Answers whether anything was drawn.
inline bool Frame(IGfx& g) {
  IRECTList rects;
  if (!g.IsDirty(rects)) return false;
  g.SetAllControlsClean();
  g.Draw(rects);
  return true;
}

// Draws `draw` in one frame through a control covering the whole editor.
inline void DrawInFrame(IGfx& g, std::function<void(IGfx&)> draw) {
  auto* c = new FunctionControl(IRECT(0.f, 0.f, float(g.Width()), float(g.Height())));
  c->draw = std::move(draw);
  g.AddControl(c);
  c->SetDirty(false);
  IRECTList rects;
  rects.Add(c->GetRECT());
  g.Draw(rects);
  g.ForgetControl(c);
}

// A plug-in API base whose editor is a TestGfx: OpenEditor makes one as the
// host's attach would, CloseEditor destroys it.
class TestApi : public ikit::IKitAPIBase {
 public:
  explicit TestApi(int w = 1200, int h = 500) : IKitAPIBase(Config(w, h)) {
    SetEditorSize(w, h);
    SetGraphicsFactory([this] {
      auto* g = new TestGfx(*this, GetEditorWidth(), GetEditorHeight());
      last = g;
      return g;
    });
  }
  ~TestApi() override { CloseWindow(); }
  TestGfx* OpenEditor() {
    OpenWindow(nullptr);
    return static_cast<TestGfx*>(GetUI());
  }
  void CloseEditor() { CloseWindow(); }
  TestGfx* last = nullptr;

 private:
  static ikit::PluginConfig Config(int w, int h) {
    ikit::PluginConfig c;
    c.paramCount = 0;
    c.editorWidth = w;
    c.editorHeight = h;
    return c;
  }
};

inline std::string OutputPath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "planes";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

inline void KeepPng(IGfxSkia& g, const std::string& name) {
  if (auto img = g.GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG(OutputPath(name));
}

// Premultiplied 0xAARRGGBB of a device pixel of the drawing surface.
inline uint32_t Pixel(IGfxSkia& g, int x, int y) {
  uint32_t v = 0;
  if (g.GetDrawingSurface()) g.GetDrawingSurface()->ReadPixels(&v, 4, x, y, 1, 1);
  return v;
}

}  // namespace planestest
