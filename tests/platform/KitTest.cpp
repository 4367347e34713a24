// Tests of the 2D kit: paths, blend modes, strokes, gradients, filters,
// images and codecs, checked on sampled pixels; each scene is kept as a PNG.
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <jpeglib.h>

#include "platform/kit/Kit.h"
#include "platform/kit/KitPixelPool.h"
#include "tests/platform/KitTestSupport.h"

namespace {

using namespace kit;
using kittest::Chan;
using kittest::Keep;
using kittest::Px;

// Angles are in degrees and y points down, so the end point is 10 * cos, 10 * sin of start plus
// sweep. For 180 and -90 that is the angle 90, which lies at 0,10, the bottom of the circle.
TEST(KitPath, ArcToUsesThreeOClockZeroAndClockwiseSweeps) {
  struct Case { float start, sweep; float ex, ey; } cases[] = {
      {0, 90, 0, 10},      // 3 o'clock to 6 o'clock
      {-90, 90, 10, 0},    // 12 o'clock to 3 o'clock
      {180, -90, 0, 10},   // 9 o'clock back to 6 o'clock
      {90, 270, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "+" << c.sweep);
    Path p;
    p.ArcTo(Rect::MakeLTRB(-10, -10, 10, 10), c.start, c.sweep, true);
    Point last;
    ASSERT_TRUE(p.GetLastPoint(&last));
    EXPECT_NEAR(last.x, c.ex, 1e-3);
    EXPECT_NEAR(last.y, c.ey, 1e-3);
  }
}

TEST(KitPath, ExtendModeJoinsAnOpenContourAndAppendStartsANewOne) {
  Path arc;
  arc.ArcTo(Rect::MakeLTRB(0, 0, 20, 20), 0, 90, true);
  // The arc starts at 20,10, the 3 o'clock point of its box, and the translation moves that to
  // 21,12. Both modes must place it there as the third point; they differ in whether a line or a
  // move leads to it.
  for (AddPathMode mode : {AddPathMode::Extend, AddPathMode::Append}) {
    Path p;
    p.MoveTo(0, 0).LineTo(5, 5);
    p.AddPath(arc, Matrix::Translate(1, 2), mode);
    EXPECT_EQ(p.CountContours(), mode == AddPathMode::Extend ? 1 : 2);
    EXPECT_EQ(p.Verbs()[2], mode == AddPathMode::Extend ? PathVerb::Line : PathVerb::Move);
    EXPECT_FLOAT_EQ(p.Points()[2].x, 21.f);
    EXPECT_FLOAT_EQ(p.Points()[2].y, 12.f);
  }
}

TEST(KitPath, CircleIsOneClosedContour) {
  Path p;
  p.AddCircle(5, 5, 4);
  EXPECT_EQ(p.CountContours(), 1);
  EXPECT_EQ(p.Verbs().back(), PathVerb::Close);
  EXPECT_NEAR(p.Bounds().left, 1.f, 1e-4);
}

TEST(KitPath, FillTypesDecideNestedContours)
{
  for (FillType type : {FillType::Winding, FillType::EvenOdd})
  {
    SCOPED_TRACE(int(type));
    auto s = Surface::MakeRaster(30, 30);
    Path p;
    // Both rects are added the same way round, so the inner area has winding number 2. That is
    // non-zero and stays filled under Winding, while an even count leaves a hole under EvenOdd.
    // Contours of opposite direction would cancel to 0 and show a hole in both.
    p.AddRect(Rect::MakeLTRB(0, 0, 30, 30));
    p.AddRect(Rect::MakeLTRB(10, 10, 20, 20));
    p.SetFillType(type);
    Paint paint;
    s->GetCanvas()->DrawPath(p, paint);
    EXPECT_EQ(Px(*s, 5, 5), kBlack);
    EXPECT_EQ(Px(*s, 15, 15), type == FillType::EvenOdd ? 0u : kBlack);
  }
}

TEST(KitShader, LocalMatrixMovesTheGradient)
{
  auto s = Surface::MakeRaster(40, 4);
  Paint p;
  // The shift moves the ramp from x 0..10 to x 20..30. Pixel 25 has its centre at 25.5, so t =
  // 0.55 and the grey is about 140.
  const Matrix shift = Matrix::Translate(20, 0);
  p.shader = Shader::MakeLinear({0, 0}, {10, 0}, {0xFF000000u, 0xFFFFFFFFu}, {}, TileMode::Clamp, &shift);
  s->GetCanvas()->DrawPaint(p);
  EXPECT_EQ(Chan(Px(*s, 10, 2), 0), 0);     // before the moved start
  EXPECT_NEAR(Chan(Px(*s, 25, 2), 0), 140, 12);
  EXPECT_EQ(Chan(Px(*s, 35, 2), 0), 255);
}

TEST(KitShader, RadialGradientRunsOutwards)
{
  auto s = Surface::MakeRaster(41, 41);
  Paint p;
  // The centre 20.5,20.5 is the middle of pixel 20,20. Pixel 30,20 is 10 away from it, half the
  // radius, hence mid grey; the corner pixel is about 28 away and lies beyond the radius of 20.
  p.shader = Shader::MakeRadial({20.5f, 20.5f}, 20, {0xFFFFFFFFu, 0xFF000000u}, {}, TileMode::Decal);
  s->GetCanvas()->DrawPaint(p);
  EXPECT_GT(Chan(Px(*s, 20, 20), 0), 240);
  EXPECT_NEAR(Chan(Px(*s, 30, 20), 0), 128, 16);
  EXPECT_EQ(Px(*s, 0, 0) >> 24, 0u);  // outside the radius: decal
}

TEST(KitCanvas, ReadsPixelsAsPremultipliedBGRA) {
  auto s = Surface::MakeRaster(4, 4);
  // Half-transparent red is stored multiplied by its alpha, so the red byte reads about 128
  // instead of 255.
  s->GetCanvas()->Clear(ColorARGB(128, 255, 0, 0));
  uint8_t b[4];
  ASSERT_TRUE(s->ReadPixels(b, 4, 1, 1, 1, 1));
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 0);
  EXPECT_NEAR(b[2], 128, 1);
  EXPECT_EQ(b[3], 128);
  // Column 4 is one past the last column of a surface 4 wide, so the read is refused rather than
  // cut down.
  EXPECT_FALSE(s->ReadPixels(b, 4, 4, 0, 1, 1));
}

