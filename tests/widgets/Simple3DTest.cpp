// The 3D viewer: rotation in both orders, projection and mirroring, clipping,
// distance fade, id filters, and its view text (missing or bad keys keep the
// current view). Writes a picture of a stack of waves.
#include "widgets/Simple3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/widgets/WidgetsTestSupport.h"

using VELMOR::Simple3D;
using ikit::igfx::IColor;
using ikit::igfx::IRECT;

namespace {

using P = Simple3D::Point3D;

// Compares each coordinate within 1e-12, because the sine and cosine of a right angle in radians
// do not come out as exactly 1 and 0.
void ExpectNear(const P& got, const P& want) {
  EXPECT_NEAR(got.x, want.x, 1e-12);
  EXPECT_NEAR(got.y, want.y, 1e-12);
  EXPECT_NEAR(got.z, want.z, 1e-12);
}

TEST(Simple3DTest, RotatesInEitherOrder) {
  // Angles are in degrees. The last two rows tell the orders apart with the same input. The global
  // order turns about y first, taking (1, 0, 0) to (0, 0, -1), and then about x, which gives (0,
  // 1, 0). The local order turns about x first, which leaves the point where it is, and then about
  // y, which gives (0, 0, -1).
  struct Case {
    const char* name;
    bool global;
    double ax, ay;
    P in, out;
  } cases[] = {
      {"no rotation", true, 0, 0, {1, 2, 3}, {1, 2, 3}},
      {"y by 90, global", true, 0, 90, {1, 0, 0}, {0, 0, -1}},
      {"x by 90, global", true, 90, 0, {0, 1, 0}, {0, 0, 1}},
      {"x by 90, local", false, 90, 0, {0, 1, 0}, {0, 0, 1}},
      {"both by 90, global", true, 90, 90, {1, 0, 0}, {0, 1, 0}},
      {"both by 90, local", false, 90, 90, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Simple3D view;
    view.RotateAroundGlobalAxis = c.global;
    ExpectNear(view.Rotate(c.in, c.ax, c.ay), c.out);
  }
}

TEST(Simple3DTest, ProjectsOrthographicallyAboutTheCentre) {
  Simple3D view;
  const IRECT r(100, 50, 500, 250);  // s = 200 * 0.4 * zoom
  double px = 0, py = 0;
  // The scale is 200 * 0.4 * 1 = 80 px per unit, from the shorter side of the rectangle, and the
  // centre is (300, 150).
  view.Project(view.Rotate({1, 0, 0}, 0, 0), r, 1.0, px, py);
  EXPECT_DOUBLE_EQ(px, 300 + 80);
  EXPECT_DOUBLE_EQ(py, 150);
  view.Project({0, 1, 7}, r, 2.0, px, py);  // z is not used; up is smaller y
  // At zoom 2 a unit is 160 px, so y becomes -10, above the rectangle. Project does not clip; that
  // is left to ClipLine.
  EXPECT_DOUBLE_EQ(px, 300);
  EXPECT_DOUBLE_EQ(py, 150 - 160);
  view.MirrorX = true;
  view.Project({1, 0, 0}, r, 1.0, px, py);
  EXPECT_DOUBLE_EQ(px, 300 - 80);
  view.MirrorX = false;
  // The turn moves all of x into z, which the projection ignores. A tiny remainder of x is left by
  // the cosine, hence the tolerance.
  view.Project(view.Rotate({1, 0, 0}, 0, 90), r, 1.0, px, py);  // turned away: onto the centre
  EXPECT_NEAR(px, 300, 1e-9);
  EXPECT_NEAR(py, 150, 1e-9);
}

TEST(Simple3DTest, ClipsSegmentsToTheRectangle) {
  const IRECT r(0, 0, 100, 50);
  // ClipLine changes the segment in place and returns whether any of it is left. The segment
  // through two corners has slope 0.5, so it meets x = 0 at y = 0 and x = 100 at y = 50. The one
  // beside a corner starts above and ends to the right, so no single edge rules it out: at x = 100
  // it is still at y = -10.
  struct Case {
    const char* name;
    Simple3D::Segment in;
    bool accepted;
    Simple3D::Segment out;
  } cases[] = {
      {"inside", {10, 10, 90, 40}, true, {10, 10, 90, 40}},
      {"crosses the left edge", {-50, 20, 50, 20}, true, {0, 20, 50, 20}},
      {"crosses two corners", {-10, -5, 110, 55}, true, {0, 0, 100, 50}},
      {"entirely above", {10, -30, 90, -5}, false, {}},
      {"beside a corner", {90, -20, 120, 10}, false, {}},
      {"not finite", {NAN, 10, 20, 10}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Simple3D::Segment s = c.in;
    ASSERT_EQ(Simple3D::ClipLine(s, r), c.accepted);
    // A rejected segment has no expected coordinates; its out entry is only a placeholder.
    if (!c.accepted) continue;
    EXPECT_NEAR(s.x0, c.out.x0, 1e-9);
    EXPECT_NEAR(s.y0, c.out.y0, 1e-9);
    EXPECT_NEAR(s.x1, c.out.x1, 1e-9);
    EXPECT_NEAR(s.y1, c.out.y1, 1e-9);
  }
}

TEST(Simple3DTest, FadesByTheMeanDistanceOfThePoints) {
  Simple3D view;
  Simple3D::Object3D o;
  o.FadeByDistance = true;
  o.FadeBase = 2.f;
  o.Points = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  EXPECT_EQ(view.ObjectAlpha(o, 30, 60), 246);
  // Far points end at alpha 0 and do not wrap round, while points on the origin with the larger
  // base below reach the full 255.
  o.Points = {{30, 0, 0}, {0, -30, 0}};
  EXPECT_EQ(view.ObjectAlpha(o, 0, 0), 0);
  o.FadeBase = 4.f;
  o.Points = {{0, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(view.ObjectAlpha(o, 0, 0), 255);
  o.FadeByDistance = false;
  // Without fading the alpha comes straight from the object's own colour.
  o.Color = IColor(77, 1, 2, 3);
  EXPECT_EQ(view.ObjectAlpha(o, 0, 0), 77);
}

TEST(Simple3DTest, ViewTextRoundTripsAndKeepsWhatItCannotRead) {
  Simple3D view;
  EXPECT_EQ(view.WriteViewState(),
            "<3DViewPort><RotateAroundGlobalAxis>1</RotateAroundGlobalAxis><rotX>17</rotX><rotY>45</rotY>"
            "<cameraZoom>1.5</cameraZoom></3DViewPort>");
  // Every row starts from a new viewer, so an expected value that the text does not supply is the
  // initial one: global order, 17, 45 and 1.5. The found flag reports that the element is present,
  // not that a value could be read, so the row of bad numbers still expects true. The words nan
  // and inf must be refused although common number parsers accept them.
  struct Case {
    const char* name;
    const char* text;
    bool found;
    bool global;
    double rotX, rotY, zoom;
  } cases[] = {
      {"all four", "<3DViewPort><RotateAroundGlobalAxis>0</RotateAroundGlobalAxis><rotX>-12.5</rotX><rotY>200</rotY>"
                   "<cameraZoom>0.75</cameraZoom></3DViewPort>", true, false, -12.5, 200, 0.75},
      {"only rotX", "<3DViewPort><rotX>10</rotX></3DViewPort>", true, true, 10, 45, 1.5},
      {"inside another element", "<Editor><3DViewPort><rotY>30</rotY></3DViewPort></Editor>", true, true, 17, 30, 1.5},
      {"bad numbers", "<3DViewPort><rotX>abc</rotX><rotY>nan</rotY><cameraZoom>inf</cameraZoom></3DViewPort>", true,
       true, 17, 45, 1.5},
      {"flag truncated", "<3DViewPort><RotateAroundGlobalAxis>0.9</RotateAroundGlobalAxis></3DViewPort>", true, false,
       17, 45, 1.5},
      {"no element", "<Other><rotX>3</rotX></Other>", false, true, 17, 45, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Simple3D v;
    EXPECT_EQ(v.ReadViewState(c.text), c.found);
    EXPECT_EQ(v.RotateAroundGlobalAxis, c.global);
    EXPECT_EQ(v.rotX, c.rotX);
    EXPECT_EQ(v.rotY, c.rotY);
    EXPECT_EQ(v.cameraZoom, c.zoom);
    Simple3D back;
    // Writes the state, reads it into a new viewer and writes it again: equal texts show that no
    // setting is lost on the way.
    back.ReadViewState(v.WriteViewState());
    EXPECT_EQ(back.WriteViewState(), v.WriteViewState());
  }
}

TEST(Simple3DTest, ResetViewRestoresTheInitialView) {
  Simple3D view;
  view.rotX = 1;
  view.rotY = 2;
  view.cameraZoom = 3;
  // The three values are the ones a new viewer writes in its view text.
  view.ResetView(&view);
  EXPECT_EQ(view.rotX, 17.0);
  EXPECT_EQ(view.rotY, 45.0);
  EXPECT_EQ(view.cameraZoom, 1.5);
}

// Drawing tests share a 400 x 300 canvas. The delegate has to be declared before the canvas, since
// members are built in that order and the canvas is constructed with it.
class Simple3DDrawTest : public ::testing::Test {
 protected:
  widgetstest::TestDelegate delegate;
  widgetstest::TestGfx g{delegate, 400, 300};
};

// Two horizontal lines at y = +0.5 (id 1) and y = -0.5 (id 2), seen head on.
Simple3D TwoLines() {
  // One object is filled twice, with a new id and new points before the second call to AddObject.
  // At zoom 1 on the full canvas the lines run from x = 80 to 320.
  Simple3D view;
  Simple3D::Object3D o;
  o.Thickness = 3.f;
  o.Id = 1;
  o.Points = {{-1, 0.5, 0}, {1, 0.5, 0}};
  view.AddObject(o);
  o.Id = 2;
  o.Points = {{-1, -0.5, 0}, {1, -0.5, 0}};
  view.AddObject(o);
  return view;
}

TEST_F(Simple3DDrawTest, IdListsFilterStoredObjectsButNotExtraOnes) {
  Simple3D view = TwoLines();
  const IRECT r(0, 0, 400, 300);  // s = 300 * 0.4 = 120: lines at y = 90 and 210
  Simple3D::Object3D extra;
  extra.Id = 1;
  extra.Thickness = 3.f;
  extra.Points = {{0, -1, 0}, {0, 1, 0}};  // vertical through the centre
  // The extra object has id 1, which the list {2} leaves out, and must appear all the same. It
  // runs along x = 200, well away from the probes at x = 100, so each probe can be hit by one
  // object only.
  widgetstest::DrawFrame(g, [&](ikit::igfx::IGfx& gfx) { view.Draw(gfx, r, {2}, {extra}, 0, 0, 1.0); });
  EXPECT_EQ(widgetstest::Alpha(widgetstest::Pixel(g, 100, 90)), 0);    // id 1 filtered out
  EXPECT_GT(widgetstest::Alpha(widgetstest::Pixel(g, 100, 210)), 200);  // id 2 drawn
  EXPECT_GT(widgetstest::Alpha(widgetstest::Pixel(g, 200, 150)), 200);  // the extra object
}

TEST_F(Simple3DDrawTest, NothingLeavesTheRectangleAndAnEmptyOneDrawsNothing) {
  Simple3D view = TwoLines();
  view.HideAxes = false;
  const IRECT r(100, 100, 300, 200);
  // Zoom 4 makes a unit 100 * 0.4 * 4 = 160 px, which puts the lines at y = 70 and 230, both
  // outside the rectangle. The ink found inside therefore comes from the axes.
  widgetstest::DrawFrame(g, [&](ikit::igfx::IGfx& gfx) { view.Draw(gfx, r, {}, {}, 0, 0, 4.0); });
  EXPECT_GT(widgetstest::CountInk(g, 100, 100, 300, 200), 0);
  // The bands stop 2 px short of the rectangle, which leaves room for the width and soft edges of
  // strokes that end on its border.
  EXPECT_EQ(widgetstest::CountInk(g, 0, 0, 400, 98), 0);
  EXPECT_EQ(widgetstest::CountInk(g, 0, 202, 400, 300), 0);
  EXPECT_EQ(widgetstest::CountInk(g, 0, 0, 98, 300), 0);
  widgetstest::TestGfx other(delegate, 400, 300);
  widgetstest::DrawFrame(other, [&](ikit::igfx::IGfx& gfx) { view.Draw(gfx, IRECT(50, 50, 50, 200)); });
  EXPECT_EQ(widgetstest::CountInk(other, 0, 0, 400, 300), 0);
}

TEST_F(Simple3DDrawTest, PictureOfAStackOfWaves) {
  Simple3D view;
  view.HideAxes = false;
  const int waves = 24;
  for (int w = 0; w < waves; ++w) {
    Simple3D::Object3D o;
    // Spreads the waves over z from -1 to 1 inclusive. Multiplying by 2.0 first keeps the division
    // in doubles.
    const double z = -1.0 + 2.0 * w / (waves - 1);
    for (int i = 0; i <= 128; ++i) {
      const double x = -1.0 + 2.0 * i / 128;
      const double phase = std::numbers::pi * (x + 1.0);
      // Blends a plain sine into one with a third harmonic: wave 0 is the pure sine of height 0.5,
      // and the harmonic grows to nearly 0.25 at the last wave.
      const double y = 0.5 * std::sin(phase) * (1.0 - 0.5 * w / waves) + 0.25 * std::sin(3 * phase) * w / waves;
      o.Points.push_back({x, y, z});
    }
    o.Color = w == waves / 2 ? IColor(255, 255, 200, 0) : IColor(255, 120, 180, 255);
    o.Thickness = w == waves / 2 ? 2.f : 1.f;
    // The middle wave is exempt from fading, which keeps its yellow strong enough for the pixel
    // check at the end.
    o.FadeByDistance = w != waves / 2;
    o.FadeBase = 2.5f;
    o.Id = w == waves / 2 ? 1 : 0;
    view.AddObject(o);
  }
  const IRECT r(10, 10, 590, 390);
  widgetstest::TestGfx big(delegate, 600, 400);
  widgetstest::DrawFrame(big, [&](ikit::igfx::IGfx& gfx) {
    gfx.DrawRect(IColor(255, 90, 90, 90), r);
    view.Draw(gfx, r);
  }, IColor(255, 20, 18, 40));
  widgetstest::KeepPng(big, "simple3d-waves.png");
  // The highlighted (yellow) wave crosses the centre column.
  int yellow = 0;
  // Column 300 is the centre of the rectangle. High red and green with low blue matches only the
  // yellow wave: the other waves are blue, and the frame and background are dark.
  for (int y = 10; y < 390; ++y) {
    const uint32_t p = widgetstest::Pixel(big, 300, y);
    if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 100) ++yellow;
  }
  EXPECT_GT(yellow, 0);
}

}  // namespace
