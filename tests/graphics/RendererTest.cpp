// Tests of the kit renderer: arcs, dashes, patterns and blends, bitmaps at
// scale, clipping under a transform, small queries, and small rendered scenes
// checked by sampled pixels (each kept as a PNG under the test output folder).
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>

#include "graphics/IContainerBase.h"
#include "tests/graphics/GfxTestSupport.h"

namespace {

using namespace gfxtest;

// Draws into small offscreen renderers and compares sampled pixels, path geometry or paint
// settings with expected values. Scene gives a test a renderer with a reset transform and a clip
// over the whole surface; its delegate is declared before the renderer because the renderer is
// built from it and has to be destroyed first. Drawing calls take logical units, while Pixel reads
// device pixels as 0xAARRGGBB, so at scale 2 a sample position is twice the drawn one. Scenes with
// controls go through the delegate or AddControl, collect dirty rectangles and then draw those.
struct Scene
{
  TestDelegate d;
  TestGfx g;
  explicit Scene(int w = 100, int h = 100, float scale = 1.f) : g(d, w, h, scale)
  {
    g.ResetTransform();
    g.SetClipRegion(IRECT(0, 0, float(w), float(h)));
  }
};

// The shift picks the byte of a 0xAARRGGBB value: 24 alpha, 16 red, 8 green, 0 blue. For example
// 0xFFFF8000 with shift 8 gives 128.
int Channel(uint32_t v, int shift) { return int((v >> shift) & 255u); }

// Angles are in degrees with 0 at 12 o'clock, growing clockwise, and y grows downward.
TEST(Renderer, PathArcSweeps)
{
  Scene s;
  IGfxSkia& g = s.g;
  g.PathClear();
  g.PathMoveTo(50, 50);
  // A full turn does not join the open point at (50, 50), so the lone move and the circle count as
  // two contours.
  g.PathArc(0, 0, 10, 0, 360);
  EXPECT_EQ(g.GetMainPath().CountContours(), 2);  // the circle is a contour of its own
  EXPECT_EQ(g.GetMainPath().Verbs().back(), kit::PathVerb::Close);

  g.PathClear();
  // Going clockwise from 90 to 0 passes 6 o'clock (y = 10) and 9 o'clock (x = -10), so the bounds
  // must reach both.
  g.PathArc(0, 0, 10, 90, 0, 0);  // clockwise: 270 degrees from 3 o'clock to 12 o'clock
  kit::Rect cw = g.GetMainPath().Bounds();
  EXPECT_NEAR(cw.left, -10.f, 0.6f);
  EXPECT_NEAR(cw.bottom, 10.f, 0.6f);
  g.PathClear();
  // The same end angles the other way round stay in the upper right quarter, so neither the left
  // nor the bottom edge gets past 0.
  g.PathArc(0, 0, 10, 90, 0, 1);  // counter-clockwise: -90 degrees
  kit::Rect ccw = g.GetMainPath().Bounds();
  EXPECT_NEAR(ccw.left, 0.f, 1e-3);
  EXPECT_NEAR(ccw.bottom, 0.f, 1e-3);
  kit::Point last;
  ASSERT_TRUE(g.GetMainPath().GetLastPoint(&last));
  EXPECT_NEAR(last.x, 0.f, 1e-3);
  EXPECT_NEAR(last.y, -10.f, 1e-3);

  g.PathClear();
  g.PathMoveTo(-20, 0);
  g.PathArc(0, 0, 10, 0, 90, 0);
  EXPECT_EQ(g.GetMainPath().CountContours(), 1);  // joined to the open contour
}

// Dash lengths alternate between on and off, so an odd list is doubled to make them pair up: 4 2 1
// becomes 4 on, 2 off, 1 on, 4 off, 2 on, 1 off. Even and empty lists stay as they are.
TEST(Renderer, OddDashCountsAreRepeatedOnce)
{
  struct Case { std::vector<float> in; std::vector<float> out; } cases[] = {
      {{4, 2, 1}, {4, 2, 1, 4, 2, 1}}, {{4, 2}, {4, 2}}, {{3}, {3, 3}}, {{}, {}}};
  for (const Case& c : cases)
  {
    IStrokeStyle s;
    // For the empty case data() may be null, so Set can receive a null pointer together with a
    // count of 0.
    s.mDash.Set(c.in.data(), int(c.in.size()));
    EXPECT_EQ(IGfxSkia::DashIntervals(s), c.out);
  }
}

// With one stop there is nothing to interpolate, so the paint carries no shader and opposite
// corners get the same colour.
TEST(Renderer, OneStopGradientDrawsSolid)
{
  Scene s;
  IPattern p(kPatternLinear);
  p.AddStop(IColor(255, 0, 0, 255), 0.f);
  kit::Paint paint = IGfxSkia::MakePaint(p, nullptr);
  EXPECT_FALSE(paint.shader);
  s.g.PathClear();
  s.g.AddRectToPath(IRECT(0, 0, 100, 100));
  s.g.PathFill(p);
  EXPECT_EQ(Pixel(s.g, 10, 10), 0xFF0000FFu);
  EXPECT_EQ(Pixel(s.g, 90, 90), 0xFF0000FFu);
}

TEST(Renderer, APatternWithoutStopsPaintsItsFirstSlot)
{
  Scene s;
  s.g.FillRect(IColor(255, 255, 255, 255), IRECT(0, 0, 100, 100));
  IPattern clear(kPatternLinear);  // an unset colour: transparent in its first slot
  // Writes the slot directly and does not call AddStop, so the pattern has a colour in its first
  // slot but no added stop.
  clear.mStops[0] = IColorStop(IColor(0, 0, 0, 0), 0.f);
  s.g.PathClear();
  s.g.AddRectToPath(IRECT(0, 0, 50, 100));
  s.g.PathFill(clear);
  EXPECT_EQ(Pixel(s.g, 10, 10), 0xFFFFFFFFu);
  IPattern green(kPatternLinear);
  // The transparent half would also pass if nothing were drawn at all; opaque green here proves
  // that the slot's colour is really used.
  green.mStops[0] = IColorStop(IColor(255, 0, 255, 0), 0.f);
  s.g.PathClear();
  s.g.AddRectToPath(IRECT(50, 0, 100, 100));
  s.g.PathFill(green);
  EXPECT_EQ(Pixel(s.g, 90, 10), 0xFF00FF00u);
}

TEST(Renderer, BlendCodesMapToKitModes)
{
  // Source and destination are both opaque, which makes the results exact: code 8 adds green to
  // red and gives yellow, code 4 leaves the red, and codes 9, 12 and 6 clear colour and alpha
  // alike.
  struct Case { int method; uint32_t inside; } cases[] = {
      {0, 0xFF00FF00u}, {8, 0xFFFFFF00u}, {9, 0x00000000u}, {12, 0x00000000u}, {6, 0x00000000u}, {4, 0xFFFF0000u}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.method);
    Scene s;
    s.g.FillRect(IColor(255, 255, 0, 0), IRECT(0, 0, 100, 100));
    const IBlend blend(c.method, 1.f);
    s.g.FillRect(IColor(255, 0, 255, 0), IRECT(20, 20, 40, 40), &blend);
    EXPECT_EQ(Pixel(s.g, 30, 30), c.inside);
    // Even a mode that clears the destination may only touch the filled rectangle, so the red
    // outside it has to survive.
    EXPECT_EQ(Pixel(s.g, 60, 60), 0xFFFF0000u);
  }
}

