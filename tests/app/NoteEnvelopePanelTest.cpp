// The note envelope's panel: the knobs' time scale, the host gestures of a
// point drag, the switch that opens and closes the panel and the lamp, the
// bends of its lines as the notes play them, and the curve's right-click
// menu with the selection it acts on (rows, closing, the group drag, a
// picture of the open menu).
#include <gtest/gtest.h>

#include <cmath>

#include "app/NoteEnvelopePanel.h"
#include "app/VelmorThumpkin.h"
#include "core/NoteEnvelopeDsp.h"
#include "platform/common/StandIn.h"
#include "render/BezierEvaluation.h"
#include "tests/app/EditorPictureFixture.h"
#include "tests/app/TestPlugin.h"
#include "widgets/ContextMenu.h"
#include "widgets/ToolTips.h"
#include "widgets/WidgetGeometry.h"

namespace {

using apptest::Plugin;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;
using VELMOR::NoteEnvelopePanel;

TEST(NoteEnvelopeKnobs, TimesFollowThePowerOfTheKnobValue) {
  const struct {
    double value, ms;
  } cases[] = {{0.0, 0.0}, {50.0, 4000.0 * std::pow(0.5, 2.66)}, {100.0, 4000.0}, {-5.0, 0.0}, {120.0, 4000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_NEAR(NoteEnvelopePanel::KnobToMs(c.value), c.ms, 1e-9);
  }
  EXPECT_NEAR(NoteEnvelopePanel::KnobToMs(50.0), 632.878, 1e-3);
  EXPECT_NEAR(NoteEnvelopePanel::MsToKnob(NoteEnvelopePanel::KnobToMs(50.0)), 50.0, 1e-9);
  EXPECT_EQ(NoteEnvelopePanel::MsToKnob(0.0), 0.0);
  EXPECT_EQ(NoteEnvelopePanel::MsToKnob(-3.0), 0.0);
  EXPECT_EQ(NoteEnvelopePanel::MsToKnob(100.0, 0.0), 0.0) << "no longest time";
  EXPECT_EQ(NoteEnvelopePanel::MsToKnob(9000.0), 100.0);
}

class NoteEnvelopePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    ASSERT_NE(p.OpenEditor(), nullptr);
  }
  void TearDown() override { standin::ResetAll(); }
  void Click(VELMOR::Plane& plane, float x, float y) {
    const IMouseMod left(true, false);
    plane.MouseDown(nullptr, plane.Rect(), x, y, left);
    plane.MouseUp(nullptr, plane.Rect(), x, y, left);
  }
  Plugin p;
};

TEST_F(NoteEnvelopePanelTest, TheSwitchOpensAndClosesThePanelAndItsLampTurnsTheEnvelopeOn) {
  VELMOR::VelmorThumpkin& main = p.main;
  VELMOR::Plane& s = main.Output.EnvelopeSwitch;
  const IRECT r = s.Rect();
  Click(s, r.L + 0.3f * r.W(), r.MH());  // the open part
  main.OnIdle();
  EXPECT_TRUE(main.EnvelopePanel.Shown);
  EXPECT_GE(main.EnvelopePanel.Curve.GetControlIndex(), 0);
  Click(s, r.L + 0.3f * r.W(), r.MH());
  main.OnIdle();
  EXPECT_FALSE(main.EnvelopePanel.Shown);
  EXPECT_LT(main.EnvelopePanel.Curve.GetControlIndex(), 0);
  const bool on = main.Core.Envelope.IsOn();
  Click(s, r.R - 0.1f * r.W(), r.MH());  // the on/off part
  EXPECT_EQ(main.Core.Envelope.IsOn(), !on);
  // A press beside the open panel closes it.
  Click(s, r.L + 0.3f * r.W(), r.MH());
  main.OnIdle();
  ASSERT_TRUE(main.EnvelopePanel.Shown);
  Click(main.EnvelopePanel.Background, 1.f, 1.f);
  main.OnIdle();
  EXPECT_FALSE(main.EnvelopePanel.Shown);
}

