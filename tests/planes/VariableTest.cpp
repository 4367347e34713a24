// The variable plane: which gestures tell the owner of an edit, resets and
// switches, the value label, and a picture of its kinds.
#include "planes/Variable.h"

#include <gtest/gtest.h>

#include <memory>

#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "planes/TextDrawing.h"
#include "planes/TextEntryHelper.h"
#include "platform/common/StandIn.h"
#include "tests/planes/HubFixture.h"
#include "tests/planes/PlanesTestSupport.h"

namespace {

using namespace planestest;
using VELMOR::VarChanger;
using VELMOR::Variable;

const IMouseMod kVariableLeft(true, false);
// The fourth flag is Ctrl, pressed together with the left button.
const IMouseMod kVariableCtrl(true, false, false, true);

// Bind connects a Variable to a local value and to two counters, one for the click target and one
// for OnChange. The tests then call the mouse handlers directly, with no editor or control. The
// changer is given the address of click, which is a fixture member and so outlives the Variables
// local to a test.
class VariableTest : public HubFixture {
 protected:
  // A double Variable on 0..1 at (0, 0, 200, 30), counting its notifications.
  void Bind(Variable& v, double* value) {
    const IRECT r(0.f, 0.f, 200.f, 30.f);
    v.Construct(&hub, "V", -1, nullptr, nullptr, nullptr, false);
    v.Layout->SetRect(r, false);
    v.Changer.Kind = VarChanger::Double;
    v.Changer.BoundDouble = value;
    // The range is 0 to 1 with a default of 0.2, the value a reset returns to, and 3 decimals in
    // the label.
    v.Changer.SetRange(0.0, 1.0, 0.2, 3, 100, nullptr, nullptr);
    // With true the target hears of edits to the bound value. With false, as for the action button
    // further down, the target is itself the action.
    v.Changer.SetClickTarget(&click, true);
    v.Changer.OnChange = [this] { ++changes; };
    v.Changer.ScreenRect = IRECT(0.f, 0.f, 1200.f, 500.f);  // no editor: the drag length of 1200 x 500
  }

  int clicks = 0;
  int changes = 0;
  std::function<void()> click = [this] { ++clicks; };
};

}  // namespace

