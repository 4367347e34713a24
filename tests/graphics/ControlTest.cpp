// Tests of the control base: defaults, dirty state and actions, peers,
// values from positions, hit tests, containers, class-name queries.
// Thread: ui (the test's main thread).
#include <gtest/gtest.h>

#include "graphics/IContainerBase.h"
#include "tests/graphics/GfxTestSupport.h"

namespace {

using namespace gfxtest;

// Exercises controls in two settings: alone on the stack for state that needs no window, and added
// to a TestGfx where they can reach the delegate, the pointer and other controls. Values are
// normalised to 0..1 and arrive through direct setters, pointer positions or the host; the checks
// then read the stored value, the dirty flag or the delegate's log. A new control starts dirty, so
// tests that look for a later change call SetClean first.
TEST(ControlBase, NewControlHasTheDocumentedDefaults)
{
  TestControl c(IRECT(0, 0, 10, 10));
  EXPECT_TRUE(c.IsDirty());
  EXPECT_FALSE(c.IsHidden());
  EXPECT_FALSE(c.IsDisabled());
  EXPECT_TRUE(c.GetPromptDisabled());
  EXPECT_EQ(c.GetTextEntryLength(), 7);
  EXPECT_EQ(c.NVals(), 1);
  EXPECT_EQ(c.GetParamIdx(0), -1);
  EXPECT_EQ(c.GetValue(0), 0.0);
  EXPECT_FLOAT_EQ(c.GetBlend().mWeight, 1.f);
  EXPECT_STREQ(c.GetText().mFont, "Roboto-Regular");
  EXPECT_FLOAT_EQ(c.GetText().mSize, 14.f);
  EXPECT_EQ(c.refCount(), 1u);
  EXPECT_STREQ(c.isA(), "IControl");
  EXPECT_TRUE(c.isTypeOf("IControl", false));
  EXPECT_FALSE(c.isTypeOf("FObject", false));
  EXPECT_TRUE(c.isTypeOf("FObject", true));
  EXPECT_FALSE(c.isTypeOf(nullptr, true));
}

TEST(ControlBase, AnimationKeepsTheControlDirty)
{
  TestControl c(IRECT(0, 0, 10, 10));
  c.SetAnimation([](IControl*) {});
  // SetClean does not win over a running animation: the control stays dirty so that it keeps being
  // redrawn.
  c.SetClean();
  EXPECT_TRUE(c.IsDirty());
  EXPECT_FALSE(c.WantsGestures());
  bool ended = false;
  c.SetAnimationEndActionFunction([&](IControl*) { ended = true; });
  // The end action runs inside this call, and the animation is gone afterwards, which is why the
  // next SetClean takes effect.
  c.FinishAnimation();
  EXPECT_TRUE(ended);
  c.SetClean();
  EXPECT_FALSE(c.IsDirty());
}

TEST(ControlBase, SetDirtyClampsAndTreatsAnyIndexAsTheOnlySlot)
{
  struct Case { double in, out; } cases[] = {{1.3, 1.0}, {-0.2, 0.0}, {0.25, 0.25}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.in);
    TestControl c(IRECT(0, 0, 10, 10));
    c.SetValue(k.in, 0);
    // Index 5 is past the single slot, yet slot 0 is still the one clamped. With two slots such an
    // index is ignored instead, as IndicesOutsideTheSlotsTouchNothing checks.
    c.SetDirty(false, 5);
    EXPECT_DOUBLE_EQ(c.GetValue(0), k.out);
  }
}

TEST(ControlBase, SetDirtyWithActionSendsToTheDelegateAndPeersThenRunsTheAction)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  int actions = 0;
  // The second constructor argument is the parameter index: this control and peer share parameter
  // 2, while other is bound to 1 and must stay at 0.
  auto* a = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(0, 0, 10, 10), 2)));
  auto* peer = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(10, 0, 20, 10), 2)));
  auto* other = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(20, 0, 30, 10), 1)));
  a->SetActionFunction([&](IControl*) { ++actions; });
  a->SetValue(0.4, 0);
  a->SetDirty(true, 0);
  EXPECT_EQ(actions, 1);
  // A single entry shows that updating the peer does not send the value to the delegate a second
  // time.
  ASSERT_EQ(d.log.size(), 1u);
  EXPECT_EQ(d.log[0], "send 2");
  EXPECT_DOUBLE_EQ(peer->GetValue(), 0.4);
  EXPECT_DOUBLE_EQ(other->GetValue(), 0.0);
  a->SetDirty(false, 0);
  EXPECT_EQ(actions, 1);
}

