// Shared fixtures of the plane tests: an editor delegate, an offscreen
// renderer with the two embedded fonts, pixel reads and PNG output under
// THUMPKIN_TEST_OUTPUT_DIR "/planes/".
// Thread: ui (the test's main thread). Owns what the fixtures make.
#pragma once

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "graphics/IGfxEditorDelegate.h"
#include "graphics/IGfxSkia.h"
#include "graphics/PlatformFont.h"
#include "host/IKitAPIBase.h"

namespace planestest {

using namespace ikit::igfx;

class TestDelegate : public IGfxEditorDelegate {
 public:
  TestDelegate() : IGfxEditorDelegate(0) {}
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
};

// A font over the bytes of an embedded font resource.
class ResourceFont : public PlatformFont {
 public:
  explicit ResourceFont(HeapBuffer bytes) : PlatformFont(false), mBytes(std::move(bytes)) {}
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

// Registers "Roboto-Regular" and "Comfortaa" from the library's resources.
inline void RegisterFonts(IGfx& g) {
  struct Font {
    const char* id;
    const char* resource;
  } fonts[] = {{"Roboto-Regular", "../../../../VelmorClasses/img/Roboto-Regular.ttf"},
               {"Comfortaa", "../../../../VelmorClasses/img/Comfortaa-Regular.ttf"}};
  for (const Font& f : fonts) {
    HeapBuffer bytes;
    if (!g.LoadResource(f.resource, "ttf", bytes)) continue;
    ResourceFont font(std::move(bytes));
    g.RegisterFont(f.id, &font);
  }
}

// An editor context drawing offscreen, with the fonts registered.
class TestGfx : public IGfxSkia {
 public:
  TestGfx(IGfxEditorDelegate& d, int w, int h, float scale = 1.f) : IGfxSkia(d, w, h, 60, scale) {
    MakeRasterDrawingSurface();
    RegisterFonts(*this);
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
