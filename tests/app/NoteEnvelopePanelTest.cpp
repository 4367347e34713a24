// The note envelope's panel: the knobs' time scale, the host gestures of a
// point drag, the switch that opens and closes the panel and the lamp, and
// the bends of its lines as the notes play them.
#include <gtest/gtest.h>

#include <cmath>

#include "app/NoteEnvelopeDsp.h"
#include "app/NoteEnvelopePanel.h"
#include "app/VelmorThumpkin.h"
#include "platform/common/StandIn.h"
#include "render/BezierEvaluation.h"
#include "tests/app/TestPlugin.h"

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
  VELMOR::Plane& s = main.EnvelopeSwitch;
  const IRECT r = s.Rect();
  Click(s, r.L + 0.3f * r.W(), r.MH());  // the open part
  main.OnIdle();
  EXPECT_TRUE(main.EnvelopePanel.Shown);
  EXPECT_GE(main.EnvelopePanel.Curve.GetControlIndex(), 0);
  Click(s, r.L + 0.3f * r.W(), r.MH());
  main.OnIdle();
  EXPECT_FALSE(main.EnvelopePanel.Shown);
  EXPECT_LT(main.EnvelopePanel.Curve.GetControlIndex(), 0);
  const bool on = main.Envelope.IsOn();
  Click(s, r.R - 0.1f * r.W(), r.MH());  // the on/off part
  EXPECT_EQ(main.Envelope.IsOn(), !on);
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
  VELMOR::BezierSplinePoint* decay = main.Envelope.PointOfTag(1);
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
  EXPECT_TRUE(panel.GestureOpen);
  curve.MouseUp(nullptr, c, x + 10.f, y + 5.f, left);
  EXPECT_EQ(p.ended, std::vector<int>({3}));
  EXPECT_FALSE(panel.GestureOpen);
  EXPECT_EQ(panel.GestureParam, -1);
  // Leaving the curve ends a gesture too; a second end changes nothing.
  panel.PointMoved(main.Envelope.PointOfTag(0));
  EXPECT_EQ(p.begun, std::vector<int>({3, 2}));
  curve.OnMouseOut(nullptr, nullptr, c);
  curve.OnMouseOut(nullptr, nullptr, c);
  EXPECT_EQ(p.ended, std::vector<int>({3, 2}));
  // The knobs followed the drag.
  EXPECT_DOUBLE_EQ(panel.Knobs[1].Value, main.Envelope.Knobs[1]);
}

// A drag on the decay line bends it: the notes' level halfway through the
// decay falls under a downward bend and rises under an upward one, the
// state is committed once the bend ends, and a double click straightens it.
TEST_F(NoteEnvelopePanelTest, DraggingALineBendsTheLevelTheNotesPlay) {
  VELMOR::VelmorThumpkin& main = p.main;
  NoteEnvelopePanel& panel = main.EnvelopePanel;
  panel.OpenRequest = true;
  main.OnIdle();
  main.SetEnvelopeOn(true);
  VELMOR::NoteEnvelopeDsp& dsp = main.EnvelopeDsp;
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
  VELMOR::BezierSplinePoint* peak = main.Envelope.PointOfTag(0);
  VELMOR::BezierSplinePoint* decayEnd = main.Envelope.PointOfTag(1);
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
    const double level = VELMOR::BezierEvaluation::GetValueAt(xm, &main.Envelope.Curve.Points, false);
    const float y = area.B - static_cast<float>(level) * area.H();
    const auto entries = [&] { return main.State.Histories[static_cast<size_t>(main.State.ActiveSlot)].Index(); };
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
  const double level = VELMOR::BezierEvaluation::GetValueAt(xm, &main.Envelope.Curve.Points, false);
  const float x = area.L + static_cast<float>(xm) * area.W(), y = area.B - static_cast<float>(level) * area.H();
  panel.Curve.MouseDouble(nullptr, c, x, y, left);
  EXPECT_EQ(peak->bxp, 0.5);
  EXPECT_EQ(peak->byp, 0.5);
  EXPECT_NEAR(midDecay(), straight, 1e-6);
}

}  // namespace
