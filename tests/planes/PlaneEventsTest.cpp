// Plane events: Pre and main lists with stop flags, hover entry, wheel
// bursts, click radius, release modifiers, keys, drops, disabled planes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "planes/Plane.h"
#include "platform/common/StandIn.h"
#include "tests/planes/PlanesTestSupport.h"

namespace {

using namespace planestest;
using VELMOR::Plane;

// Feeds synthetic mouse, wheel, key and drop events to a plane and checks which callbacks run, in
// what order, and which flags they leave behind. Tests fill the plane's function lists, many
// through Record, then call a handler directly or through the attached control and compare the
// names gathered in calls. The plane needs the hub's layout before it is constructed, and a
// control exists only after Attach. Time stands still unless a test advances it, so burst timing
// gives the same result on every run.
class PlaneEventsTest : public ::testing::Test {
 protected:
  // The clock turns manual before anything is built, so no object made here starts from real time.
  // The plane comes last because it is constructed through the hub, whose layout must be set by
  // then.
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.ShareManagers();
    g = std::make_unique<TestGfx>(delegate, 400, 200);
    const IRECT r(10, 10, 110, 60);
    plane.Construct(&hub, "P", -1, &r, nullptr, nullptr, true);
  }
  void TearDown() override {
    // Members are destroyed in reverse order of declaration, so without this reset the plane would
    // go before the context that still holds its control.
    g.reset();
    standin::ResetAll();
  }
  // Records each call of a list as "name".
  template <class F>
  void Record(VELMOR::PlaneFuncList<F>& list, std::string name) {
    // The variadic lambda accepts the arguments of whatever function type the list holds, so one
    // helper serves mouse, wheel, drag and key lists. It captures the fixture, so the entries must
    // not be called after the fixture is gone.
    list.push_back(std::make_shared<F>([this, name](auto&&...) { calls.push_back(name); }));
  }
  void AdvanceMs(uint64_t ms) { standin::Clock::AdvanceMs(ms); }

  // Declared first and so destroyed last, after the planes that were constructed with its address.
  VELMOR::Hub hub;
  TestDelegate delegate;
  std::unique_ptr<TestGfx> g;
  Plane plane;
  std::vector<std::string> calls;
  IMouseMod none;
};

TEST_F(PlaneEventsTest, PreRunsBeforeMainAndCanSuppressItOnce) {
  Record(plane.RemotePreMouseDownFuncs, "pre");
  // Assigns the flag on each press instead of only raising it: the press at 20 gives false and
  // both main callbacks run, while the one at 60 exceeds 50 and holds them back.
  plane.RemotePreMouseDownFuncs.push_back(std::make_shared<VELMOR::PlaneMouseFunc>(
      [](auto*, Plane* p, auto&, float, float, auto&) { p->StopRemoteMouseDownFuncs = p->X > 50.f; }));
  Record(plane.RemoteMouseDownFuncs, "main1");
  Record(plane.RemoteMouseDownFuncs, "main2");
  plane.MouseDown(nullptr, plane.Rect(), 20, 20, none);
  EXPECT_EQ(calls, (std::vector<std::string>{"pre", "main1", "main2"}));
  calls.clear();
  plane.MouseDown(nullptr, plane.Rect(), 60, 20, none);  // suppressed by the Pre callback
  EXPECT_EQ(calls, (std::vector<std::string>{"pre"}));
  EXPECT_FALSE(plane.StopRemoteMouseDownFuncs);  // cleared when it suppressed
}