TEST_F(NoteEnvelopePanelTest, DraggingADecayPointOpensOneGestureAndReleasingEndsIt) {
  VELMOR::VelmorThumpkin& main = p.main;
  NoteEnvelopePanel& panel = main.EnvelopePanel;
  panel.OpenRequest = true;
  main.OnIdle();
  VELMOR::BezierSplinePoint* decay = main.Core.Envelope.PointOfTag(1);
  ASSERT_NE(decay, nullptr);
  VELMOR::Plane& curve = panel.Curve;
  const IRECT c = curve.Rect();
  const IRECT area = panel.CurveArea();
  const float x = area.L + static_cast<float>(decay->xperc) * area.W();
  const float y = area.B - static_cast<float>(decay->yperc) * area.H();
  const IMouseMod left(true, false);
  p.begun.clear();
  p.ended.clear();
  curve.MouseDown(nullptr, c, x, y, left);
  for (int i = 1; i <= 5; ++i) curve.MouseDrag(nullptr, c, x + 2.f * i, y + 1.f * i, 2.f, 1.f, left);
  EXPECT_EQ(p.begun, std::vector<int>({3})) << "\"Decay\" begins once";
  EXPECT_TRUE(p.ended.empty());
  EXPECT_TRUE(panel.GestureOpen());
  curve.MouseUp(nullptr, c, x + 10.f, y + 5.f, left);
  EXPECT_EQ(p.ended, std::vector<int>({3}));
  EXPECT_FALSE(panel.GestureOpen());
  EXPECT_EQ(panel.GestureParam(), -1);
  // Leaving the curve ends a gesture too; a second end changes nothing.
  panel.PointMoved(main.Core.Envelope.PointOfTag(0));
  EXPECT_EQ(p.begun, std::vector<int>({3, 2}));
  curve.OnMouseOut(nullptr, nullptr, c);
  curve.OnMouseOut(nullptr, nullptr, c);
  EXPECT_EQ(p.ended, std::vector<int>({3, 2}));
  // The knobs followed the drag.
  EXPECT_DOUBLE_EQ(panel.Knobs[1].Value, main.Core.Envelope.Knobs[1]);
}

