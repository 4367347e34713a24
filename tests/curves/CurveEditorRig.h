// Fixture of the curve editor tests: a hub with context menu and tooltips,
// an open offscreen editor of 1200 x 500 whose graphics context counts the
// path points it is given, and a curve editor on a 1000 x 300 plane at
// (100, 100). Pointer input goes through the graphics context as the window
// layer delivers it. Pictures go to THUMPKIN_TEST_OUTPUT_DIR "/curves/".
// Thread: ui (the test's main thread). Owns the hub, the editor and the curve.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "curves/BezierChain.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "tests/widgets/WidgetTestRig.h"
#include "widgets/ContextMenu.h"
#include "widgets/ToolTips.h"

namespace curveeditortest {

using namespace widgetstest;
using VELMOR::BezierChain;
using VELMOR::ContextMenu;
using SplinePoint = VELMOR::BezierChain::SplinePoint;

const IMouseMod kCtrl(false, false, false, true);

// The offscreen context, counting the points of the paths built on it.
class CountingGfx : public TestGfx {
 public:
  using TestGfx::TestGfx;
  void PathMoveTo(float x, float y) override {
    ++moves;
    TestGfx::PathMoveTo(x, y);
  }
  void PathLineTo(float x, float y) override {
    ++lines;
    TestGfx::PathLineTo(x, y);
  }
  int moves = 0;
  int lines = 0;
};

inline std::string CurvePicturePath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(THUMPKIN_TEST_OUTPUT_DIR) / "curves";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

struct Node {
  double x;
  double y;
  bool fixedX = false;
  bool fixedY = false;
  bool deleteable = true;
};

class CurveEditorTest : public WidgetTest {
 protected:
  static constexpr float kPlaneLeft = 100.f, kPlaneTop = 100.f, kPlaneWidth = 1000.f, kPlaneHeight = 300.f;

  CurveEditorTest() {
    api.SetGraphicsFactory([this] {
      auto* made = new CountingGfx(api, api.GetEditorWidth(), api.GetEditorHeight());
      api.last = made;
      return made;
    });
    hub.Menu = new ContextMenu(&hub, "ContextMenu");
    hub.MenuHandle.reset(hub.Menu);
    hub.Tips = new VELMOR::ToolTips(&hub, "ToolTips");
    hub.TipsHandle.reset(hub.Tips);
    OpenEditor();
    g->EnableMouseOver(true);
    AddBackground();
    const IRECT rect(kPlaneLeft, kPlaneTop, kPlaneLeft + kPlaneWidth, kPlaneTop + kPlaneHeight);
    chain.Construct(&hub, "Curve", -1, &rect, nullptr, hub.Master->Plane.Layout.get(), false);
    chain.Plane.Style.FillColor = VELMOR::VelmorColor(IColor(255, 30, 30, 38));
    chain.Plane.Attach(g);
    hub.Menu->Plane.Attach(g);
  }

  CountingGfx& Counting() { return *static_cast<CountingGfx*>(g); }

  // The curve made of these nodes, ordered, nothing hovered or changed.
  void SetNodes(std::initializer_list<Node> nodes) {
    chain.Points.clear();
    chain.ForgetAllPoints();
    for (const Node& n : nodes) {
      chain.Points.push_back(std::make_shared<SplinePoint>(n.x, n.y, 0.5, 0.5, n.fixedX, n.fixedY, n.deleteable));
    }
    chain.OrderPoints(false);
    chain.Mode = 0;
    chain.Changed = false;
    chain.EditCommitted = false;
  }
  // The four nodes most tests use: (100, 340), (400, 160), (700, 310), (1100, 250).
  void FourNodes() { SetNodes({{0.0, 0.2, true, false, false}, {0.3, 0.8}, {0.6, 0.3}, {1.0, 0.5, true, false, false}}); }

  SplinePoint* P(size_t i) { return chain.Points[i].get(); }
  float Px(const SplinePoint* p) const { return chain.XPercToPixel(p->xperc); }
  float Py(const SplinePoint* p) const { return chain.YPercToPixel(p->yperc); }

  // Pointer input through the graphics context.
  void Move(float x, float y) {
    g->pointerX = x;
    g->pointerY = y;
    g->HandleMouseOver(x, y, kNoButton);
  }
  void Press(float x, float y, const IMouseMod& mod = kLeft) {
    g->pointerX = x;
    g->pointerY = y;
    Down(x, y, mod);
  }
  // As the window layer reports a release: no button held any more (the
  // plane's callbacks still see the press's buttons). A mouse-over follows.
  void Release(float x, float y) { Up(x, y, kNoButton); }
  // `steps` equal drag steps from (x0, y0) to (x1, y1) with the button held.
  void DragOn(float x0, float y0, float x1, float y1, int steps = 8, const IMouseMod& mod = kLeft) {
    float x = x0, y = y0;
    for (int i = 1; i <= steps; ++i) {
      const float nx = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(steps);
      const float ny = y0 + (y1 - y0) * static_cast<float>(i) / static_cast<float>(steps);
      g->pointerX = nx;
      g->pointerY = ny;
      Drag(nx, ny, nx - x, ny - y, mod);
      x = nx;
      y = ny;
    }
  }
  // A press and then DragOn, no release.
  void DragFromTo(float x0, float y0, float x1, float y1, int steps = 8, const IMouseMod& mod = kLeft) {
    Press(x0, y0, mod);
    DragOn(x0, y0, x1, y1, steps, mod);
  }
  void DoubleClick(float x, float y) {
    Press(x, y);
    Release(x, y);
    g->HandleMouseDoubleClick(x, y, &kLeft);
    Release(x, y);
  }
  bool Key(int vk, bool ctrl = false) {
    const IKeyPress key("", vk, false, ctrl, false);
    return g->OnKeyDown(kPlaneLeft + 10.f, kPlaneTop + 10.f, key);
  }
  // A frame that draws everything again (the plane's cached layer too).
  void FullFrame() {
    chain.Redraw();
    g->SetAllControlsDirty();
    Frame(*g);
  }
  void KeepPicture(const std::string& name) {
    if (auto img = g->GetDrawingSurface()->MakeImageSnapshot()) img->EncodePNG(CurvePicturePath(name));
  }

  BezierChain chain;
};

}  // namespace curveeditortest