TEST(KitCanvas, BlendModesActOnlyWhereTheShapeCovers) {
  // Source and destination are both opaque, which reduces each mode to a simple result: Plus adds
  // blue to red and gives magenta, Xor and the two Out modes multiply by 1 - 1 and leave nothing,
  // and DstOver keeps the red already there.
  struct Case { BlendMode mode; uint32_t inside; } cases[] = {
      {BlendMode::SrcOver, 0xFF0000FFu}, {BlendMode::Clear, 0x00000000u}, {BlendMode::Plus, 0xFFFF00FFu},
      {BlendMode::Xor, 0x00000000u},     {BlendMode::SrcIn, 0xFF0000FFu}, {BlendMode::DstOut, 0x00000000u},
      {BlendMode::DstOver, 0xFFFF0000u}, {BlendMode::SrcOut, 0x00000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    auto s = Surface::MakeRaster(20, 20);
    s->GetCanvas()->Clear(0xFFFF0000u);
    Paint p;
    p.color = 0xFF0000FFu;
    p.blend = c.mode;
    s->GetCanvas()->DrawRect(Rect::MakeLTRB(5, 5, 15, 15), p);
    EXPECT_EQ(Px(*s, 10, 10), c.inside);
    // Cairo's IN and OUT operators are unbounded and would also clear pixels the shape does not
    // touch. This corner lies outside the rect and has to keep its red in every mode.
    EXPECT_EQ(Px(*s, 1, 1), 0xFFFF0000u);
  }
}

TEST(KitCanvas, ClipAndMatrixAreRestored) {
  auto s = Surface::MakeRaster(20, 20);
  Canvas* c = s->GetCanvas();
  // Save returns the count from before the call, so the first one gives 1 and the count then
  // stands at 2.
  EXPECT_EQ(c->Save(), 1);
  c->ClipRect(Rect::MakeLTRB(0, 0, 10, 10));
  c->Translate(5, 0);
  EXPECT_EQ(c->GetSaveCount(), 2);
  // Clear obeys the clip. The later Translate does not move that clip, which was fixed in device
  // pixels when it was set, so 5,5 turns white and 15,15 stays clear.
  c->Clear(kWhite);
  c->Restore();
  EXPECT_TRUE(c->GetMatrix().IsIdentity());
  EXPECT_EQ(Px(*s, 5, 5), kWhite);
  EXPECT_EQ(Px(*s, 15, 15), 0u);
  Paint p;
  // This rect lies wholly outside the old clip and has no offset of its own, so it can reach 15,15
  // only if Restore dropped the clip.
  c->DrawRect(Rect::MakeLTRB(10, 10, 20, 20), p);
  EXPECT_EQ(Px(*s, 15, 15), kBlack);
}

TEST(KitCanvas, StrokeDashLeavesGaps) {
  auto s = Surface::MakeRaster(40, 10);
  Paint p;
  p.style = PaintStyle::Stroke;
  p.strokeWidth = 4;
  p.antiAlias = false;
  // Ten on and five off puts dashes at x 0..10 and 15..25 with a gap at 10..15; the pixels read
  // below lie inside those spans. Without anti-aliasing they are either fully black or fully
  // clear.
  p.SetDash({10, 5}, 0);
  Path line;
  line.MoveTo(0, 5).LineTo(40, 5);
  s->GetCanvas()->DrawPath(line, p);
  Keep(*s, "dash.png");
  EXPECT_EQ(Px(*s, 5, 5), kBlack);
  EXPECT_EQ(Px(*s, 12, 5), 0u);
  EXPECT_EQ(Px(*s, 17, 5), kBlack);
}

TEST(KitCanvas, ZeroWidthStrokeIsAOnePixelHairlineWhateverTheMatrix) {
  struct Case { const char* name; Matrix m; } cases[] = {
      {"identity", Matrix::Identity()},
      {"scaled 3", Matrix::Scale(3, 3)},
      {"squashed 1 by 6", Matrix::Scale(1, 6)},
      {"turned and stretched", Matrix::Concat(Matrix::RotateDeg(90), Matrix::Scale(4, 0.5))},
      {"half-pixel shift", Matrix::Translate(0.5, 0.5)},
  };
  for (const Case& c : cases)
    for (bool antiAlias : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (antiAlias ? ", anti-aliased" : ", aliased"));
      Matrix inv;
      ASSERT_TRUE(c.m.Invert(&inv));
      auto s = Surface::MakeRaster(60, 60);
      s->GetCanvas()->SetMatrix(c.m);
      Paint p;
      p.style = PaintStyle::Stroke;
      p.strokeWidth = 0;
      p.antiAlias = antiAlias;
      // A horizontal line at device y 20 and a vertical one at device x 40, drawn in local units.
      Path lines;
      // The end points go through the inverse matrix, so the canvas matrix brings them back to the
      // same device position in each case. The same pixel windows then serve all the matrices.
      const Point h0 = inv.Map(5, 20), h1 = inv.Map(30, 20), v0 = inv.Map(40, 30), v1 = inv.Map(40, 55);
      lines.MoveTo(h0.x, h0.y).LineTo(h1.x, h1.y).MoveTo(v0.x, v0.y).LineTo(v1.x, v1.y);
      s->GetCanvas()->DrawPath(lines, p);
      if (antiAlias && c.m.IsIdentity()) Keep(*s, "hairline.png");
      // Across each line the coverage adds up to one pixel.
      for (int along : {10, 20}) {
        int across = 0, acrossV = 0;
        // Alpha is summed over a window of rows instead of being read from one, because a line
        // centred on the boundary at y 20 may cover half of row 19 and half of row 20, about 128 +
        // 128. The windows are placed so that neither sum meets the other line.
        for (int k = 10; k < 30; ++k) across += int(Px(*s, along, k) >> 24);
        for (int k = 30; k < 50; ++k) acrossV += int(Px(*s, k, 25 + along) >> 24);
        EXPECT_NEAR(across, 255, 12) << "horizontal line at x " << along;
        EXPECT_NEAR(acrossV, 255, 12) << "vertical line at y " << 25 + along;
      }
    }
}