// Direction 0 is vertical and counts up from the bottom, so y = 25 of 100 gives 1 - 0.25 = 0.75.
// Direction 1 is horizontal: 12.345 of 100 is 0.12345, rounded to 0.123. Positions outside the
// bounds end at 0 or 1.
TEST(ControlBase, SetValueFromPositionRoundsToThousandths)
{
  const IRECT b(0, 0, 100, 100);
  struct Case { float x, y; int dir; double expected; } cases[] = {
      {50, 0, 0, 1.0}, {50, 100, 0, 0.0}, {12.345f, 0, 1, 0.123}, {-20, 0, 1, 0.0}, {150, 0, 1, 1.0}, {0, 25, 0, 0.75}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y << " dir " << k.dir);
    TestControl c(IRECT(0, 0, 10, 10));
    c.SetValueFromPosition(k.x, k.y, k.dir, b, 0);
    EXPECT_NEAR(c.GetValue(), k.expected, 1e-12);
  }
  TestControl c(IRECT(0, 0, 10, 10));
  // The last two arguments are limits, not a range to scale into: 0.9 is cut to 0.5, where scaling
  // would give 0.2 + 0.9 * 0.3 = 0.47.
  c.SetValueFromPosition(90, 0, 1, b, 0, 0.2, 0.5);
  EXPECT_DOUBLE_EQ(c.GetValue(), 0.5);
}

TEST(ControlBase, ValueFromPositionInAnEmptyBoundsStaysFinite)
{
  TestControl c(IRECT(0, 0, 10, 10));
  // Bounds of zero width would make a plain division yield infinity or NaN, which would then be
  // stored as the value.
  c.SetValueFromPosition(5, 5, 1, IRECT(3, 3, 3, 3), 0);
  EXPECT_TRUE(std::isfinite(c.GetValue()));
}

TEST(ControlBase, ValueIndexAtAndHitTest)
{
  TestControl one(IRECT(0, 0, 10, 10));
  EXPECT_EQ(one.GetValIdxForPos(1, 1), 0);
  TestControl two(IRECT(0, 0, 10, 10));
  two.SetNVals(2);
  // With more than one value the base class cannot tell which one a point means, so it answers -1.
  EXPECT_EQ(two.GetValIdxForPos(1, 1), -1);
  // Left and top edges belong to the control, right and bottom edges do not, so neighbours that
  // share an edge are never both hit. It also follows that an empty rectangle contains no point,
  // not even its own corner.
  struct Case { float x, y; bool hit; } cases[] = {{0, 0, true}, {9.99f, 9.99f, true}, {10, 5, false}, {5, 10, false}};
  for (const Case& k : cases) EXPECT_EQ(one.IsHit(k.x, k.y), k.hit) << k.x << "," << k.y;
  TestControl empty(IRECT(0, 0, 0, 0));
  EXPECT_FALSE(empty.IsHit(0, 0));
  // Binding a slot that does not exist throws, unlike setting a value there.
  EXPECT_THROW(one.SetParamIdx(3, 4), std::out_of_range);
}

TEST(ControlBase, HostValueWaitsWhileAPointerHoldsTheControl)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  auto* c = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(0, 0, 50, 50))));
  IPointerEvent e;
  e.x = e.y = 10;
  e.ms.L = true;
  // The press at (10, 10) captures the control, and until release a host value must not overwrite
  // what the user is dragging.
  g.HandleMouseDown({e});
  c->SetValueFromHost(0.7, 0);
  EXPECT_DOUBLE_EQ(c->GetValue(), 0.0);
  g.HandleMouseUp({e});
  c->SetValueFromHost(0.7, 0);
  EXPECT_DOUBLE_EQ(c->GetValue(), 0.7);
}

TEST(ControlBase, RightClickWithPromptDisabledDoesNothing)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  auto* c = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(0, 0, 50, 50), 1)));
  c->SetClean();
  // The qualified name calls the base handler without virtual dispatch, so an override in
  // TestControl cannot take the click. The second flag of IMouseMod is the right button.
  c->IControl::OnMouseDown(10, 10, IMouseMod(false, true));
  EXPECT_FALSE(c->IsDirty());
  EXPECT_EQ(g.GetControlInTextEntry(), nullptr);
}

TEST(ControlBase, DoubleClickSetsTheDefault)
{
  TestDelegate d;
  // The default 25 in the range 0 to 100 normalises to the 0.25 expected below.
  d.ParamAt(1)->InitAsDouble("Q", 25.0, 0.0, 100.0, 1.0, "");
  TestGfx g(d, 100, 100);
  auto* c = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(0, 0, 50, 50), 1)));
  c->SetValue(0.9, 0);
  c->IControl::OnMouseDoubleClick(5, 5, IMouseMod());
  EXPECT_DOUBLE_EQ(c->GetValue(), 0.25);
}

