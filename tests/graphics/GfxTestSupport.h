// Shared fixtures of the graphics tests: a recording editor delegate, a
// recording control, and a renderer with an offscreen surface.
// Thread: ui (the test's main thread). Owns what the fixtures make.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/IGfxEditorDelegate.h"
#include "graphics/IGfxSkia.h"

namespace gfxtest {

using namespace ikit::igfx;

// Replaces the editor's outside world with objects that record what reaches them. A TestGfx is
// built on a TestDelegate, gets TestControls added to it and paints them into a memory surface.
// The tests then read the public logs and counters, or look at the surface through Pixel and
// KeepPng. Some overrides record and go on to the base class, others only record, which decides
// how much real behaviour a test sees. The delegate must outlive the renderer that refers to it.
class TestDelegate : public IGfxEditorDelegate
{
public:
  explicit TestDelegate(int nParams = 4) : IGfxEditorDelegate(nParams)
  {
    // All parameters get the same name and range, so only the index tells them apart in the log.
    for (int i = 0; i < nParams; ++i) ParamAt(i)->InitAsDouble("P", 0.0, 0.0, 100.0, 0.001, "%");
  }
  // Begin and end are only written down, while a sent value also goes on to the base class. The
  // log keeps the order of calls, so a test can check that each send lies between its begin and
  // end.
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { log.push_back("begin " + std::to_string(paramIdx)); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { log.push_back("end " + std::to_string(paramIdx)); }
  void SendParameterValueFromUI(int paramIdx, double value) override
  {
    // Logged before the base call, so anything the base call might log comes after it.
    log.push_back("send " + std::to_string(paramIdx));
    IGfxEditorDelegate::SendParameterValueFromUI(paramIdx, value);
  }
  bool EditorResizeFromUI(int w, int h, bool needsPlatformResize) override
  {
    resizes.push_back({w, h});
    // Echoes the argument, so a test chooses the answer through the resize it asks for.
    return needsPlatformResize;
  }
  Steinberg::FUnknown* GetComponentHandler() override { return handler; }
  Steinberg::IPlugView* GetEditorView() override { return view; }

  std::vector<std::string> log;
  std::vector<std::pair<int, int>> resizes;
  // Null until a test sets them; the delegate hands them out but never deletes them.
  Steinberg::FUnknown* handler = nullptr;
  Steinberg::IPlugView* view = nullptr;
};

// Records its hooks; draws a filled rectangle of its colour.
class TestControl : public IControl
{
public:
  // The default colour is opaque red in alpha, red, green, blue order, which Pixel reads back as
  // 0xFFFF0000.
  explicit TestControl(const IRECT& r, int paramIdx = -1, IColor color = IColor(255, 255, 0, 0))
  : IControl(r, paramIdx), color(color) {}
  void Draw(IGfx& g) override
  {
    ++draws;
    // Fills the whole rectangle whatever the dirty region is; keeping paint inside the region is
    // left to the context's clip.
    g.FillRect(color, mRECT);
  }
  void OnMouseDown(float x, float y, const IMouseMod& m) override
  {
    events.push_back("down");
    // Press, hover and leave go on to IControl after being recorded, so its own handling still
    // runs. The other hooks stop at the record.
    IControl::OnMouseDown(x, y, m);
  }
  void OnMouseUp(float x, float y, const IMouseMod& m) override { events.push_back("up"); }
  void OnMouseDrag(float x, float y, float dx, float dy, const IMouseMod& m) override { events.push_back("drag"); }
  void OnMouseDoubleClick(float x, float y, const IMouseMod& m) override { events.push_back("dbl"); }
  void OnMouseWheel(float x, float y, const IMouseMod& m, float d) override { events.push_back("wheel"); }
  bool OnKeyDown(float x, float y, const IKeyPress& k) override
  {
    events.push_back("key");
    // Tests set takesKeys to false to act as a control that declines the key.
    return takesKeys;
  }
  void OnMouseOver(float x, float y, const IMouseMod& m) override
  {
    events.push_back("over");
    IControl::OnMouseOver(x, y, m);
  }
  void OnMouseOut() override
  {
    events.push_back("out");
    IControl::OnMouseOut();
  }
  void OnContextMenuSelection(int idx) override { events.push_back("menu " + std::to_string(idx)); }

  IColor color;
  int draws = 0;
  bool takesKeys = true;
  std::vector<std::string> events;
};

// A renderer drawing offscreen; records frames.
class TestGfx : public IGfxSkia
{
public:
  TestGfx(IGfxEditorDelegate& d, int w, int h, float scale = 1.f) : IGfxSkia(d, w, h, 60, scale)
  {
    // Gives the renderer a memory surface at once, so frames can be drawn and read back without a
    // window.
    MakeRasterDrawingSurface();
  }
  void BeginFrame() override
  {
    ++frames;
    IGfxSkia::BeginFrame();
  }
  void SetClipRegion(const IRECT& r) override
  {
    // Stores each clip as it was asked for, in drawing order, before the base class handles it.
    clips.push_back(r);
    IGfxSkia::SetClipRegion(r);
  }
  // Only records the flag and doesn't call the base class, as there is no window to resize.
  void ResizeWindow(bool parentHasResized) override { windowResizes.push_back(parentHasResized); }
  int frames = 0;
  std::vector<IRECT> clips;
  std::vector<bool> windowResizes;
};

inline std::string OutputPath(const std::string& name)
{
  std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "graphics";
  // Creates missing parent folders too and does nothing if they exist; a real failure throws.
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Premultiplied 0xAARRGGBB of a device pixel of the drawing surface.
inline uint32_t Pixel(IGfxSkia& g, int x, int y)
{
  // Stays 0, fully transparent, when there is no surface, so a test can't tell that from an
  // unpainted pixel.
  uint32_t v = 0;
  if (g.GetDrawingSurface()) g.GetDrawingSurface()->ReadPixels(&v, 4, x, y, 1, 1);
  return v;
}

inline void KeepPng(IGfxSkia& g, const std::string& name)
{
  // Needs an existing drawing surface, unlike Pixel. If no snapshot can be made, no file is
  // written and the test goes on.
  if (auto img = g.GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG(OutputPath(name));
}

} // namespace gfxtest