TEST(KitCanvas, HairlineDashesFollowTheMatrixAndNegativeWidthDrawsNothing) {
  auto s = Surface::MakeRaster(40, 10);
  s->GetCanvas()->Scale(2, 2);
  Paint p;
  p.style = PaintStyle::Stroke;
  p.strokeWidth = 0;
  p.antiAlias = false;
  p.SetDash({4, 4}, 0);
  Path line;
  // Scaled by 2, y 2.25 becomes 4.5, the middle of row 4. The dash lengths scale too, from 4 to 8
  // pixels, but the line stays one device pixel wide, so rows 3 and 5 must be empty.
  line.MoveTo(0, 2.25f).LineTo(20, 2.25f);  // device row 4
  s->GetCanvas()->DrawPath(line, p);
  EXPECT_EQ(Px(*s, 3, 4), kBlack);   // first 8 device pixels on
  EXPECT_EQ(Px(*s, 11, 4), 0u);      // next 8 off
  EXPECT_EQ(Px(*s, 19, 4), kBlack);
  EXPECT_EQ(Px(*s, 3, 3), 0u);
  EXPECT_EQ(Px(*s, 3, 5), 0u);
  // A fresh surface is needed here, since row 4 of the first one already holds dashes.
  auto t = Surface::MakeRaster(40, 10);
  p.strokeWidth = -2;
  t->GetCanvas()->DrawPath(line, p);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(Px(*t, x, 4), 0u) << x;
}