TEST_F(PlaneEventsTest, AStopFlagEndsItsOwnListAndALateOneTheNextRun) {
  Record(plane.RemoteMouseUpFuncs, "a");
  // The setter is the last entry, so no later entry is left to notice the flag and clear it. It
  // therefore carries over and costs the next release its whole run.
  plane.RemoteMouseUpFuncs.push_back(std::make_shared<VELMOR::PlaneMouseFunc>(
      [](auto*, Plane* p, auto&, float, float, auto&) { p->StopRemoteMouseUpFuncs = true; }));
  plane.MouseUp(nullptr, plane.Rect(), 1, 1, none);
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(plane.StopRemoteMouseUpFuncs);  // set by the last callback: stays set
  calls.clear();
  plane.MouseUp(nullptr, plane.Rect(), 1, 1, none);  // ends before its first callback
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(plane.StopRemoteMouseUpFuncs);

  // A callback that stops its list mid-way ends the run at the next entry.
  Plane other;
  other.Construct(&hub, "Q");
  Record(other.RemoteOnKeyDownFuncs, "first");
  other.RemoteOnKeyDownFuncs.push_back(std::make_shared<VELMOR::PlaneKeyFunc>(
      [](auto*, auto*, Plane* p, float, float, auto&) { p->StopRemoteOnKeyDownFuncs = true; }));
  // Sits behind the setter, so it is reached only if the flag is not checked between entries.
  // Stopping here also consumes the flag, unlike in the case above.
  Record(other.RemoteOnKeyDownFuncs, "never");
  other.OnKeyDown(nullptr, nullptr, 0, 0, IKeyPress("a", 65));
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  EXPECT_FALSE(other.StopRemoteOnKeyDownFuncs);
}

TEST_F(PlaneEventsTest, MouseOverOnceRunsOncePerEntry) {
  Record(plane.RemoteMouseOverOnceFuncs, "enter");
  Record(plane.RemoteMouseOverFuncs, "over");
  int tips = 0;
  // The text is checked inside the callback, so each of the three moves has to bring it, not just
  // the first.
  hub.ToolTipCallback = [&](IRECT, std::string text) {
    EXPECT_EQ(text, "tip");
    ++tips;
  };
  plane.SetToolTip("tip");
  // No out event comes between these moves, so only the one at 20 counts as an entry.
  for (float x : {20.f, 21.f, 22.f}) plane.MouseOver(nullptr, plane.Rect(), x, 20, none);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter", "over", "over", "over"}));
  EXPECT_EQ(tips, 3);  // every move, not only the entry
  EXPECT_EQ(hub.HoveredPlane, &plane);
  calls.clear();
  // Clearing Hovered is what makes the next move an entry again. The hub's pointer cannot serve
  // for that, since it still names this plane.
  plane.OnMouseOut(nullptr, nullptr, plane.Rect());
  EXPECT_FALSE(plane.Hovered);
  EXPECT_EQ(hub.HoveredPlane, &plane);  // kept after the pointer left
  plane.MouseOver(nullptr, plane.Rect(), 30, 20, none);
  EXPECT_EQ(calls, (std::vector<std::string>{"enter", "over"}));
}

TEST_F(PlaneEventsTest, OneWheelStartAndEndPerBurst) {
  Record(plane.RemoteMouseWheelStartFuncs, "start");
  Record(plane.RemoteMouseWheelFuncs, "wheel");
  Record(plane.RemoteMouseWheelEndFuncs, "end");
  // The seeds differ from the expected 0, so the later checks also prove that the start callback
  // ran and wrote both values.
  float startDX = -1.f, startDY = -1.f;
  plane.RemoteMouseWheelStartFuncs.push_back(std::make_shared<VELMOR::PlaneDragFunc>(
      [&](auto*, Plane* p, auto&, float, float, float, float, auto&) {
        startDX = p->DX;
        startDY = p->DY;
      }));
  // The plane notices that a burst has gone quiet while it draws, so each clock step below is
  // followed by a draw before anything is checked.
  auto draw = [&] { plane.Draw(g.get(), nullptr, plane.Rect()); };
  plane.MouseWheel(nullptr, plane.Rect(), 20, 20, 1.f, none);
  AdvanceMs(300);
  draw();
  // Each event restarts the quiet time: the draw 499 ms after this one is 799 ms after the first,
  // and still no end runs. Turning the other way does not begin a new burst either.
  plane.MouseWheel(nullptr, plane.Rect(), 25, 20, -1.f, none);
  AdvanceMs(499);
  draw();  // 499 ms after the last event: the burst goes on
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "wheel", "wheel"}));
  EXPECT_EQ(startDX, 0.f);
  EXPECT_EQ(startDY, 0.f);
  // This makes exactly 500 ms, which is already enough to end the burst. The second draw shows
  // that the end is not repeated while the plane stays quiet.
  AdvanceMs(1);
  draw();
  draw();
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "wheel", "wheel", "end"}));
  EXPECT_FALSE(plane.WheelActive);
  plane.MouseWheel(nullptr, plane.Rect(), 20, 20, 1.f, none);  // a new burst
  EXPECT_EQ(calls.back(), "wheel");
  EXPECT_EQ(calls[calls.size() - 2], "start");
}

