// The note envelope's panel: the knobs' time scale, the host gestures of a
// point drag, the switch that opens and closes the panel and the lamp.
#include <gtest/gtest.h>

#include <cmath>

#include "app/NoteEnvelopePanel.h"
#include "app/VelmorThumpkin.h"
#include "platform/common/StandIn.h"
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

}  // namespace
