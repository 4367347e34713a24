// Plane drawing: the redraw chain through the cached layer, frames of
// always-redrawn planes, opacity and mask painters; plane styles; and a
// picture of a small tree of styled planes.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/LayoutManager.h"
#include "planes/Plane.h"
#include "platform/common/StandIn.h"
#include "tests/planes/PlanesTestSupport.h"

namespace {

using namespace planestest;
using VELMOR::Plane;
using VELMOR::PlaneStyle;

// Draws planes into offscreen contexts and checks both the pixels and how often the draw functions
// ran. A test constructs a plane on the hub, adjusts its style or flags, attaches it to a context
// and then runs frames; Frame returns whether anything was repainted. A cached plane paints from a
// stored layer until Redraw has it rebuilt, so a dirty control alone does not run the draw
// functions. Time stands still unless a test advances the clock, which makes the wheel timeouts
// repeatable.
VELMOR::VelmorColor VelmorColorOf(const IColor& c) { return VELMOR::VelmorColor(c); }

class PlaneDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.Images = new VELMOR::ImageManager();
    // Must follow both assignments: it hands the raw manager pointers to the hub's owning handles.
    hub.ShareManagers();
    g = std::make_unique<TestGfx>(delegate, 400, 200);
  }
  void TearDown() override {
    // Planes local to a test are already destroyed by now, ahead of the surface they were attached
    // to.
    g.reset();
    standin::ResetAll();
  }
  // A plane at r that counts the runs of its main draw list.
  void Make(Plane& p, const std::string& name, const IRECT& r, int* draws) {
    p.Construct(&hub, name, -1, &r, nullptr, nullptr, true);
    // The lambda keeps a copy of the pointer, so the caller's counter must exist for as long as
    // the plane can draw.
    p.RemoteDrawFuncs.push_back(
        std::make_shared<VELMOR::PlaneGfxFunc>([draws](auto*, auto*, Plane*, const IRECT&) { ++*draws; }));
  }

  VELMOR::Hub hub;
  TestDelegate delegate;
  std::unique_ptr<TestGfx> g;
};

TEST_F(PlaneDrawTest, RedrawRebuildsTheLayerOnceThenOnlyRepaints) {
  Plane p;
  int draws = 0;
  Make(p, "P", IRECT(10, 10, 110, 60), &draws);
  Plane::Graphics* control = p.Attach(g.get());
  EXPECT_TRUE(Frame(*g));
  EXPECT_EQ(draws, 1);
  // The first frame cleared the dirty state, so nothing is left to paint until something changes.
  EXPECT_FALSE(Frame(*g));  // nothing dirty

  control->SetDirty(false);  // repainted, not redrawn: the layer is reused
  EXPECT_TRUE(Frame(*g));
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(Pixel(*g, 60, 35) >> 24, 0xFFu);  // the cached drawing is on screen

  p.Redraw(g.get());
  EXPECT_TRUE(control->IsDirty());
  EXPECT_TRUE(Frame(*g));  // dirty once, and the draw rebuilds the layer
  // Exactly one more run: the rebuild asked for by Redraw must not happen a second time in the
  // frame that shows it.
  EXPECT_EQ(draws, 2);
  EXPECT_FALSE(Frame(*g));

  p.Redraw();  // without a context the rebuild waits for the next draw
  EXPECT_TRUE(Frame(*g));
  EXPECT_EQ(draws, 3);
  EXPECT_FALSE(Frame(*g));
}

TEST_F(PlaneDrawTest, AlwaysRedrawnPlanesAreDirtyEveryFrame) {
  Plane p;
  int draws = 0;
  Make(p, "Animated", IRECT(0, 0, 50, 50), &draws);
  p.AlwaysRedraw = true;
  p.Attach(g.get());
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Frame(*g));
    // The count rises by one in each frame, so no frame was served from a stored layer.
    EXPECT_EQ(draws, i);
  }
}

TEST_F(PlaneDrawTest, AHiddenAnimatedPlaneWaitsUntilShown) {
  Plane p;
  int draws = 0;
  Make(p, "Overlay", IRECT(0, 0, 400, 200), &draws);
  p.AlwaysRedraw = true;
  p.Hide(true);
  // Covers the same area as the plane, so a hidden plane that still asked for repaints would make
  // this background repaint as well.
  g->AddControl(new FunctionControl(IRECT(0, 0, 400, 200)));  // the editor's background
  p.Attach(g.get());
  // Lets the background paint once; only the frame after it can show whether the hidden plane
  // causes work.
  Frame(*g);
  EXPECT_FALSE(Frame(*g));  // hidden: no repaint of its area every frame
  EXPECT_EQ(draws, 0);
  p.Hide(false);
  EXPECT_TRUE(Frame(*g));
  EXPECT_TRUE(Frame(*g));
  EXPECT_EQ(draws, 2);
}

