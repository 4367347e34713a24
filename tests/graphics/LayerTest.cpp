// Tests of path building, transforms, clipping and layers: layer size and
// bounds, validity, the shadow kernel and blur, and primitive paths.
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>

#include "graphics/IStaticLayer.h"
#include "tests/graphics/GfxTestSupport.h"

namespace {

using namespace gfxtest;

TEST(Layers, BitmapSizeCoversWholeDesignUnitsAtTheTotalScale)
{
  TestDelegate d;
  TestGfx g(d, 100, 100, 1.5f);
  g.BeginLayer(nullptr, IRECT(0.3f, 0.3f, 10.2f, 10.2f));
  EXPECT_EQ(g.LayerDepth(), 1);
  ILayerPtr layer = g.EndLayer();
  ASSERT_TRUE(layer);
  EXPECT_EQ(g.LayerDepth(), 0);
  // The right edge gives 10.2 * 1.5 = 15.3, which rounds up to pixel 16 and makes the bounds 10.67
  // units wide. Eleven whole units at 1.5 need 16.5 pixels, hence 17.
  EXPECT_EQ(layer->GetAPIBitmap()->GetWidth(), 17);
  EXPECT_EQ(layer->GetAPIBitmap()->GetHeight(), 17);
  EXPECT_FLOAT_EQ(layer->GetBounds().L, 0.f);
  EXPECT_FLOAT_EQ(layer->GetBounds().R, float(16 * (1.0 / 1.5)));
  EXPECT_FALSE(g.EndLayer());  // nothing open: null
}

TEST(Layers, ValidityFollowsOwnerRectangleAndScales)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  auto* c = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(10, 10, 30, 30))));
  // The changes add up from row to row. Each one therefore has to differ from the state left by
  // the row before, which is why the screen scale is raised from its current value.
  struct Case { const char* name; std::function<void(ILayerPtr&)> change; } cases[] = {
      {"move", [&](ILayerPtr&) { c->SetPosition(12, 10); }},
      {"resize", [&](ILayerPtr&) { c->SetSize(25, 20); }},
      {"draw scale", [&](ILayerPtr&) { g.ResizeEditor(100, 100, 2.f, false); }},
      {"screen scale", [&](ILayerPtr&) { g.ApplyScreenScale(g.GetScreenScale() + 1.f); }},
      {"owner", [&](ILayerPtr& l) { l->Invalidate(); }},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    g.BeginLayer(c, c->GetRECT());
    ILayerPtr layer = g.EndLayer();
    // The layer has to be valid before the change, otherwise the check after it would prove
    // nothing.
    EXPECT_TRUE(g.IsLayerValid(layer));
    k.change(layer);
    EXPECT_FALSE(g.IsLayerValid(layer));
  }
  ILayerPtr none;
  EXPECT_FALSE(g.IsLayerValid(none));
}

TEST(Layers, AStaticLayerIsDrawnAgainOnlyWhenItsRectangleKeyOrScalesChange)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  StaticLayer kept;
  IRECT r(10, 10, 30, 30);
  int ink = 1;
  int draws = 0;
  // Captures by reference, so a change a case makes to the ink or the rectangle is seen by the
  // next call. The drawing callback runs only when the kept layer cannot be reused.
  auto paint = [&] {
    LayerKey key;
    key.Add(ink);
    kept.Paint(g, r, key, [&](IGfx& lg) {
      ++draws;
      lg.FillRect(IColor(255, 10 * ink, 0, 0), r);
    });
  };
  // The moved rectangle is still 20 by 20, so a change of position alone has to cause a redraw.
  // The last row assigns an empty layer, which leaves nothing to reuse.
  struct Case { const char* name; std::function<void()> change; bool drawn; } cases[] = {
      {"nothing", [] {}, false},
      {"key", [&] { ink = 2; }, true},
      {"rectangle", [&] { r = IRECT(12, 10, 32, 30); }, true},
      {"draw scale", [&] { g.ResizeEditor(100, 100, 2.f, false); }, true},
      {"invalidated", [&] { kept.Invalidate(); }, true},
      {"copied over", [&] { kept = StaticLayer(); }, true},
  };
  // Fills the layer once before the cases; without this the "nothing" row would have to draw.
  paint();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    c.change();
    const int before = draws;
    paint();
    EXPECT_EQ(draws - before, c.drawn ? 1 : 0);
    EXPECT_EQ(kept.WasRedrawn(), c.drawn);
  }
}