// A drag on the decay line bends it: the notes' level halfway through the
// decay falls under a downward bend and rises under an upward one, the
// state is committed once the bend ends, and a double click straightens it.
TEST_F(NoteEnvelopePanelTest, DraggingALineBendsTheLevelTheNotesPlay) {
  VELMOR::VelmorThumpkin& main = p.main;
  NoteEnvelopePanel& panel = main.EnvelopePanel;
  panel.OpenRequest = true;
  main.OnIdle();
  main.Output.SetEnvelopeOn(true);
  VELMOR::NoteEnvelopeDsp& dsp = main.Core.EnvelopeDsp;
  constexpr double kRate = 48000.0;
  // The level 8.75 ms + 316 ms after a note-on (halfway through the default
  // decay), once the smoothed handles have settled.
  const auto midDecay = [&] {
    for (int i = 0; i < 48000; ++i) dsp.GetValue(kRate);
    dsp.Trigger();
    double v = 0.0;
    for (int i = 0, n = static_cast<int>((8.75 + 316.44) / 1000.0 * kRate); i < n; ++i) v = dsp.GetValue(kRate);
    return v;
  };
  const double straight = midDecay();
  VELMOR::BezierSplinePoint* peak = main.Core.Envelope.PointOfTag(0);
  VELMOR::BezierSplinePoint* decayEnd = main.Core.Envelope.PointOfTag(1);
  ASSERT_TRUE(peak != nullptr && decayEnd != nullptr);
  const IRECT area = panel.CurveArea();
  const IRECT c = panel.Curve.Rect();
  const IMouseMod left(true, false);
  struct Case {
    const char* name;
    float dy;
    int sign;  // of the level's change halfway through the decay
  } cases[] = {{"bent down", 12.f, -1}, {"bent up", -24.f, +1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double xm = 0.5 * (peak->xperc + decayEnd->xperc);
    const float x = area.L + static_cast<float>(xm) * area.W();
    const double level = VELMOR::BezierEvaluation::GetValueAt(xm, &main.Core.Envelope.Curve.Points, false);
    const float y = area.B - static_cast<float>(level) * area.H();
    const auto entries = [&] {
      return main.Core.State.Histories[static_cast<size_t>(main.Core.State.ActiveSlot)].Index();
    };
    const int32_t before = entries();
    panel.Curve.MouseDown(nullptr, c, x, y, left);
    ASSERT_EQ(panel.Bent, peak) << "the press lies on the decay line";
    for (int i = 1; i <= 4; ++i) panel.Curve.MouseDrag(nullptr, c, x, y + k.dy * i / 4.f, 0.f, k.dy / 4.f, left);
    panel.Curve.MouseUp(nullptr, c, x, y + k.dy, left);
    EXPECT_EQ(entries(), before + 1) << "the bend is one undo step";
    EXPECT_TRUE(p.begun.empty()) << "a bend moves no stage the host sees";
    const double bent = midDecay();
    EXPECT_GT(k.sign * (bent - straight), 0.01) << straight << " -> " << bent;
  }
  // A double click on the bent line makes it straight again.
  const double xm = 0.5 * (peak->xperc + decayEnd->xperc);
  const double level = VELMOR::BezierEvaluation::GetValueAt(xm, &main.Core.Envelope.Curve.Points, false);
  const float x = area.L + static_cast<float>(xm) * area.W(), y = area.B - static_cast<float>(level) * area.H();
  panel.Curve.MouseDouble(nullptr, c, x, y, left);
  EXPECT_EQ(peak->bxp, 0.5);
  EXPECT_EQ(peak->byp, 0.5);
  EXPECT_NEAR(midDecay(), straight, 1e-6);
}

// The curve's right-click menu and the selection its rows act on.
class NoteEnvelopeMenuTest : public NoteEnvelopePanelTest {
 protected:
  static constexpr const char* kSelectAllTip = "Selects all Nodes (CTRL/CMD + A)";
  static constexpr const char* kDeselectTip = "Deselect currently<br>selected Nodes";

  void SetUp() override {
    NoteEnvelopePanelTest::SetUp();
    // The rows are drawn with their words (a draw without the fonts would
    // leave the graphics' text contexts behind).
    testfonts::RegisterEmbeddedFonts(*g());
    panel().OpenRequest = true;
    p.main.OnIdle();
    ASSERT_TRUE(panel().Shown);
  }
  NoteEnvelopePanel& panel() { return p.main.EnvelopePanel; }
  VELMOR::ContextMenu& menu() { return *p.main.mHub.Menu; }
  IRECT curve() { return panel().Curve.Rect(); }
  // Where a tagged point is drawn.
  float PointX(int tag) {
    const IRECT a = panel().CurveArea();
    return a.L + static_cast<float>(p.main.Core.Envelope.PointOfTag(tag)->xperc) * a.W();
  }
  float PointY(int tag) {
    const IRECT a = panel().CurveArea();
    return a.B - static_cast<float>(p.main.Core.Envelope.PointOfTag(tag)->yperc) * a.H();
  }
  // A press at (x, y), drag steps of (dx, dy) and the release, with one button.
  void Gesture(const IMouseMod& mod, float x, float y, float dx = 0.f, float dy = 0.f, int steps = 0) {
    VELMOR::Plane& c = panel().Curve;
    c.MouseDown(nullptr, c.Rect(), x, y, mod);
    for (int i = 1; i <= steps; ++i) c.MouseDrag(nullptr, c.Rect(), x + dx * i, y + dy * i, dx, dy, mod);
    c.MouseUp(nullptr, c.Rect(), x + dx * steps, y + dy * steps, mod);
  }
  // A right click at (x, y), then a move that lets the menu take the mouse
  // and a frame that lays its rows out.
  void OpenMenuAt(float x, float y) {
    Gesture(kRight, x, y);
    panel().Curve.MouseOver(nullptr, curve(), x + 6.f, y + 6.f, IMouseMod());
    apptest::DrawWhole(*g());
  }
  // Each row's tooltip, as its drawing sets it with the pointer on it.
  std::vector<std::string> RowTips() {
    std::vector<std::string> tips;
    for (size_t i = 0; i < menu().Current.Points.size(); ++i) {
      const IRECT row = menu().Current.Points[i].Rect;
      g()->SetLastCursor(row.MW(), row.MH());
      p.main.mHub.Tips->Text.clear();
      apptest::DrawWhole(*g());
      tips.push_back(p.main.mHub.Tips->Text);
    }
    return tips;
  }
  // A left press and release on the open menu's row.
  void PressRow(size_t i) {
    ASSERT_LT(i, menu().Current.Points.size());
    const IRECT row = menu().Current.Points[i].Rect;
    const IMouseMod left(true, false);
    menu().Plane.MouseDown(nullptr, menu().Plane.Rect(), row.MW(), row.MH(), left);
    if (menu().IsOpen()) menu().Plane.MouseUp(nullptr, menu().Plane.Rect(), row.MW(), row.MH(), left);
  }
  size_t Selected() { return panel().SelectedCount(); }
  int32_t UndoEntries() {
    return p.main.Core.State.Histories[static_cast<size_t>(p.main.Core.State.ActiveSlot)].Index();
  }
  ikit::igfx::IGfx* g() { return p.GetUI(); }

  const IMouseMod kRight{false, true};
  const IMouseMod kLeft{true, false};
};

// Only a right click on the curve opens the menu; drags keep moving points
// and bending lines as they did, whichever the button.
TEST_F(NoteEnvelopeMenuTest, ARightClickOnTheCurveOpensTheSelectionRows) {
  const IRECT a = panel().CurveArea();
  struct Case {
    const char* name;
    bool right;
    float x, y, dx;
    int steps;
    bool opens;
  } cases[] = {
      {"right click on empty space", true, a.L + 0.6f * a.W(), a.T + 0.5f * a.H(), 0.f, 0, true},
      {"right click on the decay end", true, PointX(1), PointY(1), 0.f, 0, true},
      {"right drag of the decay end", true, PointX(1), PointY(1), 3.f, 4, false},
      {"left click on empty space", false, a.L + 0.6f * a.W(), a.T + 0.5f * a.H(), 0.f, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double decayX = p.main.Core.Envelope.PointOfTag(1)->xperc;
    Gesture(k.right ? kRight : kLeft, k.x, k.y, k.dx, 0.f, k.steps);
    EXPECT_EQ(menu().IsOpen(), k.opens);
    EXPECT_EQ(panel().MenuOpen, k.opens);
    if (k.steps > 0) {
      EXPECT_GT(p.main.Core.Envelope.PointOfTag(1)->xperc, decayX) << "the right drag moved the point";
    }
    if (!k.opens) continue;
    EXPECT_TRUE(menu().Plane.IgnoreMouse) << "the release that opened it presses no row";
    panel().Curve.MouseOver(nullptr, curve(), k.x + 6.f, k.y + 6.f, IMouseMod());
    EXPECT_FALSE(menu().Plane.IgnoreMouse) << "the pointer moved away from the press";
    apptest::DrawWhole(*g());
    EXPECT_EQ(RowTips(), (std::vector<std::string>{kSelectAllTip, kDeselectTip}));
    // Beside the pointer, 3 units wide and 1.5 a row, inside the curve.
    const float u = VELMOR::SizeUnitOf(&p.main.mHub);
    const IRECT anchor = menu().Current.Anchor;
    EXPECT_NEAR(anchor.W(), 3.f * u, 1e-3f);
    EXPECT_NEAR(anchor.H(), 2.f * 1.5f * u, 1e-3f);
    EXPECT_TRUE(apptest::Within(curve(), anchor));
    EXPECT_NEAR(anchor.L, k.x + 0.6f * u, 1e-3f);
    menu().Close(-100.f, -100.f);
    EXPECT_FALSE(panel().MenuOpen) << "closing clears the panel's flag";
  }
  // A right click on the ON/OFF button switches the envelope, as it did.
  const bool on = p.main.Core.Envelope.IsOn();
  Gesture(kRight, panel().SwitchRect.MW(), panel().SwitchRect.MH());
  EXPECT_NE(p.main.Core.Envelope.IsOn(), on);
  EXPECT_FALSE(menu().IsOpen());
}

// The rows select every point, start point included, and none; Ctrl+A
// toggles the same, a left press on empty space and Escape drop it.
TEST_F(NoteEnvelopeMenuTest, TheRowsSelectAllPointsAndNone) {
  const IRECT a = panel().CurveArea();
  const float emptyX = a.L + 0.6f * a.W(), emptyY = a.T + 0.5f * a.H();
  const size_t all = p.main.Core.Envelope.Curve.Points.size();
  ASSERT_EQ(all, 5u);
  OpenMenuAt(emptyX, emptyY);
  PressRow(0);
  EXPECT_FALSE(menu().IsOpen()) << "a row closes the menu";
  EXPECT_FALSE(panel().MenuOpen);
  EXPECT_EQ(Selected(), all);
  for (const auto& point : p.main.Core.Envelope.Curve.Points) EXPECT_TRUE(panel().IsSelected(point.get()));
  OpenMenuAt(emptyX, emptyY);
  EXPECT_EQ(Selected(), all) << "the right click keeps the selection";
  PressRow(1);
  EXPECT_EQ(Selected(), 0u);

  const ikit::igfx::IKeyPress escape("", 27), ctrlA("a", 65, false, true);
  const struct {
    const char* name;
    std::function<void()> drop;
  } drops[] = {
      {"left press on empty space", [&] { Gesture(kLeft, emptyX, emptyY); }},
      {"Escape", [&] { panel().Curve.OnKeyDown(nullptr, nullptr, emptyX, emptyY, escape); }},
      {"Ctrl+A again", [&] { panel().Curve.OnKeyDown(nullptr, nullptr, emptyX, emptyY, ctrlA); }},
  };
  for (const auto& d : drops) {
    SCOPED_TRACE(d.name);
    panel().Curve.OnKeyDown(nullptr, nullptr, emptyX, emptyY, ctrlA);
    ASSERT_EQ(Selected(), all);
    d.drop();
    EXPECT_EQ(Selected(), 0u);
  }
  // Closing the panel drops the selection too.
  panel().SelectAll();
  panel().CloseRequest = true;
  p.main.OnIdle();
  EXPECT_EQ(Selected(), 0u);
}

// Escape closes the menu whether it has taken the mouse yet or not, and so
// does a press beside its rows, which does nothing else.
TEST_F(NoteEnvelopeMenuTest, EscapeAndAPressBesideCloseTheMenu) {
  const IRECT a = panel().CurveArea();
  const float x = a.L + 0.6f * a.W(), y = a.T + 0.5f * a.H();
  const ikit::igfx::IKeyPress escape("", 27);
  const struct {
    const char* name;
    std::function<void()> close;
  } closes[] = {
      {"Escape on the curve", [&] { panel().Curve.OnKeyDown(nullptr, nullptr, x, y, escape); }},
      {"Escape on the menu", [&] { menu().Plane.OnKeyDown(nullptr, nullptr, x, y, escape); }},
      {"left press beside the rows", [&] { Gesture(kLeft, a.L + 0.1f * a.W(), a.B - 0.1f * a.H()); }},
  };
  for (const auto& c : closes) {
    SCOPED_TRACE(c.name);
    panel().SelectAll();
    Gesture(kRight, x, y);  // the menu still lets the mouse through
    ASSERT_TRUE(menu().IsOpen());
    c.close();
    EXPECT_FALSE(menu().IsOpen());
    EXPECT_FALSE(panel().MenuOpen);
  }
  EXPECT_EQ(Selected(), 5u) << "the press only closed the menu";
}

// With every point selected, a drag on one moves them all by the pointer's
// offset (each through the envelope's own limits), opens one host gesture
// per stage it moves, and is one undo step, as a drag of one point is.
TEST_F(NoteEnvelopeMenuTest, ADragOnASelectedPointMovesTheSelection) {
  VELMOR::NoteEnvelopeModel& env = p.main.Core.Envelope;
  const IRECT a = panel().CurveArea();
  struct Case {
    const char* name;
    bool selectAll;
    float dx, dy;  // pixels, 5 steps
  } cases[] = {{"one point", false, 2.f, 1.f}, {"all points", true, 2.f, 1.f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::array<double, 4> x{}, y{};
    for (int t = 0; t < 4; ++t) {
      x[static_cast<size_t>(t)] = env.PointOfTag(t)->xperc;
      y[static_cast<size_t>(t)] = env.PointOfTag(t)->yperc;
    }
    if (k.selectAll) panel().SelectAll();
    p.begun.clear();
    p.ended.clear();
    const int32_t before = UndoEntries();
    Gesture(kLeft, PointX(1), PointY(1), k.dx, k.dy, 5);
    EXPECT_EQ(UndoEntries(), before + 1) << "one undo step";
    const double ox = 5.0 * k.dx / a.W(), oy = -5.0 * k.dy / a.H();
    // The decay end went with the pointer.
    EXPECT_NEAR(env.PointOfTag(1)->xperc, x[1] + ox, 1e-6);
    EXPECT_NEAR(env.PointOfTag(1)->yperc, y[1] + oy, 1e-6);
    if (k.selectAll) {
      EXPECT_EQ(p.begun, std::vector<int>({2, 3, 4, 5})) << "attack, decay, sustain, release begin once each";
      EXPECT_EQ(p.ended, p.begun);
      EXPECT_NEAR(env.PointOfTag(0)->xperc, x[0] + ox, 1e-6) << "the attack peak moved along";
      EXPECT_EQ(env.PointOfTag(0)->yperc, y[0]) << "its level is fixed";
      EXPECT_NEAR(env.PointOfTag(3)->xperc, x[3] + ox, 1e-6) << "the release end moved along";
      EXPECT_NEAR(env.PointOfTag(2)->yperc, env.PointOfTag(1)->yperc, 1e-12) << "the sustain stays level";
      EXPECT_EQ(env.Curve.Points.front()->xperc, 0.0) << "the start point stays put";
      EXPECT_EQ(Selected(), 5u) << "the drag keeps the selection";
    } else {
      EXPECT_EQ(p.begun, std::vector<int>({3}));
      EXPECT_NEAR(env.PointOfTag(0)->xperc, x[0], 1e-12) << "the attack peak stayed";
    }
    for (int t = 0; t < 4; ++t)
      EXPECT_NEAR(panel().Knobs[static_cast<size_t>(t)].Value, env.Knobs[static_cast<size_t>(t)], 1e-9);
  }
}

// The open panel with every point selected and the menu open, kept as a
// picture.
using NoteEnvelopeMenuPicture = apptest::EditorPictureTest;

TEST_F(NoteEnvelopeMenuPicture, TheMenuOverTheSelectedCurve) {
  VELMOR::VelmorThumpkin& main = Main();
  NoteEnvelopePanel& panel = main.EnvelopePanel;
  panel.OpenRequest = true;
  main.OnIdle();
  main.Output.SetEnvelopeOn(true);
  panel.SelectAll();
  const IRECT a = panel.CurveArea();
  const float x = a.L + 0.45f * a.W(), y = a.T + 0.2f * a.H();
  const IMouseMod right(false, true);
  panel.Curve.MouseDown(nullptr, panel.Curve.Rect(), x, y, right);
  panel.Curve.MouseUp(nullptr, panel.Curve.Rect(), x, y, right);
  ASSERT_TRUE(main.mHub.Menu->IsOpen());
  apptest::DrawWhole(*g);
  const IRECT row = main.mHub.Menu->Current.Points.front().Rect;
  g->SetLastCursor(row.MW(), row.MH());
  apptest::KeepPicture(*g, "editor-note-envelope-menu.png");
  EXPECT_TRUE(apptest::Within(panel.Curve.Rect(), main.mHub.Menu->Current.Anchor));
}

}  // namespace