// Device lanes render and settings apply on every change the owner hears
// of, so every gesture that changes the value notifies once, resets and drags
// included; a plain click only opens text entry.
TEST_F(VariableTest, EveryEditThatChangesTheValueNotifiesOnce) {
  // Each gesture starts at 0.5 on a fresh Variable. The expected count holds for both channels,
  // the click target and OnChange.
  struct Row {
    const char* name;
    std::function<void(Variable&)> gesture;
    double value;
    int notifications;
  } rows[] = {
      {"ctrl-click reset",
       [](Variable& v) {
         v.MouseDown(nullptr, v.Rect(), 100.f, 15.f, kVariableCtrl);
         v.MouseUp(nullptr, v.Rect(), 100.f, 15.f, kVariableCtrl);
       },
       0.2, 1},
      {"ctrl-click reset and a drag",
       [](Variable& v) {
         // The press resets to 0.2. The drag of 50 pixels that follows must neither move the value
         // away from the default nor add a second notification.
         v.MouseDown(nullptr, v.Rect(), 100.f, 15.f, kVariableCtrl);
         v.MouseDrag(nullptr, v.Rect(), 100.f, -35.f, 0.f, -50.f, kVariableCtrl);
         v.MouseUp(nullptr, v.Rect(), 100.f, -35.f, kVariableCtrl);
       },
       0.2, 1},
      {"double-click reset",
       [](Variable& v) { v.MouseDouble(nullptr, v.Rect(), 100.f, 15.f, kVariableLeft); }, 0.2, 1},
      {"drag beyond the click radius",
       [](Variable& v) {
         // The two moves go up 10 and 15 pixels, 25 in all, and raise 0.5 by 0.1 to 0.6. They
         // count as one gesture with one notification, not one per move.
         v.MouseDown(nullptr, v.Rect(), 100.f, 15.f, kVariableLeft);
         v.MouseDrag(nullptr, v.Rect(), 100.f, 5.f, 0.f, -10.f, kVariableLeft);
         v.MouseDrag(nullptr, v.Rect(), 100.f, -10.f, 0.f, -15.f, kVariableLeft);
         v.MouseUp(nullptr, v.Rect(), 100.f, -10.f, kVariableLeft);
       },
       0.6, 1},
      {"plain click", [](Variable& v) {
         // Press and release at the same point without a drag are no edit: the value stays at 0.5
         // and neither counter moves.
         v.MouseDown(nullptr, v.Rect(), 100.f, 15.f, kVariableLeft);
         v.MouseUp(nullptr, v.Rect(), 100.f, 15.f, kVariableLeft);
       },
       0.5, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    double value = 0.5;
    Variable v;
    Bind(v, &value);
    // Cleared after Bind, so that neither the setup nor the row before it counts.
    clicks = changes = 0;
    row.gesture(v);
    EXPECT_NEAR(value, row.value, 1e-9);
    EXPECT_EQ(clicks, row.notifications);
    EXPECT_EQ(changes, row.notifications);
  }
}

TEST_F(VariableTest, SwitchesToggleOnPressAndActionsRunOnRelease) {
  bool on = false;
  Variable toggle;
  toggle.Construct(&hub, "Switch", -1, nullptr, nullptr, nullptr, false);
  toggle.Changer.Kind = VarChanger::Bool;
  toggle.Changer.BoundBool = &on;
  toggle.Changer.OnChange = [this] { ++changes; };
  toggle.MouseDown(nullptr, toggle.Rect(), 5.f, 5.f, kVariableLeft);
  // Checked before the release: the press alone flips the switch, and the release must neither
  // flip it back nor notify again.
  EXPECT_TRUE(on);
  toggle.MouseUp(nullptr, toggle.Rect(), 5.f, 5.f, kVariableLeft);
  EXPECT_EQ(changes, 1);

  int runs = 0;
  std::function<void()> action = [&] { ++runs; };
  Variable button;
  button.Construct(&hub, "Action", -1, nullptr, nullptr, nullptr, false);
  button.Changer.SetClickTarget(&action, false);
  button.MouseDown(nullptr, button.Rect(), 5.f, 5.f, kVariableCtrl);  // a ctrl-click is no run
  button.MouseUp(nullptr, button.Rect(), 5.f, 5.f, kVariableCtrl);
  // A double-click does not run the action either, so the count is still 0 after both gestures.
  button.MouseDouble(nullptr, button.Rect(), 5.f, 5.f, kVariableLeft);
  EXPECT_EQ(runs, 0);
  button.MouseDown(nullptr, button.Rect(), 5.f, 5.f, kVariableLeft);
  button.MouseUp(nullptr, button.Rect(), 5.f, 5.f, kVariableLeft);
  EXPECT_EQ(runs, 1);
}

TEST_F(VariableTest, LabelPutsTheUnitAfterOrBefore) {
  double value = 0.25;
  Variable v;
  Bind(v, &value);
  v.UnitText = "dB";
  EXPECT_EQ(v.LabelText(), "0.250 dB");
  v.UnitAfterValue = false;
  v.UnitText = "L";
  EXPECT_EQ(v.LabelText(), "L 0.250");
  // An empty unit in front still leaves its separating space, so the label starts with a blank.
  v.UnitText.clear();
  EXPECT_EQ(v.LabelText(), " 0.250");
}

TEST_F(VariableTest, PictureOfEachKind) {
  // The editor is built on the delegate, so the delegate is declared first and destroyed last.
  TestDelegate delegate;
  TestGfx editor(delegate, 420, 200);
  double quarter = 0.25;
  double over = 1.4;
  bool off = false;
  bool on = true;
  std::string text = "Kick 01";
  std::function<void()> action = [] {};
  Variable bar, beyond, noText, switchOff, switchOn, button, field;
  const struct {
    Variable* v;
    IRECT r;
  } placed[] = {
      {&bar, IRECT(10, 10, 200, 40)},       {&beyond, IRECT(10, 50, 200, 80)},
      {&noText, IRECT(10, 90, 200, 120)},   {&switchOff, IRECT(220, 10, 300, 40)},
      {&switchOn, IRECT(320, 10, 400, 40)}, {&button, IRECT(220, 50, 400, 80)},
      {&field, IRECT(220, 90, 400, 120)},
  };
  for (const auto& p : placed) {
    p.v->Construct(&hub, "V", -1, nullptr, nullptr, nullptr, false);
    p.v->Layout->SetRect(p.r, false);
    p.v->Style.FillColor = VELMOR::VelmorColor(IColor(255, 40, 44, 60));
    p.v->Style.UpdateShades();
  }
  for (Variable* v : {&bar, &beyond, &noText}) {
    v->Changer.Kind = VarChanger::Double;
    v->Changer.SetRange(0.0, 1.0, 0.0, 3, 100, nullptr, nullptr);
  }
  bar.Changer.BoundDouble = &quarter;
  bar.UnitText = "dB";
  beyond.Changer.BoundDouble = &over;  // beyond the range: the bar stays inside the rounded area
  noText.Changer.BoundDouble = &quarter;
  noText.ShowText = false;
  switchOff.Changer.Kind = switchOn.Changer.Kind = VarChanger::Bool;
  switchOff.Changer.BoundBool = &off;
  switchOn.Changer.BoundBool = &on;
  button.Changer.SetClickTarget(&action, false);
  field.Changer.Kind = VarChanger::Text;
  field.Changer.BoundText = &text;
  // Attached once kinds, ranges and bound variables are all set, so the first frame already shows
  // the finished state.
  for (const auto& p : placed) p.v->Attach(&editor);
  Frame(editor);
  KeepPng(editor, "variable.png");

  // The bar area runs from x 10 to 200. A quarter of 190 is 47.5, so the bar ends near 57. The
  // samples at 10, 50 and 90 percent lie near 29, 105 and 181: the first inside the bar, the
  // others past it. They are taken 5 above the bottom edge.
  const IRECT& r = bar.Rect();
  const uint32_t filled = Pixel(editor, static_cast<int>(r.L + 0.1f * r.W()), static_cast<int>(r.B - 5.f));
  const uint32_t empty = Pixel(editor, static_cast<int>(r.L + 0.9f * r.W()), static_cast<int>(r.B - 5.f));
  EXPECT_NE(filled, empty);  // a quarter of the area is the bar
  EXPECT_EQ(Pixel(editor, static_cast<int>(r.L + 0.5f * r.W()), static_cast<int>(r.B - 5.f)), empty);
  // The switch knob sits right when on, left when off.
  const IRECT& a = switchOff.Rect();
  const IRECT& b = switchOn.Rect();
  // Both switches are 80 wide, so 35 percent is 28 from the left edge. The knob covers that point
  // on one switch and not on the other, so the two colours must differ.
  EXPECT_NE(Pixel(editor, static_cast<int>(a.L + 0.35f * a.W()), static_cast<int>(a.MH())),
            Pixel(editor, static_cast<int>(b.L + 0.35f * b.W()), static_cast<int>(b.MH())));
}

TEST_F(VariableTest, PointerEntryPlaysTheCursorAnimationOverNumbersOnly) {
  std::vector<IRECT> played;
  // The callback refers to the local list, so it must not be called after the test body ends.
  hub.PlayCursorAnimation = [&](const IRECT& r) { played.push_back(r); };
  double value = 0.5;
  Variable number;
  Bind(number, &value);
  number.MouseOver(nullptr, number.Rect(), 10.f, 10.f, kVariableLeft);
  number.MouseOver(nullptr, number.Rect(), 12.f, 10.f, kVariableLeft);  // still inside: once per entry
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0], number.Rect());

  bool on = false;
  Variable toggle;
  toggle.Construct(&hub, "Switch", -1, nullptr, nullptr, nullptr, false);
  toggle.Changer.Kind = VarChanger::Bool;
  toggle.Changer.BoundBool = &on;
  // A switch has no number to drag, so the count stays at the 1 from the Variable above.
  toggle.MouseOver(nullptr, toggle.Rect(), 10.f, 10.f, kVariableLeft);
  EXPECT_EQ(played.size(), 1u);
}