TEST(KitShader, LinearGradientTileModes) {
  // The number picks the kind of check: a negative one expects a transparent pixel and 0 expects
  // no red. For the other rows the mode decides below: t = 1.75 repeats as 0.75, leaving a quarter
  // of the red, about 64, and mirrors to 0.25, leaving about 191.
  struct Case { TileMode mode; int redAt35; } cases[] = {
      {TileMode::Clamp, 0}, {TileMode::Repeat, 127}, {TileMode::Mirror, 127}, {TileMode::Decal, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    auto s = Surface::MakeRaster(40, 4);
    Paint p;
    // Red to blue over x 0..20; x = 35 lies at t = 1.75.
    p.shader = Shader::MakeLinear({0, 0}, {20, 0}, {0xFFFF0000u, 0xFF0000FFu}, {}, c.mode);
    s->GetCanvas()->DrawPaint(p);
    const uint32_t v = Px(*s, 35, 2);
    if (c.redAt35 < 0) {
      EXPECT_EQ(v >> 24, 0u);
    } else {
      EXPECT_EQ(v >> 24, 255u);
      EXPECT_NEAR(Chan(v, 16), c.redAt35 == 0 ? 0 : (c.mode == TileMode::Repeat ? 64 : 191), 12);
    }
    // Every mode agrees inside the gradient itself: the centre of pixel 0 is at t = 0.5 / 20 =
    // 0.025, so red is about 249.
    EXPECT_NEAR(Chan(Px(*s, 0, 2), 16), 249, 8);
  }
}

TEST(KitShader, LinearGradientMatchesItsFormulaAtEveryPixel) {
  // The colour at each pixel centre, worked out from the shader itself.
  struct Case {
    const char* name;
    Point p0, p1;
    std::vector<Color> colors;
    std::vector<float> positions;
    TileMode mode;
    Matrix canvas, local;
  } cases[] = {
      {"diagonal", {5, 5}, {55, 40}, {0xFFFF0000u, 0xFF0000FFu}, {}, TileMode::Clamp, {}, {}},
      {"vertical", {0, 0}, {0, 60}, {0xFF102030u, 0xFFF0E0D0u}, {}, TileMode::Clamp, {}, {}},
      {"three stops, translucent", {60, 0}, {0, 20}, {0x80FF0000u, 0xFF00FF00u, 0x200000FFu}, {0.f, 0.3f, 1.f},
       TileMode::Clamp, {}, {}},
      {"mirrored", {10, 10}, {25, 18}, {0xFF000000u, 0xFFFFFFFFu}, {}, TileMode::Mirror, {}, {}},
      {"turned canvas, scaled shader", {0, 0}, {20, 0}, {0xFF00FFFFu, 0xFFFF00FFu}, {}, TileMode::Mirror,
       Matrix::Concat(Matrix::Translate(30, 5), Matrix::RotateDeg(30)), Matrix::Scale(1.5, 0.75)},
      {"a few pixels long, clamped", {30, 20}, {32, 23}, {0xFF00FF00u, 0xFFFF0000u}, {}, TileMode::Clamp, {}, {}},
      {"far away, mirrored", {1000, -700}, {1013, -694}, {0xFF000000u, 0xFF80FF40u}, {}, TileMode::Mirror, {}, {}},
      {"steep stops, left to Cairo", {0, 0}, {60, 0}, {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}, {0.f, 0.5f, 0.5005f},
       TileMode::Clamp, {}, {}},
  };
  // Painting the whole canvas and filling a path over it may take different
  // routes; both must land on the formula.
  for (const Case& c : cases) {
    for (bool asPath : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (asPath ? ", as a path" : ", as a paint"));
      ShaderPtr shader = Shader::MakeLinear(c.p0, c.p1, c.colors, c.positions, c.mode, &c.local);
      auto s = Surface::MakeRaster(64, 48);
      s->GetCanvas()->SetMatrix(c.canvas);
      Paint p;
      p.shader = shader;
      p.SetAlphaF(0.9f);
      Matrix fromDevice;
      ASSERT_TRUE(c.canvas.Invert(&fromDevice));
      if (asPath) {
        Path all;
        // The outline is given in device pixels, one pixel larger than the surface on each side,
        // and then mapped back to local units. It therefore covers the whole surface under the
        // turned canvas too, with no antialiased edge inside it.
        all.MoveTo(-1, -1).LineTo(65, -1).LineTo(65, 49).LineTo(-1, 49).Close();
        all.Transform(fromDevice);
        s->GetCanvas()->DrawPath(all, p);
      } else {
        s->GetCanvas()->DrawPaint(p);
      }
      Matrix toShader;
      // The local matrix applies first and the canvas matrix second; the inverse of the two
      // together leads from a device pixel back to the shader's own coordinates.
      ASSERT_TRUE(Matrix::Concat(c.canvas, c.local).Invert(&toShader));
      const double dx = c.p1.x - c.p0.x, dy = c.p1.y - c.p0.y;
      int worst = 0;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          const Point q = toShader.Map(x + 0.5f, y + 0.5f);
          // The pixel centre is projected onto the line from p0 to p1. In the diagonal case the
          // step is 50,35, and the centre 30.5,22.5 lies 25.5,17.5 from p0: (1275 + 612.5) / 3725
          // is about 0.507. The value is left unclamped, so that ColorAt applies the tile mode.
          const double t = ((q.x - c.p0.x) * dx + (q.y - c.p0.y) * dy) / (dx * dx + dy * dy);
          // The steep ramp is 0.0005 * 60 = 0.03 pixels wide, so a pixel next to it depends on how
          // the jump is sampled. Only pixels within 0.01 of t = 0.5 are passed over; the flat
          // parts on either side are still compared.
          if (std::string(c.name).find("steep") != std::string::npos && std::fabs(t - 0.5) < 0.01) continue;
          const Color want = shader->ColorAt(t);
          // The paint's alpha scales the shader's: 128 * 0.9 = 115.2 gives 115. The colour
          // channels are then multiplied by this alpha with rounding, as the surface stores them,
          // so full red at that alpha is 115 as well.
          const unsigned a = unsigned(std::lround(ColorA(want) * 0.9f));
          const uint32_t got = Px(*s, x, y);
          // Only the largest difference is kept, so a broken route gives one failure per case
          // instead of thousands. Alpha is compared here and the three colour channels in the loop
          // that follows.
          worst = std::max(worst, std::abs(int(got >> 24) - int(a)));
          for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(Chan(got, shift) - int((((want >> shift) & 255u) * a + 127) / 255)));
        }
      EXPECT_LE(worst, 2);
    }
  }
}

