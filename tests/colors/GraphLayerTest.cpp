// The graph layer: one curve per link from base node to output node, links
// hidden by a search or lying wholly above or below the layer left out, the
// selected base colour's links in white, and the rubber band of a pending
// link.
#include <limits>

#include "tests/colors/EditorRig.h"

namespace colorstest {
namespace {

// Records the curves stroked through it.
class CurveRecorder : public TestGfx {
 public:
  struct Curve {
    float x1, y1, c1x, c1y, c2x, c2y, x2, y2;
    IColor color;
    float thickness;
  };
  explicit CurveRecorder(IGfxEditorDelegate& d) : TestGfx(d, 16, 16) {}
  void PathMoveTo(float x, float y) override {
    start = {x, y, 0, 0, 0, 0, 0, 0, IColor(), 0.f};
    TestGfx::PathMoveTo(x, y);
  }
  void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) override {
    start.c1x = c1x;
    start.c1y = c1y;
    start.c2x = c2x;
    start.c2y = c2y;
    start.x2 = x2;
    start.y2 = y2;
    TestGfx::PathCubicBezierTo(c1x, c1y, c2x, c2y, x2, y2);
  }
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeStyle& options,
                  const IBlend* blend) override {
    start.color = pattern.GetStop(0).mColor;
    start.thickness = thickness;
    curves.push_back(start);
    TestGfx::PathStroke(pattern, thickness, options, blend);
  }
  Curve start{};
  std::vector<Curve> curves;
};

class GraphLayerTest : public ::testing::Test, public EditorRig {
 protected:
  GraphLayerTest() {
    manager->ClearBaseColors();
    manager->ClearOutputs();
    manager->RegisterColor("Key.A", &a);
    manager->RegisterColor("Key.B", &b);
    manager->Links.push_back({"Key.A", "Key.B", 0.f, 0.f});  // a second link into Key.B
    Open();
  }
  std::vector<CurveRecorder::Curve> Curves(const IRECT& layer) {
    CurveRecorder recorder(recorderDelegate);
    manager->Graph->DrawLinks(recorder, layer);
    return recorder.curves;
  }
  VELMOR::VelmorColor a, b;
  TestDelegate recorderDelegate;
};

TEST_F(GraphLayerTest, EveryLinkRunsFromItsBaseNodeToItsOutputNode) {
  ColorManager& m = *manager;
  const auto curves = Curves(m.Graph->Rect());
  ASSERT_EQ(curves.size(), 3u);
  const IRECT base = m.GetBaseNodeRect("Key.A");
  const IRECT out = m.GetOutputNodeRect("Key.B");
  const CurveRecorder::Curve& c = curves[2];
  EXPECT_FLOAT_EQ(c.x1, base.R - 0.05f * base.W());
  EXPECT_FLOAT_EQ(c.y1, (base.T + base.B) / 2.f);
  EXPECT_FLOAT_EQ(c.x2, out.L + 0.05f * out.W());
  EXPECT_FLOAT_EQ(c.y2, out.T + 0.625f * out.H());
  const float h = (c.x2 - c.x1) / 2.f;
  EXPECT_FLOAT_EQ(c.c1x, c.x1 + h);
  EXPECT_FLOAT_EQ(c.c1y, c.y1);
  EXPECT_FLOAT_EQ(c.c2x, c.x2 - h);
  EXPECT_FLOAT_EQ(c.c2y, c.y2);
  EXPECT_FLOAT_EQ(c.thickness, 0.8f);
  EXPECT_EQ(c.color, IColor(255, 120, 120, 120));
  // The selected base colour's links are white, exactly by name.
  m.SelectedBase = "Key.A";
  const auto lit = Curves(m.Graph->Rect());
  EXPECT_EQ(lit[0].color, IColor(255, 255, 255, 255));
  EXPECT_EQ(lit[1].color, IColor(255, 120, 120, 120));
  EXPECT_EQ(lit[2].color, IColor(255, 255, 255, 255));
  m.SelectedBase = "key.a";
  EXPECT_EQ(Curves(m.Graph->Rect())[0].color, IColor(255, 120, 120, 120));
}