TEST_F(PlaneDrawTest, InvisiblePlanesStillEndWheelBurstsAndTrackThePointer) {
  Plane p;
  int draws = 0, ends = 0;
  Make(p, "Faded", IRECT(0, 0, 50, 50), &draws);
  p.RemoteMouseWheelEndFuncs.push_back(std::make_shared<VELMOR::PlaneDragFunc>(
      [&](auto*, auto*, auto&, float, float, float, float, auto&) { ++ends; }));
  p.Opacity = 0.f;
  p.Attach(g.get());
  // Opens a wheel burst. Its end function runs from a later draw, once enough time has passed
  // without another wheel event.
  p.MouseWheel(nullptr, p.Rect(), 5, 5, 1.f, IMouseMod());
  standin::Clock::AdvanceMs(500);
  g->pointerX = 33.f;
  g->pointerY = 44.f;
  // Forces a repaint, since the plane would otherwise not be visited and could neither end the
  // burst nor read the pointer.
  p.Control->SetDirty(false);
  Frame(*g);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(ends, 1);
  // The draw copied the pointer position from the context into the plane, although no mouse event
  // was sent.
  EXPECT_EQ(p.X, 33.f);
  EXPECT_EQ(Pixel(*g, 25, 25), 0u);

  Plane off;  // entirely outside the window: not even the wheel end runs
  int offDraws = 0;
  Make(off, "Off", IRECT(500, 0, 600, 50), &offDraws);
  off.MouseWheel(nullptr, off.Rect(), 5, 5, 1.f, IMouseMod());
  standin::Clock::AdvanceMs(600);
  off.Draw(g.get(), nullptr, off.Rect());
  // Draw returns early for a plane outside the window, so the burst stays open even though 600 ms
  // have gone by.
  EXPECT_TRUE(off.WheelActive);
}

TEST_F(PlaneDrawTest, DrawWithoutAControlPaintsDirectlyAndDropsCaching) {
  Plane p;
  int draws = 0;
  Make(p, "Forwarded", IRECT(0, 0, 40, 40), &draws);
  DrawInFrame(*g, [&](IGfx& gg) { p.Draw(&gg, nullptr, p.Rect()); });
  EXPECT_EQ(draws, 1);
  // Without a control Draw paints straight to the context, and the plane no longer counts as
  // cached afterwards.
  EXPECT_FALSE(p.Cached);
  EXPECT_NE(Pixel(*g, 20, 20), 0u);
}

TEST_F(PlaneDrawTest, MaskPaintersCutThePlaneToTheirShape) {
  Plane p;
  int draws = 0;
  Make(p, "Masked", IRECT(0, 0, 100, 100), &draws);
  // Square corners make sure that an empty pixel near the corner comes from the mask and not from
  // the style's rounding.
  p.Style.CornerRadius = 0.f;
  // The circle has radius 30 around (50, 50); the point (5, 5) is about 64 units from that centre
  // and must be cut away.
  p.SetLayerFunction([](IGfx& gg, const IRECT& r) { gg.FillCircle(IColor(255, 0, 0, 0), r.MW(), r.MH(), 30.f); });
  p.Attach(g.get());
  Frame(*g);
  EXPECT_EQ(Pixel(*g, 50, 50) >> 24, 0xFFu);
  EXPECT_EQ(Pixel(*g, 5, 5), 0u);  // outside the circle
}