TEST(Layers, ShadowKernelValues)
{
  // The kernel holds the centre weight and one side, and the norm counts each side weight twice:
  // 255 + 2 * (155 + 35) = 635. The blur is size times scale plus one, so size 2 at scale 1 and
  // size 1 at scale 2 give the same kernel.
  struct Case { float size, scale; std::vector<uint8_t> k; int norm; } cases[] = {
      {2.f, 1.f, {255, 155, 35}, 635},      // blur 3, c = 0.5
      {0.f, 1.f, {255}, 255},               // blur 1
      {1.f, 2.f, {255, 155, 35}, 635},      // blur 3 again
      {3.f, 1.f, {255, 192, 83, 20}, 845},  // blur 4, c = 0.28125
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.size);
    int norm = 0;
    EXPECT_EQ(ShadowKernel(c.size, c.scale, &norm), c.k);
    EXPECT_EQ(norm, c.norm);
  }
}

TEST(Layers, GradientShadowBlursTheAlphaForOddSizes)
{
  // Odd pixel sizes: the transposed pass must stay inside its buffer.
  for (float w : {13.f, 7.f, 31.f})
  {
    SCOPED_TRACE(w);
    TestDelegate d;
    TestGfx g(d, 100, 100);
    g.BeginLayer(nullptr, IRECT(0, 0, w, 9));
    g.FillRect(IColor(255, 255, 255, 255), IRECT(2, 2, w - 2, 7));
    ILayerPtr layer = g.EndLayer();
    IDropShadow shadow;
    // Both stops have the same colour, so any difference between pixels comes from the blurred
    // alpha and not from the gradient.
    shadow.mPattern = IPattern::MakeLinear(0, 0, 0, 10, {IColorStop(IColor(255, 0, 0, 255), 0.f),
                                                        IColorStop(IColor(255, 0, 0, 255), 1.f)});
    shadow.mBlurSize = 1.f;
    shadow.mXOffset = shadow.mYOffset = 0.f;
    shadow.mOpacity = 1.f;
    // With the foreground off, the pixels read below hold only the shadow and not the white
    // rectangle it was made from.
    shadow.mDrawForeground = false;
    g.ApplyLayerShadow(layer, shadow);
    auto* bmp = static_cast<IGfxSkia::Bitmap*>(layer->GetAPIBitmap());
    uint32_t centre = 0, corner = 0;
    bmp->GetSurface()->ReadPixels(&centre, 4, int(w / 2), 4, 1, 1);
    bmp->GetSurface()->ReadPixels(&corner, 4, 0, 0, 1, 1);
    EXPECT_GT(centre >> 24, 100u);
    EXPECT_EQ(centre & 0xFFu, centre >> 24);  // blue, premultiplied
    EXPECT_LT(corner >> 24, centre >> 24);
  }
}

TEST(Layers, BlurKeepsFlatAreasAndSoftensEdges)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  g.BeginLayer(nullptr, IRECT(0, 0, 60, 20));
  // The fill reaches the layer's border, so the fade at column 0 comes only from blur taps that
  // fall outside the bitmap.
  g.FillRect(IColor(255, 255, 255, 255), IRECT(0, 0, 60, 20));
  ILayerPtr layer = g.EndLayer();
  IDropShadow shadow;
  shadow.mPattern = IPattern::MakeLinear(0, 0, 0, 10, {IColorStop(IColor(255, 0, 0, 0), 0.f),
                                                      IColorStop(IColor(255, 0, 0, 0), 1.f)});
  shadow.mBlurSize = 2.f;
  shadow.mXOffset = shadow.mYOffset = 0.f;
  shadow.mOpacity = 1.f;
  shadow.mDrawForeground = false;
  g.ApplyLayerShadow(layer, shadow);
  auto* bmp = static_cast<IGfxSkia::Bitmap*>(layer->GetAPIBitmap());
  uint32_t centre = 0, edge = 0;
  bmp->GetSurface()->ReadPixels(&centre, 4, 30, 10, 1, 1);
  bmp->GetSurface()->ReadPixels(&edge, 4, 0, 10, 1, 1);
  EXPECT_EQ(centre >> 24, 255u);
  // With the kernel for blur size 2 at scale 1, column 0 loses the two taps on its left and keeps
  // (255 + 155 + 35) / 635 of full alpha, about 179, which lies between the two limits.
  EXPECT_LT(edge >> 24, 255u);  // taps outside the row count nothing: the edge fades
  EXPECT_GT(edge >> 24, 100u);
}

TEST(Paths, RoundRectWithZeroRadiiIsTheRectangle)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  g.PathClear();
  g.AddRoundRectToPath(IRECT(1, 2, 3, 4), 0, 0, 0, 0);
  const kit::Path& p = g.GetMainPath();
  // Three lines are enough, because closing the path draws the fourth side. Point 2 is the corner
  // opposite the start.
  const std::vector<kit::PathVerb> verbs{kit::PathVerb::Move, kit::PathVerb::Line, kit::PathVerb::Line,
                                          kit::PathVerb::Line, kit::PathVerb::Close};
  EXPECT_EQ(p.Verbs(), verbs);
  EXPECT_FLOAT_EQ(p.Points()[2].x, 3.f);
  EXPECT_FLOAT_EQ(p.Points()[2].y, 4.f);
}

