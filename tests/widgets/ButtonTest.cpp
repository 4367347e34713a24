// The button: state cycling on release, the press scale, SkipNextAdvance,
// programmatic states, the disabled look and input, double clicks, and a
// picture of buttons in their states.
#include "widgets/Button.h"

#include <vector>

#include "tests/widgets/WidgetTestRig.h"

namespace {

using namespace widgetstest;
using VELMOR::Button;
using VELMOR::PlaneStyle;

// Fixture for the button tests. The constructor opens an editor and adds a background, so a test
// only has to build its buttons and send clicks through the graphics object.
class ButtonTest : public WidgetTest {
 protected:
  ButtonTest() {
    OpenEditor();
    AddBackground();
  }
  // A button at (100, 100, 200, 150) with `states` states, attached, whose
  // owner records the state it sees on every release.
  void Build(Button& b, int states) {
    // The centre of this rectangle is (150, 125), the point at which the tests press, release and
    // sample pixels.
    const IRECT r(100.f, 100.f, 200.f, 150.f);
    b.Construct(&hub, "B", -1, &r);
    b.SetStateStyles(states, nullptr);
    b.Attach(g);
    // The state is read inside the callback, so what lands in seen shows whether the button has
    // already stepped when its owner is told.
    VELMOR::Plane::Append(b.RemoteMouseUpFuncs, [this, &b](IControl*, VELMOR::Plane*, const IRECT&, float, float,
                                                            const IMouseMod&) { seen.push_back(b.GetState()); });
  }

  std::vector<int> seen;
};

TEST_F(ButtonTest, ConstructGivesTwoStatesAndAnInvisiblePlaneStyle) {
  Button b;
  b.Construct(&hub, "B");
  EXPECT_EQ(b.StateCount(), 2);
  EXPECT_EQ(b.ParamIdx, -1);
  EXPECT_FALSE(b.Style.Visible);
  EXPECT_FALSE(b.DblAsSingleClick);
  EXPECT_EQ(b.States[0].CornerRadius, 0.1f);
  EXPECT_EQ(b.States[1].FillColor.GetColor(), IColor(255, 50, 50, 50));
  EXPECT_EQ(b.GetState(), 0);
}

TEST_F(ButtonTest, ReleasesCycleThroughTheStates) {
  struct Row {
    // Value is the state index divided by the count minus one: with three states the steps read
    // 0.5, 1.0, then back to 0.0. A single state stays at 0.
    int states;
    std::vector<double> values;
  } rows[] = {{1, {0.0, 0.0, 0.0}}, {2, {1.0, 0.0, 1.0}}, {3, {0.5, 1.0, 0.0, 0.5}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.states);
    Button b;
    Build(b, row.states);
    // The fixture is shared by all rows, so releases recorded for the previous button must go
    // first.
    seen.clear();
    std::vector<double> values;
    for (size_t i = 0; i < row.values.size(); ++i) {
      Click(150.f, 125.f);
      values.push_back(b.Value);
    }
    EXPECT_EQ(values, row.values);
    ASSERT_EQ(seen.size(), row.values.size());  // the owner's callback runs on every release
    // Turns the value back into an index by rounding: 0.5 with three states gives int(0.5 * 2 +
    // 0.5) = 1.
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], int(row.values[i] * (row.states - 1) + 0.5));
  }
}

TEST_F(ButtonTest, PressShrinksTheCurrentStyleAndReleaseRestoresIt) {
  Button b;
  // With one state the release steps back onto the same style, so States[0] shows both the shrink
  // and the restore.
  Build(b, 1);
  Down(150.f, 125.f);
  EXPECT_FLOAT_EQ(b.States[0].Scale, 0.95f);
  Up(150.f, 125.f);
  EXPECT_NEAR(b.States[0].Scale, 1.f, 1e-6f);
  EXPECT_EQ(b.Value, 0.0);
  EXPECT_EQ(seen.size(), 1u);

  // With the effect off, a release that still undid a shrink would leave the scale above 1.
  b.PressEffect = false;
  Click(150.f, 125.f);
  EXPECT_NEAR(b.States[0].Scale, 1.f, 1e-6f);
}

TEST_F(ButtonTest, SkipNextAdvanceKeepsTheStateOnceAndStillRestoresTheScale) {
  Button b;
  Build(b, 2);
  b.SkipNextAdvance = true;
  Click(150.f, 125.f);
  EXPECT_EQ(b.GetState(), 0);
  EXPECT_FALSE(b.SkipNextAdvance);
  EXPECT_NEAR(b.States[0].Scale, 1.f, 1e-6f);
  // The flag was used up by the first release, so this click steps normally.
  Click(150.f, 125.f);
  EXPECT_EQ(b.GetState(), 1);
}

