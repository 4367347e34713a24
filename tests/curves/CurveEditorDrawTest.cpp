// What the curve editor draws: the curve sampled once per pixel column, a
// one-point curve, node shapes by their fixed axes, selected nodes as
// outlines or dots, and pictures of an edited curve and of its menu under
// THUMPKIN_TEST_OUTPUT_DIR "/curves/".
#include "tests/curves/CurveEditorRig.h"

#include <cmath>

namespace {

using namespace curveeditortest;

uint8_t Red(uint32_t rgb) { return static_cast<uint8_t>(rgb >> 16); }
uint8_t Blue(uint32_t rgb) { return static_cast<uint8_t>(rgb); }

class CurveDrawTest : public CurveEditorTest {};

TEST_F(CurveDrawTest, CurveIsSampledOncePerPixelColumn)
{
  FourNodes();
  const auto count = [&](const std::function<void(IGfx&)>& draw) {
    int lines = 0, moves = 0;
    DrawInFrame(*g, [&](IGfx& gg) {
      Counting().lines = Counting().moves = 0;
      draw(gg);
      lines = Counting().lines;
      moves = Counting().moves;
    });
    EXPECT_EQ(moves, 1);
    return lines;
  };
  EXPECT_EQ(count([&](IGfx& gg) { chain.DrawBezierLines(gg, false); }), 1001);  // columns 100 to 1100
  EXPECT_EQ(count([&](IGfx& gg) { chain.DrawBezierLines(gg, false, nullptr, -1.f, 300.5, 400.2); }), 102);
  const IRECT thumbnail(10.f, 10.f, 60.f, 30.f);
  EXPECT_EQ(count([&](IGfx& gg) { chain.DrawBezierLines(gg, false, nullptr, -1.f, 10.0, 60.0, &thumbnail); }), 51);
}

TEST_F(CurveDrawTest, OnePointDrawsAFlatLineAndValuesStayOnThePlane)
{
  SetNodes({{0.5, 0.7}});
  chain.NodesVisible = false;
  chain.LineThickness = 3.f;
  FullFrame();
  EXPECT_GT(Blue(Rgb(200.f, 190.f)), 150);  // 400 - 0.7 x 300
  EXPECT_GT(Blue(Rgb(1000.f, 190.f)), 150);
  EXPECT_LT(Blue(Rgb(200.f, 200.f)), 100);

  SetNodes({{0.0, 1.0}, {1.0, 1.0}});
  FullFrame();
  EXPECT_GT(Blue(Rgb(1050.f, 101.f)), Blue(Rgb(1050.f, 110.f)) + 50);  // on the plane's top edge
}

TEST_F(CurveDrawTest, NodeShapesFollowTheirFixedAxes)
{
  SetNodes({{0.3, 0.5}, {0.7, 0.5, true}});  // free, fixed in x
  chain.DrawCurve = false;
  FullFrame();
  const float r = chain.NodeRadius();
  // 0.85 r beside the centre lies inside a free node's circle but outside a
  // rectangle 75 % as wide.
  const uint32_t free = Rgb(400.f + 0.85f * r, 250.f);
  const uint32_t fixedX = Rgb(800.f + 0.85f * r, 250.f);
  EXPECT_GT(Blue(free), Blue(fixedX) + 30);
  EXPECT_GT(Blue(Rgb(800.f, 250.f)), Blue(Rgb(600.f, 250.f)) + 30);  // the centre is drawn
  chain.LogScaleSwitchable = chain.LogScale = true;  // free nodes become rings
  FullFrame();
  EXPECT_LT(Blue(Rgb(Px(P(0)), 250.f)), Blue(Rgb(Px(P(1)), 250.f)));
}

TEST_F(CurveDrawTest, MoreThanTenSelectedNodesAreDrawnAsDots)
{
  const auto centreIsOrange = [&](size_t count) {
    chain.Points.clear();
    chain.ForgetAllPoints();
    for (size_t i = 0; i < count; ++i) {
      chain.Points.push_back(std::make_shared<SplinePoint>(0.04 + 0.08 * static_cast<double>(i), 0.5, 0.5, 0.5,
                                                           false, false, true));
    }
    chain.OrderPoints(false);
    for (const auto& p : chain.Points) {
      chain.Selection.push_back(p.get());
      chain.Snapshot.push_back(*p);
    }
    chain.Mode = VELMOR::kCurveModeSelection;
    chain.DrawCurve = false;
    FullFrame();
    return Red(Rgb(Px(P(1)), 250.f)) > 200;
  };
  EXPECT_FALSE(centreIsOrange(10));  // outlines
  EXPECT_TRUE(centreIsOrange(11));   // dots
}

TEST_F(CurveDrawTest, HoverIsReleasedWhenThePointerHasLeft)
{
  FourNodes();
  chain.ReleaseHoverOutside = true;
  Move(400.f, 160.f);
  FullFrame();
  EXPECT_EQ(chain.Hovered, P(1));  // the pointer is still on the plane
  g->pointerX = 20.f;
  g->pointerY = 20.f;
  FullFrame();
  EXPECT_EQ(chain.Hovered, nullptr);
}

TEST_F(CurveDrawTest, PictureOfAnEditedCurve)
{
  chain.ResetPoints(false, false, false);
  chain.LogScaleSwitchable = false;
  int tags = 0;
  chain.Labels.PointTag = [&](const VELMOR::Point& at) {
    ++tags;
    VELMOR::CurveTagSystem::Tag tag;
    const long ms = std::lround(chain.PixelToXPerc(static_cast<float>(at.x)) * 100.0);
    tag.Rows.push_back({{std::to_string(ms) + " ms"}, {IText(12.f, IColor(255, 230, 230, 240))}, {"000 ms"}});
    tag.TextSizeFactor = 1.5f;
    return tag;
  };
  // An envelope drawn by hand: a few points in, a drag, a bent segment.
  DoubleClick(250.f, 130.f);
  DoubleClick(450.f, 250.f);
  DoubleClick(700.f, 330.f);
  DoubleClick(900.f, 360.f);
  Move(450.f, 250.f);
  DragFromTo(450.f, 250.f, 480.f, 220.f);
  Release(480.f, 220.f);
  Move(600.f, chain.YPercToPixel(chain.GetValueAtPixel(600.f)));
  ASSERT_EQ(chain.Mode, VELMOR::kCurveModeOnSegment);
  DragFromTo(600.f, chain.YPercToPixel(chain.GetValueAtPixel(600.f)), 560.f, 320.f);
  Release(560.f, 320.f);
  EXPECT_EQ(chain.Points.size(), 6u);
  chain.SetTag("peak", P(1), IColor(255, 40, 200, 120));
  chain.Guides = true;
  chain.Labels.HoverTag = [&](const VELMOR::Point& at) {
    VELMOR::CurveTagSystem::Tag tag;
    const IText style(12.f, IColor(255, 255, 200, 150));
    tag.Rows.push_back({{"time: ", std::to_string(std::lround(chain.PixelToXPerc(static_cast<float>(at.x)) * 100.0)) + " ms"}, {style, style}, {}});
    tag.Rows.push_back({{"level: ", std::to_string(std::lround(chain.PixelToYPerc(static_cast<float>(at.y)) * 100.0)) + " %"}, {style, style}, {}});
    tag.TextSizeFactor = 1.5f;
    return tag;
  };
  Move(chain.XPercToPixel(P(3)->xperc), chain.YPercToPixel(P(3)->yperc));
  FullFrame();
  EXPECT_GT(tags, 0);
  KeepPicture("curve-editor.png");

  // The same curve with three nodes selected and the pointer on a corner zone.
  DragFromTo(420.f, 150.f, 940.f, 390.f);
  Release(940.f, 390.f);
  ASSERT_EQ(chain.Selection.size(), 3u);
  const IRECT frame = chain.SelectionFrame();
  Move(frame.R + 2.f, frame.T + 4.f);
  FullFrame();
  KeepPicture("curve-editor-selection.png");

  Key(27);
  Move(chain.XPercToPixel(P(2)->xperc), chain.YPercToPixel(P(2)->yperc));
  Press(Px(P(2)), Py(P(2)), kRight);
  Release(Px(P(2)), Py(P(2)));
  Move(Px(P(2)) + 40.f, Py(P(2)) + 10.f);
  FullFrame();
  KeepPicture("curve-editor-menu.png");
  EXPECT_TRUE(hub.Menu->IsOpen());
}

} // namespace