TEST_F(PlaneDrawTest, StyleGeometry) {
  PlaneStyle style;
  // The default radius is relative, a tenth of the shorter side: 50 * 0.1 = 5.
  EXPECT_FLOAT_EQ(style.RadiusFor(IRECT(0, 0, 200, 50)), 5.f);
  style.CornerRadius = 10.f;
  style.RadiusRelative = false;
  const IRECT content = style.GetContentRect(IRECT(0, 0, 100, 100), false);
  // Each side moves in by 3.18 for a radius of 10, so the right edge ends at 100 - 3.18 = 96.82.
  EXPECT_NEAR(content.L, 3.18f, 0.005f);
  EXPECT_NEAR(content.R, 96.82f, 0.005f);
  EXPECT_FLOAT_EQ(style.GetBorderWidth(*g), 0.5f);  // at least half a unit
  TestGfx design(delegate, 1200, 500);
  style.BorderWidth = 1.f;
  EXPECT_NEAR(style.GetBorderWidth(design), 0.5f, 1e-4f);  // golden 809 x 500: 500 * 0.001
  style.BorderWidth = 4.f;
  // Width 1 gave the same 0.5 as the minimum. Width 4 gives 4 * 500 * 0.001 = 2, which shows that
  // the relative formula is really applied.
  EXPECT_NEAR(style.GetBorderWidth(design), 2.f, 1e-4f);
  style.BorderRelative = false;
  EXPECT_FLOAT_EQ(style.GetBorderWidth(design), 4.f);

  PlaneStyle shaded(0.1f, IColor(255, 200, 100, 20));
  // Shade200 doubles each colour channel and stops at 255, so 200 becomes 255 while 100 and 20
  // become 200 and 40. Shade50 halves them; alpha is unchanged in both.
  EXPECT_EQ(shaded.Shade200.GetColor(), IColor(255, 255, 200, 40));
  EXPECT_EQ(shaded.Shade50.GetColor(), IColor(255, 100, 50, 10));
}

TEST_F(PlaneDrawTest, ScaledStyleFillsTheScaledRectangle) {
  PlaneStyle style(0.f, IColor(255, 255, 0, 0));
  // Scaling keeps the centre, so the 100-unit square shrinks to 25 to 75. The pixels at 26 and 74
  // lie just inside it, 24 and 76 just outside.
  style.Scale = 0.5f;
  DrawInFrame(*g, [&](IGfx& gg) { style.Draw(gg, IRECT(0, 0, 100, 100)); });
  EXPECT_EQ(Pixel(*g, 26, 26), 0xFFFF0000u);
  EXPECT_EQ(Pixel(*g, 74, 74), 0xFFFF0000u);
  EXPECT_EQ(Pixel(*g, 24, 50), 0u);
  EXPECT_EQ(Pixel(*g, 76, 50), 0u);
  style.Visible = false;
  // Removes the red square drawn before; otherwise the invisible style would seem to have painted
  // it.
  g->GetDrawingSurface()->GetCanvas()->Clear(kit::Color(0));
  DrawInFrame(*g, [&](IGfx& gg) { style.Draw(gg, IRECT(0, 0, 100, 100)); });
  EXPECT_EQ(Pixel(*g, 50, 50), 0u);
}

// Recoloured icon: a triangle in the given colour.
const char* ArrowSvg(const IColor* color) {
  // Static so that the returned pointer stays valid after the return. The next call overwrites the
  // text, so a caller must use or copy it before then.
  static std::string text;
  char fill[16];
  // Writes two hex digits per channel, so (120, 230, 120) becomes #78e678.
  std::snprintf(fill, sizeof(fill), "#%02x%02x%02x", color->R, color->G, color->B);
  text = std::string("<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'><path d='M12 2 L22 22 L2 22 Z' fill='") +
         fill + "'/></svg>";
  return text.c_str();
}