TEST(ContainerBase, DisablingAContainerDisablesEveryChild)
{
  IContainerBase box(IRECT(0, 0, 100, 100));
  TestControl a(IRECT(0, 0, 10, 10)), b(IRECT(10, 0, 20, 10));
  box.AddChild(&a);
  box.AddChild(&b);
  box.SetDisabled(true);
  EXPECT_TRUE(a.IsDisabled());
  EXPECT_TRUE(b.IsDisabled());
  // A disabled container is drawn at a quarter of its weight and lets the mouse through.
  EXPECT_FLOAT_EQ(box.GetBlend().mWeight, 0.25f);
  EXPECT_TRUE(box.GetMouseTransparent());
  box.Hide(true);
  EXPECT_TRUE(a.IsHidden());
}

TEST(ControlBase, SetPositionMovesTargetAndMarksBothAreas)
{
  TestControl c(IRECT(10, 10, 20, 20));
  c.SetClean();
  // The left edge is held at 0 while the size stays 10 by 10. The dirty area must join the old
  // place (10, 10, 20, 20) and the new one (0, 30, 10, 40), or the old picture would remain on
  // screen.
  c.SetPosition(-5, 30);
  EXPECT_EQ(c.GetRECT(), IRECT(0, 30, 10, 40));
  EXPECT_EQ(c.GetTargetRECT(), IRECT(0, 30, 10, 40));
  EXPECT_EQ(c.GetDirtyArea(), IRECT(0, 10, 20, 40));
}

} // namespace

namespace {

using namespace gfxtest;

TEST(ControlBase, IndicesOutsideTheSlotsTouchNothing)
{
  TestDelegate d;
  TestGfx g(d, 100, 100);
  auto* c = static_cast<TestControl*>(g.AddControl(new TestControl(IRECT(0, 0, 10, 10), 1)));
  // Two slots are needed here, since a control with one slot treats an index past it as that slot.
  // Both start at 0.5 so that a stray write to either shows.
  c->SetNVals(2);
  c->SetValue(0.5, 0);
  c->SetValue(0.5, 1);
  struct Case { const char* name; std::function<void()> call; } cases[] = {
      {"SetValue", [&] { c->SetValue(0.9, 7); }},
      {"SetDirty", [&] { c->SetDirty(true, 7); }},
      {"SetValueFromUser", [&] { c->SetValueFromUser(0.9, 9); }},
      {"SetValueFromHost", [&] { c->SetValueFromHost(0.9, -4); }},
      {"SetValueFromPosition", [&] { c->SetValueFromPosition(5, 5, 1, IRECT(0, 0, 10, 10), 12); }},
      {"SetValueToDefault", [&] { c->SetValueToDefault(3); }},
      {"OnPopupMenuSelection", [&] { c->OnPopupMenuSelection(&g.GetPromptMenu(), 5); }},
      {"PromptUserInput", [&] { g.PromptUserInput(c, c->GetRECT(), 6); }},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    k.call();
    EXPECT_DOUBLE_EQ(c->GetValue(0), 0.5);
    EXPECT_DOUBLE_EQ(c->GetValue(1), 0.5);
  }
  EXPECT_EQ(c->GetValue(7), 0.0);
  EXPECT_EQ(c->GetParamIdx(7), -1);
  IStrokeStyle s;
  const float many[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // A dash pattern keeps at most 8 lengths, so 12 given are cut to 8.
  s.mDash.Set(many, 12);
  EXPECT_EQ(s.mDash.mCount, 8);
  s.mDash.mCount = 40;  // set directly: still read within the array
  EXPECT_EQ(IGfxSkia::DashIntervals(s).size(), 8u);
  IPopupMenu menu;
  menu.AddItem("a");
  // The menu has one item, so index 3 chooses nothing and reads back as -1.
  menu.SetChosenItemIdx(3);
  EXPECT_EQ(menu.GetChosenItemIdx(), -1);
  EXPECT_EQ(menu.GetItem(-1), nullptr);
}

TEST(ControlBase, AnswersTheMenuTargetAndBaseInterfaces)
{
  // Created with new because the last release deletes the object; one on the stack would be
  // destroyed twice.
  TestControl* c = new TestControl(IRECT(0, 0, 10, 10));
  void* obj = nullptr;
  ASSERT_EQ(c->queryInterface(Steinberg::Vst::IContextMenuTarget::iid.data, &obj), Steinberg::kResultOk);
  // With several base classes the interface pointer may differ from the object's address, so the
  // query must return the properly cast one.
  EXPECT_EQ(obj, static_cast<Steinberg::Vst::IContextMenuTarget*>(c));
  EXPECT_EQ(c->refCount(), 2u);
  ASSERT_EQ(c->queryInterface(Steinberg::FUnknown::iid.data, &obj), Steinberg::kResultOk);
  EXPECT_EQ(c->refCount(), 3u);
  const Steinberg::FUID other{1, 2, 3, 4};
  // A refused query clears the output pointer and adds no reference: 1 from creation and 2 from
  // the queries match the three releases.
  EXPECT_NE(c->queryInterface(other.data, &obj), Steinberg::kResultOk);
  EXPECT_EQ(obj, nullptr);
  c->release();
  c->release();
  c->release();  // last reference: deleted
}

} // namespace