TEST_F(ButtonTest, SetStateRunsNoCallbackAndRedrawsOnlyOnAChange) {
  Button b;
  Build(b, 3);
  int redraws = 0;
  b.RedrawHook = [&] { ++redraws; };
  // State 0 is already current, so this call must not ask for a redraw.
  b.SetState(0);
  EXPECT_EQ(redraws, 0);
  b.SetState(2);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(b.Value, 1.0);
  EXPECT_EQ(b.GetState(), 2);
  EXPECT_TRUE(seen.empty());
  b.SetState(9);  // limited to the last state
  EXPECT_EQ(b.GetState(), 2);
  b.Value = 7.0;  // a value outside 0..1 still names a valid state
  EXPECT_EQ(b.GetState(), 2);
  b.Value = -1.0;
  EXPECT_EQ(b.GetState(), 0);
  b.SetStateStyles(0, nullptr);
  EXPECT_EQ(b.GetState(), 0);
  // Passes by getting through: a press, a release and a frame must cope with an empty state list.
  Click(150.f, 125.f);  // no states: nothing to scale, paint or step
  Frame(*g);
}

TEST_F(ButtonTest, ADisabledButtonIsFaintAndGetsNoMouse) {
  Button b;
  Build(b, 2);
  // Opaque white without rounding makes the expected pixel simple to compute, before and after
  // disabling.
  b.States[0].FillColor = VELMOR::VelmorColor(IColor(255, 255, 255, 255));
  b.States[0].CornerRadius = 0.f;
  Frame(*g);
  EXPECT_EQ(Rgb(150.f, 125.f), 0xFFFFFFu);
  b.SetEnabled(false);
  b.Redraw(g);
  Frame(*g);
  // 20 % white over the background (22, 24, 30).
  const uint32_t c = Rgb(150.f, 125.f);
  // Checks the red channel: 22 + int(46.6) = 68, with 2 levels of tolerance for blending.
  EXPECT_NEAR(int((c >> 16) & 0xFF), 22 + int(0.2 * (255 - 22)), 2);
  Click(150.f, 125.f);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(b.GetState(), 0);
  b.SetEnabled(true);
  Click(150.f, 125.f);
  EXPECT_EQ(b.GetState(), 1);
}

TEST_F(ButtonTest, ADoubleClickIsNoSecondPressButItsReleaseSteps) {
  Button b;
  Build(b, 2);
  int doubles = 0;
  VELMOR::Plane::Append(b.RemoteMouseDoubleFuncs,
                        [&](IControl*, VELMOR::Plane*, const IRECT&, float, float, const IMouseMod&) { ++doubles; });
  // Moves to state 1 first, which is why the scale is checked on States[1] below.
  Click(150.f, 125.f);
  EXPECT_EQ(b.GetState(), 1);
  const IMouseMod mod = kLeft;
  g->HandleMouseDoubleClick(150.f, 125.f, &mod);
  EXPECT_EQ(doubles, 1);
  EXPECT_NEAR(b.States[1].Scale, 1.f, 1e-6f);  // no press effect
  // The release is handed straight to the button; from state 1 of two it wraps to 0.
  b.MouseUp(b.Control, b.Rect(), 150.f, 125.f, kLeft);  // when the release reaches the plane
  EXPECT_EQ(b.GetState(), 0);
}

TEST_F(ButtonTest, Picture) {
  const char* labels[] = {"OFF", "ON", "A", "B", "C"};
  std::vector<std::unique_ptr<Button>> buttons;
  for (int i = 0; i < 4; ++i) {
    // Attached buttons must keep their address; the vector may move the pointers as it grows, but
    // not the objects.
    auto b = std::make_unique<Button>();
    const IRECT r(40.f + i * 130.f, 40.f, 150.f + i * 130.f, 90.f);
    PlaneStyle style(0.2f, IColor(255, 60, 70, 90));
    style.BorderOn = true;
    b->Construct(&hub, "B" + std::to_string(i), -1, &r, &style);
    b->SetStateStyles(i < 2 ? 2 : 3, &style);
    // The first two buttons use OFF and ON, the others start at index 2 and use A, B and C.
    for (int s = 0; s < b->StateCount(); ++s) b->States[size_t(s)].Text = i < 2 ? labels[s] : labels[2 + s];
    b->States[1].FillColor = VELMOR::VelmorColor(IColor(255, 255, 127, 0));
    b->Attach(g);
    buttons.push_back(std::move(b));
  }
  buttons[1]->SetState(1);
  buttons[2]->SetState(2);
  buttons[3]->SetEnabled(false);
  Down(150.f + 130.f * 0 - 50.f, 65.f);  // the first one held: drawn smaller
  Frame(*g);
  KeepWidgetPng(*g, "buttons.png");
  Up(100.f, 65.f);
  // The second button spans x 170 to 280 and y 40 to 90, so this point lies 5 units in from its
  // left and top edges.
  EXPECT_EQ(Rgb(175.f, 45.f), 0xFF7F00u);  // the second button shows its orange "ON" state
}

}  // namespace