TEST(KitShader, GradientStrokeIsColouredOutToItsMiterTip) {
  auto s = Surface::MakeRaster(120, 80);
  Paint p;
  p.style = PaintStyle::Stroke;
  p.strokeWidth = 10;
  p.join = StrokeJoin::Miter;
  // The limit has to stay above this join's ratio of about 9.4. With a lower one the join would be
  // cut to a bevel, and the tip pixel checked below would be empty.
  p.miterLimit = 10;
  p.shader = Shader::MakeLinear({0, 0}, {120, 0}, {0xFFFF0000u, 0xFF0000FFu}, {}, TileMode::Clamp);
  // A sharp V opening to the left: its miter, 9.4 half widths long, ends
  // near x 87, far right of the path's own bounds.
  Path v;
  v.MoveTo(10, 36.8f).LineTo(40, 40).LineTo(10, 43.2f);
  s->GetCanvas()->DrawPath(v, p);
  Keep(*s, "miter-gradient.png");
  // So close to the tip the stroke is only about half a pixel high and is split between rows 39
  // and 40, hence the low threshold.
  EXPECT_GT(Px(*s, 84, 40) >> 24, 40u);
  EXPECT_EQ(Px(*s, 90, 40), 0u);
}

TEST(KitShader, PositionsPlaceTheStops) {
  auto s = Surface::MakeRaster(100, 4);
  Paint p;
  // The ramp ends at 0.2, so pixel 10 lies halfway up it, near 130. Were the positions ignored and
  // the stops spread evenly, white would come only at x 50 and this pixel would read about 54.
  p.shader = Shader::MakeLinear({0, 0}, {100, 0}, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0.f, 0.2f, 1.f},
                                TileMode::Clamp);
  s->GetCanvas()->DrawPaint(p);
  Keep(*s, "positions.png");
  EXPECT_NEAR(Chan(Px(*s, 10, 2), 0), 130, 12);
  EXPECT_EQ(Chan(Px(*s, 50, 2), 0), 255);
}