// The surface starts transparent, so the stored alpha is the weighted one: 255 * 0.5 = 127.5,
// which may round either way, hence the tolerance of 1.
TEST(Renderer, BlendWeightScalesAlpha)
{
  Scene s;
  const IBlend half(0, 0.5f);
  s.g.FillRect(IColor(255, 255, 255, 255), IRECT(0, 0, 10, 10), &half);
  EXPECT_NEAR(int(Pixel(s.g, 5, 5) >> 24), 127, 1);
}

// Encodes a square of four solid quadrants: red and green on top, blue and yellow below. Use an
// even size so that the quadrant borders fall on whole pixels.
std::vector<uint8_t> QuadrantPng(int size)
{
  auto src = kit::Surface::MakeRaster(size, size);
  kit::Paint p;
  const kit::Color colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  for (int q = 0; q < 4; ++q)
  {
    p.color = colors[q];
    // Without antialiasing the borders stay hard, so tests can sample right beside them.
    p.antiAlias = false;
    const float h = float(size) / 2.f;
    // The integer division is intended: q = 2 gives column 0 and row 1, the lower left quadrant.
    src->GetCanvas()->DrawRect(kit::Rect::MakeXYWH((q % 2) * h, (q / 2) * h, h, h), p);
  }
  return src->MakeImageSnapshot()->EncodePNG();
}