TEST_F(GraphLayerTest, HiddenRowsAndLinksBesideTheLayerAreLeftOut) {
  ColorManager& m = *manager;
  m.OutputSearchText = "Key.A";
  m.RebuildGraph();
  EXPECT_EQ(Curves(m.Graph->Rect()).size(), 1u);
  m.OutputSearchText.clear();
  m.RebuildGraph();
  const IRECT layer = m.Graph->Rect();
  const IRECT first = m.GetBaseNodeRect("Key.A");
  // Both ends of every link above the top edge, or below the bottom edge.
  EXPECT_TRUE(Curves(IRECT(layer.L, layer.B + 500.f, layer.R, layer.B + 600.f)).empty());
  EXPECT_TRUE(Curves(IRECT(layer.L, layer.T - 600.f, layer.R, layer.T - 500.f)).empty());
  // One end inside: drawn.
  EXPECT_FALSE(Curves(IRECT(layer.L, first.MH() - 1.f, layer.R, first.MH() + 1.f)).empty());
  // A link whose base has no row.
  m.Links.push_back({"Nowhere", "Key.A", 0.f, 0.f});
  EXPECT_EQ(Curves(layer).size(), 3u);
}

TEST_F(GraphLayerTest, ThePendingLinkDrawsItsRubberBandOnceThePointerIsKnown) {
  ColorManager& m = *manager;
  m.Links.clear();
  m.PendingLink = true;
  m.PendingLinkBase = "Key.B";
  EXPECT_TRUE(Curves(m.Graph->Rect()).empty());
  m.PendingLinkX = 700.0;
  m.PendingLinkY = 10.0;  // far above the layer: the band is never culled
  const auto band = Curves(m.Graph->Rect());
  ASSERT_EQ(band.size(), 1u);
  EXPECT_EQ(band[0].color, IColor(150, 255, 255, 255));
  EXPECT_FLOAT_EQ(band[0].x2, 700.f);
  EXPECT_FLOAT_EQ(band[0].y2, 10.f);
  m.PendingLinkBase = "Gone";
  EXPECT_TRUE(Curves(m.Graph->Rect()).empty());
}

TEST_F(GraphLayerTest, ACurveLeavesRightAndArrivesFromTheLeftEvenBackwards) {
  CurveRecorder recorder(recorderDelegate);
  ColorManager::GraphLayer::DrawLink(recorder, 100.f, 0.f, 50.f, 10.f, IColor(255, 1, 2, 3), 2.f);
  ASSERT_EQ(recorder.curves.size(), 1u);
  EXPECT_FLOAT_EQ(recorder.curves[0].c1x, 125.f);
  EXPECT_FLOAT_EQ(recorder.curves[0].c2x, 25.f);
}

TEST_F(GraphLayerTest, DraggingTheLayerMovesTheEditorOverTheTitleBar) {
  ColorManager& m = *manager;
  const IRECT e = m.EditorPlane.Rect();
  const IRECT layer = m.Graph->Rect();
  Down(layer.MW(), layer.B - 1.f);
  Drag(layer.MW() - 20.f, layer.B + 9.f, -20.f, 10.f);
  Up(layer.MW() - 20.f, layer.B + 9.f);
  const IRECT moved(e.L - 20.f, e.T + 10.f, e.R - 20.f, e.B + 10.f);
  EXPECT_TRUE(SameRect(m.EditorPlane.Rect(), moved));
  EXPECT_TRUE(SameRect(m.Graph->Rect(), moved));
  EXPECT_TRUE(SameRect(m.Resizer.Rect(), IRECT(moved.R - 20.f, moved.B - 20.f, moved.R, moved.B)));
  EXPECT_TRUE(SameRect(m.SaveButton.Rect(), IRECT(333, 138, 383, 157)));  // laid out anew
}

}  // namespace
}  // namespace colorstest
