// Tests of the graphics context's control list and drawing loop: z-order,
// frame check padding and parents, pixel alignment, consolidation, strict
// drawing, hidden background, clipping through ancestors.
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>

#include "tests/graphics/GfxTestSupport.h"

namespace {

using namespace gfxtest;

// Drives the graphics context offscreen and checks what it records. A test adds controls through
// Fixture, marks or moves them, then calls IsDirty to collect rectangles or Draw to paint given
// ones. Results are read from the frame count, the clip list and the draw counts kept by the test
// classes, or from pixels of the surface. Each test builds its own Fixture, so counts start at
// zero.
struct Fixture
{
  TestDelegate d;
  // Declared after d because it is built with a reference to d; members are created in this order
  // and destroyed in reverse.
  TestGfx g{d, 200, 100};
  // The default index -1 puts the control at the end of the list, on top of the earlier ones. The
  // first control added is thus the background at index 0, unless a later one is inserted before
  // it.
  TestControl* Add(const IRECT& r, int z = -1)
  {
    return static_cast<TestControl*>(g.AddControl(new TestControl(r), "", z));
  }
};

TEST(GfxLoop, EmptyRectangleListBeginsNoFrame)
{
  Fixture f;
  IRECTList rects;
  f.g.Draw(rects);
  EXPECT_EQ(f.g.frames, 0);
  rects.Add(IRECT(0, 0, 10, 10));
  f.g.Draw(rects);
  EXPECT_EQ(f.g.frames, 1);
}

TEST(GfxLoop, FrameRateIsAlwaysSixty)
{
  TestDelegate d;
  // Uses IGfxSkia directly, since TestGfx itself passes 60 and would hide whether the requested 30
  // is ignored.
  IGfxSkia g(d, 10, 10, 30, 1.f);
  EXPECT_EQ(g.FPS(), 60);
}

TEST(GfxLoop, HiddenBackgroundIsDrawnOtherHiddenControlsAreNot)
{
  Fixture f;
  TestControl* bg = f.Add(IRECT(0, 0, 200, 100));
  TestControl* top = f.Add(IRECT(10, 10, 20, 20));
  bg->Hide(true);
  top->Hide(true);
  IRECTList rects;
  // The rectangle covers both controls, so only the hidden flag and the position in the list can
  // decide what is drawn.
  rects.Add(IRECT(0, 0, 200, 100));
  f.g.Draw(rects);
  EXPECT_EQ(bg->draws, 1);
  EXPECT_EQ(top->draws, 0);
}

TEST(GfxLoop, ZIndexPlacesControls)
{
  Fixture f;
  TestControl* a = f.Add(IRECT(0, 0, 1, 1));
  TestControl* b = f.Add(IRECT(0, 0, 1, 1), 0);
  TestControl* c = f.Add(IRECT(0, 0, 1, 1), 99);
  // Index 0 inserts in front and an index past the end appends, which gives b, a, c.
  EXPECT_EQ(f.g.GetControl(0), b);
  EXPECT_EQ(f.g.GetControl(1), a);
  EXPECT_EQ(f.g.GetControl(2), c);
  // An index of -1 means last here as well: the order becomes a, c, b.
  f.g.MoveControlToIndex(b, -1);
  EXPECT_EQ(f.g.GetControl(2), b);
  f.g.MoveControlToIndex(b, 0);
  EXPECT_EQ(f.g.GetControl(0), b);
  TestControl stray(IRECT(0, 0, 1, 1));
  // Moving a control that isn't in the list, or null, must leave the list as it is and must not
  // insert anything.
  f.g.MoveControlToIndex(&stray, 0);
  f.g.MoveControlToIndex(nullptr, 0);
  EXPECT_EQ(f.g.NControls(), 3);
  EXPECT_EQ(f.g.GetControl(3), nullptr);
  EXPECT_EQ(f.g.GetControl(-1), nullptr);
}

TEST(GfxLoop, PendingMovesApplyAtTheFrameCheckAndForgottenControlsAreDropped)
{
  Fixture f;
  TestControl* a = f.Add(IRECT(0, 0, 1, 1));
  TestControl* b = f.Add(IRECT(0, 0, 1, 1));
  f.g.RequestZOrderMove(b, 0);
  f.g.RequestZOrderMove(a, 5);
  // Forgetting the control has to drop its queued move as well, or the next frame check would act
  // on a control that has left the list.
  f.g.ForgetControl(a);
  IRECTList rects;
  // Called for its side effect of carrying out the queued moves; the rectangles don't matter here.
  f.g.IsDirty(rects);
  EXPECT_EQ(f.g.GetControl(0), b);
  EXPECT_EQ(f.g.NControls(), 1);
}

TEST(GfxLoop, FrameCheckPadsDirtyAreasAndClanksIntoTheParent)
{
  Fixture f;
  TestControl* parent = f.Add(IRECT(0, 0, 100, 100));
  TestControl* child = f.Add(IRECT(10, 10, 20, 20));
  TestControl* poking = f.Add(IRECT(95, 40, 110, 50));
  poking->SetParent(parent);
  // New controls start out dirty, so they are cleaned first to make later reports come from one
  // known change.
  f.g.SetAllControlsClean();
  IRECTList none;
  EXPECT_FALSE(f.g.IsDirty(none));
  EXPECT_EQ(none.Size(), 0);

  child->SetDirty(false);
  IRECTList rects;
  EXPECT_TRUE(f.g.IsDirty(rects));
  ASSERT_EQ(rects.Size(), 1);
  // The control's rectangle grows by 0.75 on each side: 10 becomes 9.25 and 20 becomes 20.75.
  EXPECT_EQ(rects.Get(0), IRECT(9.25f, 9.25f, 20.75f, 20.75f));

  f.g.SetAllControlsClean();
  child->SetClean();
  child->AddDirtyArea(IRECT(12, 12, 14, 14));
  child->SetDirty(false);  // the area now also holds the whole rectangle
  // Clears the dirty flag set just above, so the area added next stands without it.
  f.g.SetAllControlsClean();
  child->AddDirtyArea(IRECT(12, 12, 14, 14));
  IRECTList area;
  f.g.IsDirty(area);
  EXPECT_EQ(area.Size(), 0);  // an area without the dirty flag is not a frame

  f.g.SetAllControlsClean();
  poking->SetDirty(false);
  IRECTList clanked;
  f.g.IsDirty(clanked);
  ASSERT_EQ(clanked.Size(), 1);
  // (94.25, 39.25, 110.75, 50.75) moved inside (-0.75, -0.75, 100.75, 100.75).
  EXPECT_FLOAT_EQ(clanked.Get(0).R, 99.75f);
  // The width of 16.5 is kept while the rectangle moves left by 11, so its right edge ends one
  // unit inside the padded parent edge of 100.75.
  EXPECT_FLOAT_EQ(clanked.Get(0).L, 83.25f);
}

TEST(GfxLoop, DirtyAreaAloneIsRepainted)
{
  Fixture f;
  TestControl* c = f.Add(IRECT(0, 0, 100, 100));
  TestControl* other = f.Add(IRECT(150, 0, 160, 10));
  // This control is new and so dirty too; left that way it would add a second rectangle to the
  // list.
  other->SetClean();
  // A new control is dirty with an empty area; an added area is all it reports.
  c->AddDirtyArea(IRECT(10, 10, 20, 20));
  IRECTList rects;
  f.g.IsDirty(rects);
  ASSERT_EQ(rects.Size(), 1);
  EXPECT_EQ(rects.Get(0), IRECT(9.25f, 9.25f, 20.75f, 20.75f));
}

TEST(GfxLoop, PixelAlignmentAtTotalScale)
{
  // Edges are scaled to device pixels, rounded outwards and scaled back, so the result covers the
  // input. At scale 1.5, 0.3 becomes 0.45 and goes down to 0, while 10.2 becomes 15.3, goes up to
  // 16 and returns as about 10.67. At scale 4, 2.2 becomes 8.8, then 9, then 2.25.
  struct Case { IRECT in; float scale; IRECT out; } cases[] = {
      {IRECT(9.25f, 9.25f, 20.75f, 20.75f), 1.f, IRECT(9, 9, 21, 21)},
      {IRECT(9.25f, 9.25f, 20.75f, 20.75f), 2.f, IRECT(9, 9, 21, 21)},
      {IRECT(0.3f, 0.3f, 10.2f, 10.2f), 1.5f, IRECT(0, 0, float(16 * (1.0 / 1.5)), float(16 * (1.0 / 1.5)))},
      {IRECT(1.1f, 1.6f, 2.2f, 2.6f), 4.f, IRECT(1.0f, 1.5f, 2.25f, 2.75f)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.scale);
    const IRECT r = IGfx::PixelAligned(c.in, c.scale);
    EXPECT_FLOAT_EQ(r.L, c.out.L);
    EXPECT_FLOAT_EQ(r.T, c.out.T);
    EXPECT_FLOAT_EQ(r.R, c.out.R);
    EXPECT_FLOAT_EQ(r.B, c.out.B);
  }
}

TEST(GfxLoop, DrawConsolidatesRegionsOrUsesTheUnionWhenStrict)
{
  for (bool strict : {false, true})
  {
    SCOPED_TRACE(strict);
    Fixture f;
    // A single control covering everything gives one recorded clip per painted region, so the clip
    // list shows the regions directly.
    f.Add(IRECT(0, 0, 200, 100));
    f.g.SetStrictDrawing(strict);
    IRECTList rects;
    rects.Add(IRECT(0, 0, 10, 10));
    rects.Add(IRECT(2, 2, 5, 5));  // contained: dropped
    rects.Add(IRECT(100, 50, 110, 60));
    f.g.Draw(rects);
    if (strict)
    {
      ASSERT_EQ(f.g.clips.size(), 1u);
      // The union also covers the gap between the separate rectangles, which is then repainted as
      // well.
      EXPECT_EQ(f.g.clips[0], IRECT(0, 0, 110, 60));
    }
    else
    {
      ASSERT_EQ(f.g.clips.size(), 2u);
      EXPECT_EQ(f.g.clips[0], IRECT(0, 0, 10, 10));
      EXPECT_EQ(f.g.clips[1], IRECT(100, 50, 110, 60));
    }
  }
}

TEST(GfxLoop, ChildIsClippedThroughEveryAncestor)
{
  Fixture f;
  TestControl* outer = f.Add(IRECT(0, 0, 50, 50));
  TestControl* inner = f.Add(IRECT(20, 20, 60, 60));
  TestControl* child = f.Add(IRECT(40, 40, 80, 80));
  TestControl* away = f.Add(IRECT(150, 10, 160, 20));
  inner->SetParent(outer);
  child->SetParent(inner);
  away->SetParent(outer);
  IRECTList rects;
  rects.Add(IRECT(0, 0, 200, 100));
  f.g.Draw(rects);
  EXPECT_EQ(away->draws, 0);  // outside its parent: not drawn
  ASSERT_EQ(child->draws, 1);
  // Clips are recorded in drawing order, outer, inner, child, so index 2 is the child's. Outer
  // ends at 50 and cuts inner to 20..50, which leaves 40..50 of the child. The limit of 51 leaves
  // room for padding.
  const IRECT clip = f.g.clips[2];
  EXPECT_LE(clip.R, 51.f);
  EXPECT_LE(clip.B, 51.f);
  // The shift leaves the alpha byte; zero means nothing was painted at that point.
  EXPECT_EQ(Pixel(f.g, 70, 70) >> 24, 0u);  // nothing beyond the ancestors
  EXPECT_EQ(Pixel(f.g, 45, 45), 0xFFFF0000u);
}

TEST(GfxLoop, ForgetControlClearsEveryReference)
{
  Fixture f;
  f.Add(IRECT(0, 0, 200, 100));
  TestControl* c = f.Add(IRECT(10, 10, 50, 50));
  // The next calls make the context refer to the control by tag, as the hovered control and
  // through a mouse press, so that forgetting it has several references to clear.
  f.g.RegisterControlTag(7, c);
  f.g.EnableMouseOver(true);
  f.g.HandleMouseOver(20, 20, IMouseMod());
  EXPECT_EQ(f.g.GetMouseOver(), c);
  IPointerEvent e;
  e.x = e.y = 20;
  e.ms.L = true;
  f.g.HandleMouseDown({e});
  f.g.ForgetControl(c);
  EXPECT_EQ(f.g.GetMouseOver(), nullptr);
  EXPECT_EQ(f.g.GetMouseOverIdx(), -1);
  EXPECT_EQ(f.g.FindControlByTag(7), nullptr);
  EXPECT_FALSE(f.g.ControlIsCaptured());
  EXPECT_EQ(f.g.NControls(), 1);
  // The drag continues a press whose control is gone; it must pass without using the old pointer.
  f.g.HandleMouseDrag({e});  // nothing left to reach
}

} // namespace