TEST(KitShader, SweepGradientTurnsClockwiseFromThreeOClock) {
  auto s = Surface::MakeRaster(41, 41);
  Paint p;
  p.shader = Shader::MakeSweep({20.5f, 20.5f}, {0xFF000000u, 0xFFFFFFFFu}, {}, TileMode::Decal, 0, 360);
  s->GetCanvas()->DrawPaint(p);
  Keep(*s, "sweep.png");
  EXPECT_NEAR(Chan(Px(*s, 20, 39), 0), 64, 10);   // 6 o'clock: a quarter turn
  EXPECT_NEAR(Chan(Px(*s, 1, 20), 0), 128, 10);   // 9 o'clock: half
  EXPECT_NEAR(Chan(Px(*s, 20, 1), 0), 191, 10);   // 12 o'clock: three quarters
}

TEST(KitShader, SweepDecalLeavesTheRestTransparent) {
  auto s = Surface::MakeRaster(41, 41);
  Paint p;
  // Both stops are the same red, so only alpha tells the covered quarter from the rest. Pixel
  // 35,35 lies at 45 degrees, inside the sweep of 0 to 90, and 5,5 lies at 225.
  p.shader = Shader::MakeSweep({20.5f, 20.5f}, {0xFFFF0000u, 0xFFFF0000u}, {}, TileMode::Decal, 0, 90);
  s->GetCanvas()->DrawPaint(p);
  EXPECT_EQ(Px(*s, 35, 35) >> 24, 255u);
  EXPECT_EQ(Px(*s, 5, 5) >> 24, 0u);
}

TEST(KitFilters, BlurMaskSoftensEdges) {
  auto s = Surface::MakeRaster(60, 60);
  Paint p;
  p.SetBlurMask(4);
  s->GetCanvas()->DrawRect(Rect::MakeLTRB(20, 20, 40, 40), p);
  Keep(*s, "blur.png");
  EXPECT_GT(Px(*s, 30, 30) >> 24, 240u);
  // A symmetric blur leaves about half the coverage, near 128, right at a straight edge. Pixel 20
  // is the first one inside, so it may read a little more.
  const uint32_t edge = Px(*s, 20, 30) >> 24;
  EXPECT_GT(edge, 100u);
  EXPECT_LT(edge, 160u);
  EXPECT_GT(Px(*s, 16, 30) >> 24, 0u);
}

TEST(KitFilters, DropShadowDrawsOffsetShadowUnderTheImage) {
  ImagePtr img = kittest::WhiteRectImage(20, 20, Rect::MakeLTRB(0, 0, 20, 20));
  for (bool shadowOnly : {false, true}) {
    auto s = Surface::MakeRaster(60, 60);
    Paint p;
    // The image covers 10..30 and its shadow 20..40. Pixel 35,35 sees only the shadow, far enough
    // from its edge for the small blur not to lighten it, and 15,15 sees only the image.
    p.SetDropShadow({10, 10, 1, 1, 0xFF000000u, shadowOnly});
    s->GetCanvas()->DrawImage(*img, 10, 10, {}, &p);
    Keep(*s, shadowOnly ? "shadow-only.png" : "shadow.png");
    EXPECT_EQ(Px(*s, 35, 35), 0xFF000000u);
    EXPECT_EQ(Px(*s, 15, 15), shadowOnly ? 0u : kWhite);
  }
}

TEST(KitImage, PngRoundTripKeepsPremultipliedPixels) {
  auto s = Surface::MakeRaster(8, 8);
  // The opaque ground keeps every pixel at alpha 255, even under the translucent white. PNG stores
  // colours not multiplied by alpha, so at full alpha the conversion both ways loses nothing and
  // the pixels can be compared exactly.
  s->GetCanvas()->Clear(ColorARGB(255, 10, 200, 30));
  Paint p;
  p.color = ColorARGB(128, 255, 255, 255);
  s->GetCanvas()->DrawRect(Rect::MakeLTRB(0, 0, 4, 8), p);
  std::vector<uint8_t> png = s->MakeImageSnapshot()->EncodePNG();
  ASSERT_GT(png.size(), 8u);
  ImagePtr back = Image::Decode(png.data(), png.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width(), 8);
  EXPECT_EQ(back->PixelAt(6, 6), Px(*s, 6, 6));
  EXPECT_EQ(back->PixelAt(1, 1), Px(*s, 1, 1));
}