namespace {

// An open editor with the text-entry service.
class VariableEntryTest : public ::testing::Test {
 protected:
  // The managers are set on the hub and shared before the editor opens, so text entry is ready for
  // the first click.
  void SetUp() override {
    hub.API = &api;
    hub.Layout = new VELMOR::LayoutManager(&hub);
    hub.TextEntry = new VELMOR::TextEntryHelper(&hub);
    hub.ShareManagers();
    g = api.OpenEditor();
  }
  // Nothing drives the idle callbacks in a test, so they are run by hand. The tests expect an
  // entry to be closed once they have run after its result.
  void Idle() {
    for (auto& callback : hub.IdleCallbacks) callback();
  }
  // Declared before the hub, so it is destroyed after the hub that points to it.
  TestApi api;
  VELMOR::Hub hub;
  TestGfx* g = nullptr;
};

}  // namespace

TEST_F(VariableEntryTest, PlainClickOpensTextEntryAndTypedCommasCount) {
  double value = 0.5;
  int clicks = 0;
  int changes = 0;
  std::function<void()> click = [&] { ++clicks; };
  Variable v;
  v.Construct(&hub, "V", -1, nullptr, nullptr, nullptr, false);
  v.Layout->SetRect(IRECT(20, 20, 220, 50), false);
  v.Changer.Kind = VarChanger::Double;
  v.Changer.BoundDouble = &value;
  v.Changer.SetRange(0.0, 2.0, 0.0, 3, 100, nullptr, nullptr);
  v.Changer.SetClickTarget(&click, true);
  v.Changer.OnChange = [&] { ++changes; };
  v.Attach(g);
  Frame(*g);
  const uint32_t shown = Pixel(*g, 100, 45);  // past the bar of 0.5 in 0..2

  // The attached control is passed here, where the tests above pass null, because this click has
  // to open a text entry in the editor.
  v.MouseDown(v.Control, v.Rect(), 100.f, 30.f, kVariableLeft);
  v.MouseUp(v.Control, v.Rect(), 100.f, 30.f, kVariableLeft);
  ASSERT_TRUE(hub.TextEntry->IsOpen());
  EXPECT_EQ(hub.TextEntry->Text, "0.500");
  // Opening the entry is not an edit, so neither counter has moved yet.
  EXPECT_EQ(clicks + changes, 0);
  v.Redraw(g);
  Frame(*g);  // the Variable hides under its entry
  EXPECT_EQ(g->GetControlInTextEntry(), hub.TextEntry->FacilitatorControl);

  // The comma is read as a decimal point: "1,25" becomes 1.25, which lies within 0 to 2. The typed
  // value notifies once on each channel, like a gesture.
  g->ApplyTextEntryResult("1,25");
  EXPECT_DOUBLE_EQ(value, 1.25);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, 1);
  Idle();
  EXPECT_FALSE(hub.TextEntry->IsOpen());
  Frame(*g);
  // Not 0 means that the Variable is drawn again after its entry has closed. On 20 to 220 the bar
  // of 0.5 in 0 to 2 ended at 70, short of x 100. At 1.25 it covers 0.625 * 200 = 125 and ends at
  // 145, so the pixel changes colour.
  EXPECT_NE(Pixel(*g, 100, 45), 0u);
  EXPECT_NE(Pixel(*g, 100, 45), shown);  // the bar now reaches further
}