TEST(Paths, EllipseWithAZeroRadiusAddsNothing)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  g.PathClear();
  g.AddEllipseToPath(10, 10, 5, 0, 30);
  EXPECT_TRUE(g.GetMainPath().IsEmpty());
  // The early exit for a zero radius must not leave a saved transform behind, or later drawing
  // would inherit it.
  EXPECT_EQ(g.TransformStackDepth(), 0);
  g.AddEllipseToPath(10, 10, 5, 3, 0);
  EXPECT_FALSE(g.GetMainPath().IsEmpty());
  EXPECT_NEAR(g.GetMainPath().Bounds().left, 5.f, 1e-3);
  EXPECT_EQ(g.TransformStackDepth(), 0);
  g.RestoreTransform();  // empty stack: nothing
}

TEST(Paths, GridWithStepOneDrawsOnlyHorizontalLines)
{
  struct Recorder : TestGfx
  {
    using TestGfx::TestGfx;
    std::vector<std::pair<float, float>> moves;
    // Each grid line starts with one move, so the recorded moves list the lines. The call is
    // passed on so that the path is still built.
    void PathMoveTo(float x, float y) override
    {
      moves.push_back({x, y});
      TestGfx::PathMoveTo(x, y);
    }
  };
  TestDelegate d;
  Recorder g(d, 100, 100);
  g.DrawGrid(IColor(), IRECT(0, 0, 10, 10), 1.f, 4.f);
  // A step of 1 across gives no vertical lines. A step of 4 down gives lines at 4 and 8; the edge
  // at 0 gets none, and 12 lies past the end.
  const std::vector<std::pair<float, float>> expected{{0.f, 4.f}, {0.f, 8.f}};
  EXPECT_EQ(g.moves, expected);
}

TEST(Paths, ClipOutsideTheOpenLayerClipsEverything)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  g.BeginLayer(nullptr, IRECT(0, 0, 20, 20));
  // Drops clips recorded while the layer was opened, so that only the call below is counted.
  g.clips.clear();
  g.SetClipRect(IRECT(50, 50, 60, 60));
  ASSERT_EQ(g.clips.size(), 1u);
  // The requested clip and the layer do not meet. The empty result has to block all drawing and
  // not be taken as having no clip.
  EXPECT_TRUE(g.clips[0].Empty());
  g.FillRect(IColor(255, 255, 255, 255), IRECT(0, 0, 20, 20));
  ILayerPtr layer = g.EndLayer();
  auto* bmp = static_cast<IGfxSkia::Bitmap*>(layer->GetAPIBitmap());
  // Starts at a nonzero value so that a read that wrote nothing could not pass for a transparent
  // pixel.
  uint32_t px = 1;
  bmp->GetSurface()->ReadPixels(&px, 4, 5, 5, 1, 1);
  EXPECT_EQ(px, 0u);
}

TEST(Paths, FillArcFromZeroToNinetyIsTheTopRightQuarter)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  IRECTList all;
  g.SetClipRect(IRECT());
  g.ResetTransform();
  g.SetClipRegion(IRECT(0, 0, 100, 100));
  g.FillArc(IColor(255, 0, 255, 0), 50, 50, 40, 0, 90);
  // Angle 0 points up and angles grow clockwise. All four sample points lie about 28 units from
  // the centre, within the radius of 40, so only their quarter decides whether they are green.
  EXPECT_EQ(Pixel(g, 70, 30), 0xFF00FF00u);
  EXPECT_EQ(Pixel(g, 30, 30), 0u);
  EXPECT_EQ(Pixel(g, 70, 70), 0u);
  EXPECT_EQ(Pixel(g, 30, 70), 0u);
}

TEST(Paths, TextRotationMovesTheBoxBackIntoTheBounds)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  IText t;
  t.mAngle = 90.f;
  t.mAlign = kAlignNear;
  t.mVAlign = kVAlignTop;
  // Goes in as the unrotated text box and comes back as the box around the rotated text, so 20 by
  // 10 turns into 10 by 20.
  IRECT r(0, 0, 20, 10);
  double tx = 0, ty = 0;
  g.CalculateTextRotation(t, IRECT(0, 0, 20, 10), r, tx, ty);
  EXPECT_NEAR(r.W(), 10.f, 1e-4);
  EXPECT_NEAR(r.H(), 20.f, 1e-4);
  // With near and top alignment the rotated box has to start at the origin again, so the offset is
  // exactly the negative of its top left corner.
  EXPECT_NEAR(tx, -r.L, 1e-4);
  EXPECT_NEAR(ty, -r.T, 1e-4);
}

} // namespace