TEST_F(PlaneDrawTest, PictureOfATreeOfStyledPlanes) {
  TestGfx editor(delegate, 600, 300);
  // Declared before the planes and so destroyed after them, because the panel's fill colour links
  // to this object.
  VELMOR::VelmorColor theme(IColor(255, 40, 44, 56));
  theme.Registered = true;

  Plane panel, gradient, bordered, picture, label, icon, shadowed;
  // Constructed first because the other planes take its layout as their parent. It gets no
  // rectangle here; the next line sets one.
  panel.Construct(&hub, "Panel", -1, nullptr, nullptr, hub.Layout->Root.get(), false);
  panel.Layout->SetRect(IRECT(0, 0, 600, 300), false);
  panel.Style.CornerRadius = 0.f;
  panel.Style.FillColor.SetLink(&theme);

  const IRECT gr(20, 20, 200, 140);
  gradient.Construct(&hub, "Gradient", -1, &gr, nullptr, panel.Layout.get());
  gradient.Style.FillColor = GetGradient(
      {IColorStop(IColor(255, 255, 144, 0), 0.f), IColorStop(IColor(255, 120, 20, 160), 1.f)}, 45.f, gr);

  const IRECT br(220, 20, 400, 140);
  bordered.Construct(&hub, "Bordered", -1, &br, nullptr, panel.Layout.get());
  bordered.Style.FillColor = VelmorColorOf(IColor(255, 30, 90, 140));
  bordered.Style.BorderOn = true;
  bordered.Style.BorderRelative = false;
  bordered.Style.BorderWidth = 4.f;
  bordered.Style.Text = "Thumpkin";
  bordered.Style.TextColor = VelmorColorOf(IColor(255, 250, 250, 250));

  const IRECT pr(420, 20, 580, 140);
  picture.Construct(&hub, "Picture", -1, &pr, nullptr, panel.Layout.get());
  picture.Style.Image = hub.Images->GetImage("../../../../VelmorClasses/img/velmor_logo_240.png", true);
  picture.Style.FillColor = VelmorColorOf(IColor(255, 20, 20, 24));

  const IRECT lr(20, 160, 300, 280);
  label.Construct(&hub, "Label", -1, &lr, nullptr, panel.Layout.get());
  label.Style.Text = "Kick<br>drum";
  label.Style.TextSeparator = "<br>";
  label.Style.TextStyle.SetFont("Comfortaa");
  label.Style.FillColor = VelmorColorOf(IColor(255, 70, 70, 80));

  const IRECT ir(320, 160, 420, 280);
  icon.Construct(&hub, "Icon", -1, &ir, nullptr, panel.Layout.get());
  // A function instead of fixed text: it receives the current SvgColor and returns an icon in that
  // colour.
  icon.Style.SvgSource = ArrowSvg;
  icon.Style.SvgColor = VelmorColorOf(IColor(255, 120, 230, 120));

  const IRECT sr(440, 160, 580, 280);
  shadowed.Construct(&hub, "Shadowed", -1, &sr, nullptr, panel.Layout.get());
  // Turns off the style's own painting, so the function below supplies the whole picture.
  shadowed.DrawStyle = false;
  shadowed.RemoteDrawFuncs.push_back(std::make_shared<VELMOR::PlaneGfxFunc>([](IGfx* gg, auto*, Plane*, const IRECT& r) {
    gg->BeginLayer(nullptr, r);
    // Leaves 25 units free at the right and bottom but only 10 at the left and top, which gives
    // the shadow room inside the layer.
    gg->FillRoundRect(IColor(255, 230, 230, 240), IRECT(r.L + 10, r.T + 10, r.R - 25, r.B - 25), 12.f);
    ILayerPtr layer = gg->EndLayer();
    IDropShadow shadow;
    shadow.mBlurSize = 6.f;
    // The shadow is made from the finished layer, so it comes after EndLayer and before
    // PaintLayer.
    gg->ApplyLayerShadow(layer, shadow);
    gg->PaintLayer(layer);
  }));

  // The panel is attached first, so it is painted below the planes that lie on it.
  for (Plane* p : {&panel, &gradient, &bordered, &picture, &label, &icon, &shadowed}) p->Attach(&editor);
  Frame(editor);
  theme.SetPattern(IPattern(IColor(255, 24, 26, 32)));  // a theme change shows after a redraw
  panel.Redraw(&editor);
  Frame(editor);
  KeepPng(editor, "styled-planes.png");

  // The point lies left of the child planes, which start at x = 20. The value is the new theme
  // colour: 24, 26, 32 in hex are 18, 1A, 20.
  EXPECT_EQ(Pixel(editor, 5, 150), 0xFF181A20u);              // the panel's new theme colour
  EXPECT_NE(Pixel(editor, 30, 30), Pixel(editor, 190, 130));  // the gradient varies
  int logoInk = 0;  // the logo's ring and wave over its dark panel
  // 0xFF141418 is the picture plane's own fill (20, 20, 24), so only pixels that the logo changed
  // are counted.
  for (int x = 430; x < 570; ++x) logoInk += Pixel(editor, x, 80) != 0xFF141418u;
  EXPECT_GT(logoInk, 10);
  // The mask keeps alpha and green only; green 230 is 0xE6. The point is on the icon's centre
  // line, low in the triangle where it is wide.
  EXPECT_EQ(Pixel(editor, 370, 250) & 0xFF00FF00u, 0xFF00E600u);  // inside the green icon
}

}  // namespace