TEST(KitImage, DecodesJpeg) {
  // A small JPEG made here with libjpeg: 16 x 8, left half red, right half blue.
  jpeg_compress_struct info;
  // The compressor keeps a pointer to this error manager, so it has to live as long as info does.
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // libjpeg allocates this buffer itself and stores its address and size in the two variables. The
  // final values are there only after jpeg_finish_compress.
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = 16;
  info.image_height = 8;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that has to be set first, and the quality is
  // set afterwards so that it is not overwritten.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  unsigned char row[16 * 3];
  for (int x = 0; x < 16; ++x) {
    row[x * 3] = x < 8 ? 255 : 0;
    row[x * 3 + 1] = 0;
    row[x * 3 + 2] = x < 8 ? 0 : 255;
  }
  // jpeg_write_scanlines advances next_scanline, which ends the loop; the same row is written
  // eight times.
  while (info.next_scanline < info.image_height) {
    JSAMPROW r = row;
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  ImagePtr img = Image::Decode(mem, size);
  // Destroying the compressor does not free the output buffer, so that is left to the caller. The
  // image is read after this, so it must not depend on these bytes.
  free(mem);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width(), 16);
  EXPECT_EQ(img->Height(), 8);
  // JPEG is lossy, so the samples are taken well away from the colour change at x 8 and compared
  // with thresholds.
  const uint32_t left = img->PixelAt(2, 4), right = img->PixelAt(13, 4);
  EXPECT_EQ(left >> 24, 255u);
  EXPECT_GT(Chan(left, 16), 230);
  EXPECT_GT(Chan(right, 0), 230);
}

