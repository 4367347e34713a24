// The pitch device's editor through pointer events: the grab line of a
// static value transposes the rendered kick by the dragged distance (a tenth
// of it with the right button), a double click on it returns to 0, key snap
// lands dragged curve points on whole semitones, the lines let the mouse
// through to the curve editor while the lane follows its curve, the value
// editor's drags snap to whole semitones; pictures of
// the grid and of the grab line.
#include <gtest/gtest.h>

#include <cmath>

#include "devices/models/OscillatorDevice.h"
#include "devices/models/PitchDevice.h"
#include "frames/DeviceTypes.h"
#include "frames/PitchFrame.h"
#include "tests/devices/generators/SignalMeasures.h"
#include "tests/engine/ScreenFixture.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

using VELMOR::OscillatorDevice;
using VELMOR::PitchDevice;
using VELMOR::PitchFrame;

class PitchEditorTest : public ScreenFixture {
 protected:
  PitchEditorTest() {
    VELMOR::UseThumpkinDevices(manager);
    manager.Chain.SignalLength = 9600;  // 200 ms keep the transposer quick
    osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false)->As<OscillatorDevice>();
    for (auto& p : osc->pitchCurve.Points) p->yperc = osc->KeyPosition(57.0);  // A3, 220 Hz
    pitch = manager.AddDeviceOfType(ThumpkinDevice::Pitch, -1, osc, false)->As<PitchDevice>();
    frame = static_cast<PitchFrame*>(VELMOR::test::FrameOrNull(pitch));
    OpenEditor();
    ShowSelected(pitch);
  }
  VELMOR::BezierChain& Curve() { return frame->PitchRow()->curve; }
  // The lane at a static value (in semitones), brought to the render copy
  // as a render does, and drawn.
  void UseStaticValue(double semitones) {
    pitch->pitchLane->UseValue = true;
    pitch->pitchLane->SetShownValue(semitones);
    frame->PitchRow()->SetActive(false);
    RenderKick();
    frame->OnIdleGui();
    Draw();
  }
  double MiddlePeriod() { return signal_measures::MeanPeriod(RenderKick(), 2000, 7600); }

  OscillatorDevice* osc = nullptr;
  PitchDevice* pitch = nullptr;
  PitchFrame* frame = nullptr;
};