TEST_F(PlaneEventsTest, MovedBeyondClickAtSixPixelsNotFive) {
  struct Case {
    float dx;
    bool moved;
  } cases[] = {{5.f, false}, {6.f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    plane.MouseDown(nullptr, plane.Rect(), 20, 20, none);
    // A drag takes the new position and the step since the last one: 26 and 6 in the second case,
    // then 20 and -6 on the way back.
    plane.MouseDrag(nullptr, plane.Rect(), 20 + c.dx, 20, c.dx, 0, none);
    EXPECT_EQ(plane.MovedBeyondClick, c.moved);
    plane.MouseDrag(nullptr, plane.Rect(), 20, 20, -c.dx, 0, none);  // back at the press point
    EXPECT_EQ(plane.MovedBeyondClick, c.moved);                      // stays until the next press
    // The furthest position survives the return: 25 in the first case and 26 in the second, though
    // the pointer ends at 20 in both.
    EXPECT_FLOAT_EQ(plane.MaxX, 20 + c.dx);
  }
  // The last case left the flag set, so this press alone must clear it, without any drag.
  plane.MouseDown(nullptr, plane.Rect(), 20, 20, none);
  EXPECT_FALSE(plane.MovedBeyondClick);
}

TEST_F(PlaneEventsTest, ControlForwardsWithFiltersAndReleaseSeesThePressModifiers) {
  Plane::Graphics* control = plane.Attach(g.get(), -5);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(g->GetControlIdx(control), g->NControls() - 1);  // below -1 counts as on top
  IMouseMod seen;
  plane.RemoteMouseUpFuncs.push_back(std::make_shared<VELMOR::PlaneMouseFunc>(
      [&](auto*, auto*, auto&, float, float, const IMouseMod& m) { seen = m; }));
  Record(plane.RemoteMouseDragFuncs, "drag");
  Record(plane.RemoteMouseWheelFuncs, "wheel");

  // These events enter through the control because the filtering of wheel and drag events happens
  // there, before the plane's own lists run.
  control->OnMouseDown(20, 20, IMouseMod(true, false, true));  // left with shift
  control->OnMouseDrag(22, 20, 2, 0, IMouseMod(true, false, true));
  control->OnMouseUp(22, 20, IMouseMod(false, false, false, true));  // released with ctrl
  EXPECT_TRUE(seen.S);
  EXPECT_FALSE(seen.C);

  // Drops the entry of the drag above, so what follows counts only events after the release.
  calls.clear();
  control->OnMouseWheel(20, 20, IMouseMod(true, false), 1.f);  // a button held: dropped
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(plane.Mod.L);
  control->OnMouseDrag(23, 20, 1, 0, IMouseMod(true, false));  // the drag after a wheel event: dropped once
  control->OnMouseDrag(24, 20, 1, 0, IMouseMod(true, false));
  EXPECT_EQ(calls, (std::vector<std::string>{"drag"}));

  plane.Disabled = true;
  calls.clear();
  control->OnMouseDown(20, 20, none);
  control->OnMouseWheel(20, 20, none, 1.f);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(control->OnKeyDown(20, 20, IKeyPress("a", 65)));  // a disabled plane swallows keys
  // The plane and its layout rectangle each keep a pointer to the control. Both must be cleared,
  // or one would dangle once the control is gone.
  plane.Remove(g.get());
  EXPECT_EQ(plane.Control, nullptr);
  EXPECT_EQ(plane.Layout->Control, nullptr);
}

TEST_F(PlaneEventsTest, KeysNotConsumedFallBackToTheHub) {
  Plane::Graphics* control = plane.Attach(g.get());
  int fallbacks = 0;
  // Answers true, just as a consumed key does, so the return value alone cannot tell the two
  // apart. The counter shows whether the hub was asked.
  hub.KeyCallback = [&](Plane* p, float, float, const IKeyPress&) {
    EXPECT_EQ(p, &plane);
    ++fallbacks;
    return true;
  };
  Record(plane.RemoteOnKeyDownFuncs, "key");
  EXPECT_TRUE(control->OnKeyDown(1, 1, IKeyPress("a", 65)));  // the hub's answer
  EXPECT_EQ(fallbacks, 1);
  plane.RemoteOnKeyDownFuncs.push_back(std::make_shared<VELMOR::PlaneKeyFunc>(
      [](auto*, auto*, Plane* p, float, float, auto&) { p->KeyHandled = true; }));
  EXPECT_TRUE(control->OnKeyDown(1, 1, IKeyPress("b", 66)));
  EXPECT_EQ(fallbacks, 1);  // consumed: the hub is not asked
  // A fresh hub supplies the default callback to put back.
  hub.KeyCallback = VELMOR::Hub().KeyCallback;
  // Takes away the consuming callback but leaves the recording one, which shows that merely
  // running a callback does not consume a key. KeyHandled from the previous key must not carry
  // over, or the answer would be true.
  plane.RemoteOnKeyDownFuncs.pop_back();
  EXPECT_FALSE(control->OnKeyDown(1, 1, IKeyPress("c", 67)));  // the default answer: not handled
}

TEST_F(PlaneEventsTest, DroppedTextHandsOnlyExistingPaths) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "thumpkin-plane-drop";
  std::filesystem::create_directories(dir);
  const std::filesystem::path a = dir / "a.wav", b = dir / "b.wav";
  // The temporary stream closes at the end of the statement, so the file exists before the drop
  // looks for it.
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  Plane::Graphics* control = plane.Attach(g.get());
  std::vector<std::filesystem::path> got;
  hub.FileDropCallback = [&](Plane*, std::vector<std::filesystem::path> paths) { got = std::move(paths); };
  // The missing path stands in the middle, so the test fails if the first bad line ends the scan
  // instead of being skipped.
  const std::string text = a.string() + "\n" + (dir / "missing.wav").string() + "\n" + b.string();
  control->OnDrop(text.c_str());
  EXPECT_EQ(got.size(), 2u);
  control->OnDropList({"/x/1.wav", "/x/2.wav"});  // as given, not tested for existence
  // Guards the index below. The callback replaces its list, so the count is 2 and not 4.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], std::filesystem::path("/x/2.wav"));
  std::filesystem::remove_all(dir);
}