// A 20 pixel image at scale 2 is 10 logical units wide, and on a scale 2 surface each image pixel
// lands on one device pixel with no resampling.
TEST(Renderer, ScaleTwoBitmapShowsItsPixelsOneToOneAtTotalScaleTwo)
{
  Scene s(50, 50, 2.f);
  std::vector<uint8_t> png = QuadrantPng(20);
  std::unique_ptr<APIBitmap> api(s.g.DecodeBitmap(png.data(), int(png.size()), 2));
  // The decoded width is in image pixels (20), not in logical units (10).
  ASSERT_EQ(api->GetWidth(), 20);
  EXPECT_FLOAT_EQ(api->GetScale(), 2.f);
  s.g.ResetTransform();
  s.g.SetClipRegion(IRECT(0, 0, 50, 50));
  // The destination 10 to 20 becomes device pixels 20 to 40, with the quadrant border at 30. So
  // pixel 29 is the last red one and pixel 30 the first green one.
  s.g.DrawBitmap(IBitmap(api.get(), 10, 10, 1, false, "q"), IRECT(10, 10, 20, 20), 0, 0);
  KeepPng(s.g, "bitmap-scale2.png");
  EXPECT_EQ(Pixel(s.g, 20, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s.g, 29, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s.g, 30, 20), 0xFF00FF00u);
  EXPECT_EQ(Pixel(s.g, 39, 39), 0xFFFFFF00u);
  EXPECT_EQ(Pixel(s.g, 41, 41), 0u);
  EXPECT_EQ(Pixel(s.g, 19, 19), 0u);
}

// A failed decode gives a bitmap object of size 0 by 0 and not a null pointer, so callers have to
// check the size to notice the failure.
TEST(Renderer, UndecodableBitmapIsEmpty)
{
  Scene s;
  const char junk[] = "not an image";
  std::unique_ptr<APIBitmap> api(s.g.DecodeBitmap(junk, int(sizeof junk), 1));
  ASSERT_TRUE(api);
  EXPECT_EQ(api->GetWidth(), 0);
  EXPECT_EQ(api->GetHeight(), 0);
  // This overload takes a path; a file that does not exist ends in the same empty bitmap as
  // undecodable bytes.
  std::unique_ptr<APIBitmap> missing(s.g.DecodeBitmap("/nonexistent.png", 1, 0, "png"));
  EXPECT_EQ(missing->GetWidth(), 0);
  s.g.DrawBitmap(IBitmap(api.get(), 0, 0, 1, false, nullptr), IRECT(0, 0, 10, 10), 0, 0);  // draws nothing
}

TEST(Renderer, ClipRegionIgnoresTheCurrentRotation)
{
  Scene s;
  s.g.SaveTransform();
  s.g.RotateTransform(45.f);
  s.g.SetClipRegion(IRECT(10, 10, 30, 30));
  // The fill itself must not be rotated, so that the clip alone decides which pixels turn white.
  s.g.ResetTransform();
  s.g.FillRect(IColor(255, 255, 255, 255), IRECT(0, 0, 100, 100));
  // Had the clip turned with the transform, (11, 11) would map back to about (15.6, 0), outside
  // the 10 to 30 square, and would stay empty.
  EXPECT_EQ(Pixel(s.g, 11, 11), 0xFFFFFFFFu);  // corner of the axis-aligned clip
  EXPECT_EQ(Pixel(s.g, 28, 11), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(s.g, 35, 20), 0u);
  EXPECT_EQ(Pixel(s.g, 5, 20), 0u);
}

