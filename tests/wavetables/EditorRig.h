// The fixture of the editor tests: the widget tests' hub and offscreen
// editor with a context menu and tooltips, a sample library, and one editor
// window laid out at a fixed rectangle; pictures go to
// THUMPKIN_TEST_OUTPUT_DIR "/wavetables/".
// Thread: ui (the test's main thread). Owns the window and the overlays.
#pragma once

#include <filesystem>
#include <string>

#include "samples/SampleLibrary.h"
#include "tests/widgets/WidgetTestRig.h"
#include "tests/widgets/WidgetsTestSupport.h"
#include "wavetables/WaveTableEditorGUI.h"
#include "widgets/ContextMenu.h"
#include "widgets/ToolTips.h"

namespace wavetest {

using namespace widgetstest;
using VELMOR::WaveTable;
using VELMOR::WaveTableEditorGUI;

inline void KeepWavePng(IGfxSkia& g, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "wavetables";
  std::filesystem::create_directories(dir);
  if (auto img = g.GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG((dir / name).string());
}

class EditorTest : public WidgetTest {
 protected:
  static constexpr float kL = 100.f, kT = 40.f, kR = 800.f, kB = 440.f;

  EditorTest() : menu(&hub, "ContextMenu"), tips(&hub, "ToolTips") {
    hub.Menu = &menu;
    hub.Tips = &tips;
  }
  ~EditorTest() override {
    if (g != nullptr && window.Hub != nullptr) window.Detach(g);
  }

  // Builds the window (with the library unless told otherwise) at the
  // fixture's rectangle.
  void Build(bool withLibrary = true, const std::string& name = "OSC1:WaveTableEditor") {
    window.Construct(&hub, name, withLibrary ? &library : nullptr);
    window.GetBounds = [] { return IRECT(kL, kT, kR, kB); };
    window.Strip.OnEdited = [this] { ++edits; };
    window.UpdateBounds();
  }
  // Opens the editor with a background, the window (when built) and the
  // overlays on top.
  void Show() {
    OpenEditor();
    g->EnableMouseOver(true);
    AddBackground();
    if (window.Hub != nullptr) {  // built
      window.Attach(g, 1);
      window.UpdateBounds();
    }
    menu.Plane.Attach(g);
    tips.Plane.Attach(g);
  }
  void Hover(float x, float y) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseOver(x, y, kNoButton);
  }
  // The pixel x of a table position on the strip.
  float StripX(double position) const { return static_cast<float>(window.Strip.PositionToX(position)); }
  float StripY() const { return window.Strip.Rect().MH(); }

  VELMOR::ContextMenu menu;
  VELMOR::ToolTips tips;
  VELMOR::SampleLibrary library;
  WaveTableEditorGUI window;
  int edits = 0;
};

}  // namespace wavetest