// The changer works here without a Variable: a plain control owns the entry, and neither a click
// target nor OnChange is set.
TEST_F(VariableEntryTest, ValueEditorOpensItsOwnEntryWithAFittedFont) {
  double value = 0.0;
  VarChanger changer;
  changer.Kind = VarChanger::Double;
  changer.BoundDouble = &value;
  changer.SetRange(-5.0, 5.0, 0.0, 2, 100, nullptr, nullptr);
  IControl* owner = g->AddControl(new FunctionControl(IRECT(10, 10, 110, 40)));
  changer.AttachTextEntry(&hub, owner, IRECT(10, 10, 110, 40), "0.00", nullptr);
  ASSERT_TRUE(hub.TextEntry->IsOpen());
  // The box is 30 high, so a fitted font may not be larger than that, yet it must stay readable,
  // above 10.
  const float size = hub.TextEntry->FacilitatorControl->Style.mSize;
  EXPECT_GT(size, 10.f);
  EXPECT_LE(size, 30.f);
  Frame(*g);  // the facilitator's first draw opens the context's entry
  // The text after the number is ignored, so "-3 dB" gives -3, inside the range of -5 to 5.
  g->ApplyTextEntryResult("-3 dB");
  EXPECT_DOUBLE_EQ(value, -3.0);
}