TEST(Renderer, SmallQueries)
{
  // Matching ignores case and accepts a bare extension as well as a whole file name; empty and
  // null texts are refused.
  struct Case { const char* ext; bool ok; } cases[] = {
      {"PNG", true}, {"image.JPEG", true}, {"jpg", true}, {"gif", false}, {"", false}, {nullptr, false}};
  Scene s;
  for (const Case& c : cases) EXPECT_EQ(s.g.IsBitmapExtensionSupported(c.ext), c.ok) << (c.ext ? c.ext : "null");
  EXPECT_STREQ(s.g.GetRendererName(), "SKIA | Vulkan");
  EXPECT_EQ(s.g.AlphaByteIndex(), 3);
  EXPECT_FALSE(s.g.BitmapsAreFlipped());
  s.g.FillRect(IColor(255, 10, 20, 30), IRECT(0, 0, 5, 5));
  EXPECT_EQ(s.g.GetPixelColor(2, 2), IColor(255, 10, 20, 30));
  // A position off the surface reads as transparent black.
  EXPECT_EQ(s.g.GetPixelColor(-1, 2), IColor(0, 0, 0, 0));
}

// ---- scenes ----

TEST(RendererScenes, GradientPanel)
{
  Scene s(120, 40);
  // The ramp runs over the full width, so grey is about 255 * x / 120: roughly 4 at x = 2, 128 at
  // x = 60 and 249 at x = 117.
  IPattern p = IPattern::MakeLinear(0, 0, 120, 0, {IColorStop(IColor(255, 0, 0, 0), 0.f),
                                                   IColorStop(IColor(255, 255, 255, 255), 1.f)});
  s.g.AddControl(new IPanelControl(IRECT(0, 0, 120, 40), p));
  IRECTList rects;
  // IsDirty fills the list that Draw paints from, so it has to come first; with an empty list the
  // panel would not appear.
  s.g.IsDirty(rects);
  s.g.Draw(rects);
  KeepPng(s.g, "scene-gradient.png");
  const uint32_t left = Pixel(s.g, 2, 20), mid = Pixel(s.g, 60, 20), right = Pixel(s.g, 117, 20);
  EXPECT_LT(Channel(left, 16), 20);
  EXPECT_NEAR(Channel(mid, 16), 128, 12);
  EXPECT_GT(Channel(right, 16), 235);
  EXPECT_EQ(Channel(mid, 16), Channel(mid, 0));  // grey
}

TEST(RendererScenes, StrokedArc)
{
  Scene s(100, 100);
  // With radius 30 and thickness 6 the stroke covers radii 27 to 33, so samples 30 from the centre
  // lie well inside it.
  s.g.DrawArc(IColor(255, 255, 128, 0), 50, 50, 30, 0, 180, nullptr, 6.f);
  KeepPng(s.g, "scene-arc.png");
  EXPECT_EQ(Pixel(s.g, 80, 50), 0xFFFF8000u);  // 3 o'clock
  // The arc ends at x = 50, and pixel 50 covers 50 to 51, the swept side of that end.
  EXPECT_EQ(Pixel(s.g, 50, 80), 0xFFFF8000u);  // 6 o'clock
  EXPECT_EQ(Pixel(s.g, 20, 50) >> 24, 0u);     // 9 o'clock: not swept
  EXPECT_EQ(Pixel(s.g, 50, 50) >> 24, 0u);     // centre
}