TEST_F(PlaneEventsTest, HideRunsTheCallbackOnceMoreWhenAttached) {
  int hides = 0;
  plane.HideCallback = [&](bool) { ++hides; };
  plane.Hide(true);
  EXPECT_EQ(hides, 1);
  plane.Attach(g.get());
  // The plane is hidden already, yet the callback runs again, and twice now that a control exists:
  // 1 + 2 = 3.
  plane.Hide(true);
  EXPECT_EQ(hides, 3);
  EXPECT_TRUE(plane.Control->IsHidden());
  // Inactive at opacity 0 hides the plane, whereas the inactive call with 0.4 further down leaves
  // it visible but dimmed and deaf to the mouse.
  plane.SetActive(false, 0.f);
  EXPECT_TRUE(plane.Hidden);
  plane.SetActive(true, 0.f, true);
  EXPECT_FALSE(plane.Hidden);
  EXPECT_EQ(plane.Opacity, 1.f);
  EXPECT_FALSE(plane.Control->GetIgnoreMouse());
  plane.SetActive(false, 0.4f, true);
  EXPECT_FALSE(plane.Hidden);
  EXPECT_FLOAT_EQ(plane.Opacity, 0.4f);
  EXPECT_TRUE(plane.Control->GetIgnoreMouse());
}