TEST(KitImage, GarbageDecodesToNothing) {
  // The signature is a complete PNG one, so the data is recognised as PNG and must fail later, in
  // the body. The second array likewise starts like a JPEG.
  const uint8_t junk[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
  EXPECT_FALSE(Image::Decode(junk, sizeof junk));
  const uint8_t jpg[] = {0xFF, 0xD8, 0xFF, 0x00, 0x00};
  EXPECT_FALSE(Image::Decode(jpg, sizeof jpg));
  EXPECT_FALSE(Image::Decode(nullptr, 0));
  EXPECT_FALSE(Image::DecodeFile("/nonexistent/file.png"));
}

// A baseline JPEG with default tables and hardly any scan data; its frame header
// sits at byte 89 and says how large the picture is.
std::vector<uint8_t> JpegClaiming(uint16_t width, uint16_t height) {
  std::vector<uint8_t> bytes = {
      0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00,
      0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x14, 0x0E, 0x0F, 0x12, 0x0F,
      0x0D, 0x14, 0x12, 0x10, 0x12, 0x17, 0x15, 0x14, 0x18, 0xAF, 0xAF, 0xAF, 0xAF, 0xAF, 0x7C,
      0xAF, 0xAF, 0xAF, 0xAF, 0xAF, 0xAF, 0x7C, 0x7C, 0x7C, 0x7C, 0x85, 0x83, 0x83, 0x83, 0x7C,
      0x7C, 0x7C, 0x7C, 0x68, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7B,
      0x83, 0x83, 0x83, 0x7C, 0x26, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0xFF,
      0xC0, 0x00, 0x11, 0x08, 0xFA, 0x08, 0xF6, 0x10, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01,
      0x03, 0x11, 0xD6, 0xD7, 0xD8, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4,
      0xF5, 0xF6, 0xF7, 0xF8, 0xFB, 0xFA, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F,
      0x01, 0x51, 0x45, 0x1B, 0x02, 0x3F, 0xFF, 0xD9};
  // From the start of the frame header, 2 bytes of marker, 2 of length and 1 of precision come
  // before the size. Height precedes width, each with its high byte first: 64008 is 0xFA08, stored
  // as 0xFA then 0x08.
  const size_t frame = 89 + 5;
  bytes[frame] = uint8_t(height >> 8);
  bytes[frame + 1] = uint8_t(height);
  bytes[frame + 2] = uint8_t(width >> 8);
  bytes[frame + 3] = uint8_t(width);
  return bytes;
}

TEST(KitImage, HeadersClaimingHugePicturesDecodeToNothing) {
  // Without the header check these reserved gigabytes before any pixel was
  // read, or came back as huge grey pictures filled in for the missing data.
  struct Row {
    const char* name;
    uint16_t width, height;
    bool decodes;
  };
  // The first row shows that missing scan data alone is no reason to refuse, so the other two fail
  // because of the claimed size. 20000 by 20000 is 400 million pixels, or 1.6 GB at four bytes
  // each.
  const Row rows[] = {
      {"small picture, data missing", 16, 8, true},
      {"sides too long", 62992, 64008, false},
      {"sides fine, too many pixels", 20000, 20000, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<uint8_t> bytes = JpegClaiming(row.width, row.height);
    ImagePtr img = Image::Decode(bytes.data(), bytes.size());
    EXPECT_EQ(bool(img), row.decodes);
    if (img) {
      EXPECT_EQ(img->Width(), row.width);
      EXPECT_EQ(img->Height(), row.height);
    }
  }
}

TEST(KitImage, DrawImageScalesWithTheMatrix) {
  auto src = Surface::MakeRaster(2, 2);
  src->GetCanvas()->Clear(0xFF00FF00u);
  ImagePtr img = src->MakeImageSnapshot();
  auto s = Surface::MakeRaster(10, 10);
  s->GetCanvas()->Scale(2, 2);
  // The position is scaled along with the size: a 2 by 2 image at 1,1 covers device pixels 2 to 5,
  // so 1 and 6 are the first ones outside.
  s->GetCanvas()->DrawImage(*img, 1, 1, {false, false});
  EXPECT_EQ(Px(*s, 2, 2), 0xFF00FF00u);
  EXPECT_EQ(Px(*s, 5, 5), 0xFF00FF00u);
  EXPECT_EQ(Px(*s, 6, 6), 0u);
  EXPECT_EQ(Px(*s, 1, 1), 0u);
}

TEST(KitSurface, WrapsCallerPixels) {
  // The surface draws straight into this memory, so the vector is declared first and outlives it.
  std::vector<uint32_t> px(16 * 4, 0);
  auto s = Surface::WrapPixels(16, 4, px.data(), 64);
  ASSERT_TRUE(s);
  s->GetCanvas()->Clear(0xFF123456u);
  s->GetCanvas()->ReadPixels(px.data(), 64, 0, 0, 1, 1);  // flushes
  // Index 17 is row 1, column 1. The read above copies only pixel 0,0, so this value can have come
  // only from the clear itself.
  EXPECT_EQ(px[17], 0xFF123456u);
  // A row of 16 pixels needs 64 bytes, so a stride of 10 is refused.
  EXPECT_FALSE(Surface::WrapPixels(16, 4, px.data(), 10));
  EXPECT_FALSE(Surface::MakeRaster(0, 4));
}

TEST(KitSurface, RecycledPixelsStartClearAndIdleMemoryIsLetGo) {
  // The keeper stays alive, so buffers freed meanwhile wait in the pool.
  auto keeper = Surface::MakeRaster(300, 300);
  const size_t idleBefore = PooledIdleBytes();
  auto used = Surface::MakeRaster(300, 300);
  used->GetCanvas()->Clear(0xFFFF0000u);
  ImagePtr snapshot = used->MakeImageSnapshot();
  // This hands back a buffer full of red while the snapshot is still held. The snapshot is read
  // again further down, after new surfaces have been drawn, to show that its pixels were not
  // reused.
  used.reset();
  EXPECT_GE(PooledIdleBytes(), idleBefore + 300 * 300 * 4);
  for (int size : {300, 290}) {  // the same size, and one a little smaller
    SCOPED_TRACE(size);
    auto again = Surface::MakeRaster(size, size);
    uint32_t px[4] = {};
    // The last four pixels of the top, middle and bottom rows are read, so red left over from the
    // earlier surface would show even if only part of the buffer had been cleared.
    for (int y : {0, size / 2, size - 1}) {
      ASSERT_TRUE(again->ReadPixels(px, 16, size - 4, y, 4, 1));
      for (uint32_t v : px) EXPECT_EQ(v, 0u) << y;
    }
    Paint p;
    again->GetCanvas()->DrawRect(Rect::MakeLTRB(0, 0, 10, 10), p);
    EXPECT_EQ(Px(*again, 5, 5), kBlack);
    EXPECT_EQ(Px(*again, 15, 5), 0u);
  }
  // Copies take pool memory without clearing it first: every pixel is copied.
  EXPECT_EQ(snapshot->PixelAt(150, 150), 0xFFFF0000u);
  // The source vector is a temporary that is gone after this statement, so the image needs pixels
  // of its own. The last pixel is checked next, to show that the copy reached the end.
  ImagePtr copy = Image::MakeRasterCopy(300, 300, std::vector<uint32_t>(300 * 300, 0x80402010u).data(), 1200);
  EXPECT_EQ(copy->PixelAt(299, 299), 0x80402010u);
  snapshot.reset();
  copy.reset();
  // The keeper goes last, since the pool lets go of its idle memory only when no pooled buffer is
  // in use. The surfaces made in the loop have already ended with their scope.
  keeper.reset();
  EXPECT_EQ(PooledIdleBytes(), 0u);  // nothing pooled is alive any more
}

}  // namespace