TEST(RendererScenes, LayerWithShadow)
{
  Scene s(100, 100);
  s.g.FillRect(IColor(255, 255, 255, 255), IRECT(0, 0, 100, 100));
  // Drawing up to EndLayer goes into the layer, so the shadow can be made from the blue square
  // alone and not from the white background.
  s.g.BeginLayer(nullptr, IRECT(10, 10, 80, 80));
  s.g.FillRect(IColor(255, 0, 0, 255), IRECT(20, 20, 50, 50));
  ILayerPtr layer = s.g.EndLayer();
  IDropShadow shadow;
  shadow.mPattern = IPattern(IColor(255, 0, 0, 0));
  shadow.mBlurSize = 3.f;
  shadow.mXOffset = shadow.mYOffset = 10.f;
  shadow.mOpacity = 1.f;
  shadow.mDrawForeground = true;
  s.g.ApplyLayerShadow(layer, shadow);
  s.g.SetClipRegion(IRECT(0, 0, 100, 100));
  s.g.PaintLayer(layer);
  KeepPng(s.g, "scene-layer-shadow.png");
  EXPECT_EQ(Pixel(s.g, 35, 35), 0xFF0000FFu);  // content on top
  // The square at 20 to 50 moved by 10 gives a shadow at 30 to 60, so (55, 55) is inside the
  // shadow but clear of the square.
  const uint32_t sh = Pixel(s.g, 55, 55);      // shadow only
  EXPECT_LT(Channel(sh, 16), 40);
  EXPECT_EQ(Pixel(s.g, 5, 5), 0xFFFFFFFFu);
  const uint32_t soft = Pixel(s.g, 60, 45);  // the shadow's blurred edge
  EXPECT_GT(Channel(soft, 16), 60);
  EXPECT_LT(Channel(soft, 16), 240);
}

TEST(RendererScenes, ClippedBitmap)
{
  Scene s(60, 60);
  std::vector<uint8_t> png = QuadrantPng(40);
  std::unique_ptr<APIBitmap> api(s.g.DecodeBitmap(png.data(), int(png.size()), 1));
  // The clip matches the red quadrant exactly: the image covers 10 to 50 and its quadrants are 20
  // wide. If the clip were ignored, (35, 15) would be green and (15, 35) blue.
  s.g.SetClipRegion(IRECT(10, 10, 30, 30));
  s.g.DrawBitmap(IBitmap(api.get(), 40, 40, 1, false, nullptr), IRECT(10, 10, 50, 50), 0, 0);
  KeepPng(s.g, "scene-clipped-bitmap.png");
  EXPECT_EQ(Pixel(s.g, 15, 15), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s.g, 29, 29), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s.g, 35, 15), 0u);
  EXPECT_EQ(Pixel(s.g, 15, 35), 0u);
}

TEST(RendererScenes, BoxShadowIsSoft)
{
  Scene s(100, 100);
  s.g.DrawBoxShadow(IRECT(20, 20, 60, 60), IRECT(), 5.f, 4.f, 8.f);
  KeepPng(s.g, "scene-box-shadow.png");
  EXPECT_NEAR(int(Pixel(s.g, 45, 45) >> 24), 128, 3);
  // An alpha between nothing and the half opacity of the middle shows a gradual edge; a hard one
  // would give one of the two extremes.
  EXPECT_GT(Pixel(s.g, 25, 45) >> 24, 20u);
  EXPECT_LT(Pixel(s.g, 25, 45) >> 24, 128u);
  EXPECT_EQ(Pixel(s.g, 95, 5) >> 24, 0u);
}

TEST(RendererScenes, SweepAndRadialPatterns)
{
  Scene s(100, 100);
  IPattern radial = IPattern::MakeRadial(50, 50, 40, {IColorStop(IColor(255, 255, 255, 255), 0.f),
                                                      IColorStop(IColor(255, 0, 0, 0), 1.f)});
  s.g.PathClear();
  s.g.AddRectToPath(IRECT(0, 0, 100, 100));
  s.g.PathFill(radial);
  KeepPng(s.g, "scene-radial.png");
  EXPECT_GT(Channel(Pixel(s.g, 50, 50), 0), 240);
  // This point is 45 from the centre, beyond the radius of 40, and keeps the colour of the last
  // stop.
  EXPECT_LT(Channel(Pixel(s.g, 95, 50), 0), 15);
  IPattern sweep(kPatternSweep);
  sweep.AddStop(IColor(255, 255, 0, 0), 0.f);
  sweep.AddStop(IColor(255, 0, 0, 255), 1.f);
  // The sweep is checked through its paint settings only; nothing is drawn with it.
  kit::Paint paint = IGfxSkia::MakePaint(sweep, nullptr);
  ASSERT_TRUE(paint.shader);
  EXPECT_EQ(paint.shader->GetKind(), kit::Shader::Kind::Sweep);
  EXPECT_EQ(paint.shader->GetTileMode(), kit::TileMode::Decal);
  EXPECT_FLOAT_EQ(paint.shader->EndDeg(), 360.f);
}

} // namespace