TEST_F(PlaneEventsTest, CopiesShareCallbacksButWatchTheirOwnFlags) {
  Record(plane.RemoteMouseOverOnceFuncs, "enter");
  // Attached before the copy is made, so that there is a control the copy could wrongly take over.
  plane.Attach(g.get());
  Plane copy(plane);
  // Compares shared pointers, so both planes hold the very same function object and not an equal
  // one.
  EXPECT_EQ(copy.RemoteMouseOverOnceFuncs[0], plane.RemoteMouseOverOnceFuncs[0]);
  EXPECT_EQ(copy.Layout, plane.Layout);
  EXPECT_EQ(copy.Control, nullptr);  // the control stays with the source
  // The watch holds the address of a flag. Copied as it is, it would still point into the source
  // plane, and a hover over the copy would go by the wrong flag.
  EXPECT_EQ(copy.HoverWatch.Watched, &copy.Hovered);
  copy.MouseOver(nullptr, copy.Rect(), 1, 1, none);
  EXPECT_TRUE(copy.Hovered);
  EXPECT_FALSE(plane.Hovered);
  {
    Plane gone(plane);
  }
  EXPECT_EQ(plane.Layout->GetParent(), hub.Layout->Root);  // a copy's end leaves the shared rectangle in place
  EXPECT_NE(plane.Control, nullptr);
}

TEST_F(PlaneEventsTest, ConstructPlacesTheRectangle) {
  // Must be owned by a shared_ptr: ConstructIn takes a raw pointer and recovers shared ownership
  // from it.
  auto parent = std::make_shared<VELMOR::LayoutManager::LayoutRect>("parent");
  parent->Rect = IRECT(5, 6, 7, 8);
  Plane inParent;
  inParent.ConstructIn(&hub, "child", parent.get());
  EXPECT_EQ(inParent.Rect(), IRECT(5, 6, 7, 8));
  EXPECT_EQ(inParent.Layout->GetParent(), parent);
  // The rectangle keeps the address of the plane's callback, so a callback assigned later is found
  // too, but the address holds only as long as the plane does.
  EXPECT_EQ(inParent.Layout->HideCallback, &inParent.HideCallback);
  Plane whole;
  whole.Construct(&hub, "whole");
  // With no rectangle, parent or table entry given, the plane gets 1200 by 500, which is not the
  // size of the 400 by 200 context in this fixture.
  EXPECT_EQ(whole.Rect(), IRECT(0, 0, 1200, 500));
  EXPECT_TRUE(whole.Constructed);
  // The entry is matched by name during Construct, so it has to be in the table beforehand.
  hub.Layout->Table.emplace_back(IRECT(1, 2, 3, 4), "placed");
  Plane placed;
  placed.Construct(&hub, "placed", -1, nullptr, nullptr, nullptr, true);
  EXPECT_EQ(placed.Rect(), IRECT(1, 2, 3, 4));
  // Lives on the stack with no shared owner, so recovering a shared pointer from it throws.
  VELMOR::LayoutManager::LayoutRect notShared("x");
  Plane bad;
  EXPECT_THROW(bad.ConstructIn(&hub, "bad", &notShared), std::bad_weak_ptr);
}

}  // namespace