TEST_F(PitchEditorTest, AGrabLineDragTransposesTheRenderedKick) {
  const struct {
    const char* name;
    float dyShare;  // of the area's height, down positive
    IMouseMod mod;
    double semitones;
  } cases[] = {
      {"a tenth of the height down", 0.1f, kLeft, -2.4},
      {"a fifth of the height up", -0.2f, kLeft, 4.8},
      {"the right button takes a tenth", 0.5f, kRight, -1.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseStaticValue(0.0);
    const double before = MiddlePeriod();
    ASSERT_NEAR(before, 48000.0 / 220.0, 0.5);
    const IRECT handle = frame->grabLine.handle;
    ASSERT_GT(handle.W(), 0.f) << "the grab line is drawn";
    const float x = handle.MW(), y = handle.MH();
    const float dy = c.dyShare * (frame->grabLine.area.B - frame->grabLine.area.T);
    pitch->interacted = false;
    Over(x, y);
    Down(x, y, c.mod);
    Drag(x, y + 0.5f * dy, 0.f, 0.5f * dy, c.mod);
    Drag(x, y + dy, 0.f, 0.5f * dy, c.mod);
    Up(x, y + dy, c.mod);
    EXPECT_NEAR(frame->ValueSemitones(), c.semitones, 1e-4);
    EXPECT_TRUE(pitch->interacted);
    const double ratio = before / MiddlePeriod();
    EXPECT_NEAR(ratio, std::pow(2.0, c.semitones / 12.0), 0.01);
  }
}

TEST_F(PitchEditorTest, ADoubleClickOnTheGrabLineReturnsToZero) {
  UseStaticValue(7.0);
  const IRECT handle = frame->grabLine.handle;
  ASSERT_GT(handle.W(), 0.f);
  // Away from the line nothing changes.
  DoubleClick(handle.MW(), handle.T - 20.f);
  EXPECT_NEAR(frame->ValueSemitones(), 7.0, 1e-9);
  pitch->interacted = false;
  DoubleClick(handle.MW(), handle.MH());
  EXPECT_NEAR(frame->ValueSemitones(), 0.0, 1e-9);
  EXPECT_TRUE(pitch->interacted);
}

TEST_F(PitchEditorTest, TheGrabLineWaitsForTheRenderCopyAndClampsAtTwelve) {
  pitch->pitchLane->UseValue = true;
  frame->PitchRow()->SetActive(false);
  Draw();
  EXPECT_FALSE(frame->StaticValueShown()) << "the render copy still follows the curve";
  RenderKick();
  EXPECT_TRUE(frame->StaticValueShown());
  frame->SetValueSemitones(30.0);
  EXPECT_NEAR(frame->ValueSemitones(), 12.0, 1e-9);
  frame->SetValueSemitones(-30.0);
  EXPECT_NEAR(frame->ValueSemitones(), -12.0, 1e-9);
}

TEST_F(PitchEditorTest, TheValueEditorsDragsSnapToWholeSemitones) {
  UseStaticValue(0.0);
  VELMOR::DeviceAutomation* row = frame->PitchRow();
  row->ApplyValueEditorVisibility();
  Draw();
  const IRECT v = row->variable.Rect();
  ASSERT_GT(v.W(), 0.f);
  float x = v.MW(), y = v.MH();
  Over(x, y);
  Down(x, y);
  for (int i = 0; i < 12; ++i) {
    x += 0.5f;
    y -= 3.f;
    Drag(x, y, 0.5f, -3.f);
  }
  Up(x, y);
  const double semitones = frame->ValueSemitones();
  EXPECT_GT(semitones, 0.5) << "the drag moved the value";
  EXPECT_EQ(semitones, std::round(semitones));
}

TEST_F(PitchEditorTest, KeySnapPutsPointsOnWholeSemitones) {
  const struct {
    const char* name;
    double y;
    bool snap;
    double expected;
  } cases[] = {
      {"below the midpoint: down", 0.52, true, 12.0 / 24.0},
      {"above it: up", 0.53, true, 13.0 / 24.0},
      {"at the midpoint: the lower", 12.5 / 24.0, true, 12.0 / 24.0},
      {"key snap off", 0.53, false, 0.53},
      {"outside 0..1 untouched", 1.02, true, 1.02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(PitchFrame::SnapToSemitone(c.y, c.snap), c.expected, 1e-12);
  }

  // A point dragged in the curve editor, through the line planes above it.
  bool snap = true;
  manager.Screen.KeySnap = [&snap] { return snap; };
  VELMOR::BezierChain& curve = Curve();
  const IRECT r = curve.Plane.Rect();
  const float px = r.R - 1.f, py = curve.YPercToPixel(0.5);
  const float to = curve.YPercToPixel(0.5 + 3.4 / 24.0);  // 3.4 semitones up
  Over(px, py);
  ASSERT_NE(curve.Hovered, nullptr) << "the lines let the pointer through";
  Down(px, py);
  Drag(px, py - 2.f, 0.f, -2.f);
  Drag(px, to, 0.f, to - py + 2.f);
  Up(px, to);
  EXPECT_NEAR(pitch->pitchLane->Curve().Points.back()->yperc, 15.0 / 24.0, 1e-9);
}

TEST_F(PitchEditorTest, PicturesOfTheGridAndTheGrabLine) {
  osc->oscillogramAdjuster.IsOn = true;
  RenderKick();
  manager.UpdateAllDataDrawers();
  Draw();
  KeepPicture("pitch-editor-grid.png");
  EXPECT_GT(frame->grid.area.H(), 0.f);
  UseStaticValue(5.0);
  const IRECT handle = frame->grabLine.handle;
  Over(handle.MW(), handle.MH());
  Draw();
  KeepPicture("pitch-editor-grab-line.png");
  EXPECT_TRUE(frame->grabLine.hovered);
}

}  // namespace
}  // namespace enginetest