namespace {

using namespace gfxtest;

class Knob : public IControl
{
public:
  explicit Knob(const IRECT& r, int param) : IControl(r, param) {}
  void Draw(IGfx& g) override
  {
    g.FillRoundRect(IColor(255, 40, 40, 50), mRECT, 6.f);
    // The value, 0 to 1, maps to a clockwise sweep of up to 270 degrees from -135: 0.5 ends at 0
    // (12 o'clock) and 1 at 135. For a 60 unit knob the radius is 21, so knob 0, centred at (40,
    // 40), has the top of its arc at y = 19.
    g.DrawArc(IColor(255, 255, 170, 60), mRECT.MW(), mRECT.MH(), mRECT.W() * 0.35f, -135.f,
              -135.f + 270.f * float(GetValue()), nullptr, 4.f);
  }
};

// Runs a whole editor without a screen: the factory makes the renderer, the layout function adds
// the controls, a parameter change reaches a knob and the dirty areas are drawn, at both scales.
TEST(RendererScenes, OffscreenEditorRendersToPng)
{
  for (float scale : {1.f, 2.f})
  {
    SCOPED_TRACE(scale);
    TestDelegate d;
    d.SetGraphicsFactory([&d, scale] { return new TestGfx(d, 300, 120, scale); });
    d.SetLayoutFunction([](IGfx* g) {
      g->AddControl(new IPanelControl(IRECT(0, 0, 300, 120), IPattern(IColor(255, 20, 24, 30))));
      // Knobs are 60 wide and 70 apart, so knob 2 spans 150 to 210 with its centre at x = 180. The
      // index is also its parameter number.
      for (int i = 0; i < 4; ++i) g->AddControl(new Knob(IRECT(10.f + i * 70.f, 10, 70.f + i * 70.f, 70), i));
    });
    d.OpenWindow(nullptr);
    IGfx* g = d.GetUI();
    d.LayoutUI(g);
    // The knob tied to parameter 2 must exist by now to take the value; the others stay at zero.
    d.SendParameterValueFromDelegate(2, 1.0, true);
    IRECTList rects;
    ASSERT_TRUE(g->IsDirty(rects));
    // Cleaning has to follow IsDirty, or the list would be empty. The last check then shows that
    // drawing does not make the controls dirty again.
    g->SetAllControlsClean();
    g->Draw(rects);
    // The cast holds because the factory above creates a TestGfx.
    auto* skia = static_cast<TestGfx*>(g);
    KeepPng(*skia, scale == 1.f ? "editor-scale1.png" : "editor-scale2.png");
    // Sample positions below are logical and are multiplied by this to get device pixels.
    const int s = int(scale);
    EXPECT_EQ(Pixel(*skia, 5 * s, 100 * s), 0xFF14181Eu);        // background panel
    EXPECT_EQ(Pixel(*skia, 40 * s, 12 * s), 0xFF282832u);        // knob body
    EXPECT_EQ(Pixel(*skia, 180 * s, 19 * s), 0xFFFFAA3Cu);       // full arc of knob 2 at 12 o'clock
    EXPECT_EQ(Pixel(*skia, 40 * s, 19 * s), 0xFF282832u);        // knob 0 at zero: no arc at the top
    IRECTList none;
    EXPECT_FALSE(g->IsDirty(none));
    d.CloseWindow();
  }
}

} // namespace
