// Each effect device's frame as the user sees it: the device selected under
// an oscillator, its header row, lane rows and own planes drawn, kept as a
// picture per device type under test-output/devices/.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "devices/models/EQDevice.h"
#include "frames/DeviceTypes.h"
#include "frames/EQFrame.h"
#include "frames/FilterFrame.h"
#include "tests/engine/ScreenFixture.h"

namespace enginetest {
namespace {

class EffectFramesPictureTest : public ScreenFixture {};

// The EQ shows bands over the spectrum of a kick it filtered.
void ShowSpectrum(ThumpkinDevice* device) {
  auto* eq = device->As<VELMOR::EQDevice>();
  // The editor belongs to the frame and not to the device, so this needs a device whose frame
  // already exists.
  auto& editor = static_cast<VELMOR::EQFrame*>(VELMOR::test::FrameOrNull(eq))->editor;
  editor.AddFilter(60.0, VELMOR::EQMath::HighPass, 0.707, -2.7);
  editor.AddFilter(110.0, VELMOR::EQMath::Bell, 1.5, 6.0);
  editor.AddFilter(2500.0, VELMOR::EQMath::Bell, 2.0, -8.0);
  // The rate is set before SyncDeviceState so that the bands are taken over for 48 kHz, the rate
  // at which the kick below is made.
  eq->processing->sampleRate = 48000.0;
  eq->SyncDeviceState();
  std::vector<double> kick(24000);
  for (size_t i = 0; i < kick.size(); ++i) {
    const double t = double(i) / 48000.0;
    // The phase in cycles is 45t + 4(1 - e^(-30t)), so the pitch is 45 + 120e^(-30t): it starts at
    // 165 Hz and falls to 45 Hz. The level decays with e^(-6t) to about 5 % after the half second.
    kick[i] = std::sin(2.0 * std::numbers::pi * (45.0 * t + 4.0 * (1.0 - std::exp(-t * 30.0)))) * std::exp(-t * 6.0);
  }
  // The kick is put where the processing keeps its wet signal, so render can be called directly
  // without a pass through the manager.
  eq->processing->wetLeft = kick;
  eq->processing->wetRight = kick;
  eq->processing->render();
  VELMOR::test::FrameOf(*eq).OnIdleGui();  // the frame takes the spectrum
}

TEST_F(EffectFramesPictureTest, EachEffectSelectedShowsItsFrame) {
  VELMOR::UseThumpkinDevices(manager);
  manager.Chain.SignalLength = 24000;
  ThumpkinDevice* osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
  struct Shot {
    ThumpkinDevice::Type type;
    const char* file;
    // May be empty; the device is then drawn with its start values.
    std::function<void(ThumpkinDevice*)> setup;
  } shots[] = {
      {ThumpkinDevice::EQ, "eq-frame.png", ShowSpectrum},
      {ThumpkinDevice::Saturator, "saturator-frame.png", nullptr},
      {ThumpkinDevice::Clipper, "clipper-frame.png",
       [](ThumpkinDevice* d) {
         // Own lanes start at index 4, after the four common ones, so 4 is the ceiling and 6 the
         // softness. The ceiling is stored as an amplitude, and 0.5 is -6.02 dB.
         d->lanes[4]->Value = 0.5;   // ceiling -6 dB
         d->lanes[6]->Value = 40.0;  // softness
       }},
      {ThumpkinDevice::Room, "room-frame.png", nullptr},
      {ThumpkinDevice::Disperser, "disperser-frame.png", nullptr},
      {ThumpkinDevice::Distortion, "distortion-frame.png", nullptr},
      {ThumpkinDevice::Multiband, "multiband-frame.png", nullptr},
      {ThumpkinDevice::Filter, "filter-frame.png",
       [](ThumpkinDevice* d) {
         d->lanes[5]->Value = 4.0;  // Q
         d->lanes[7]->Value = 0.0;  // low-pass
       }},
  };
  OpenEditor();
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.file);
    ThumpkinDevice* device = manager.AddDeviceOfType(shot.type, -1, osc, false);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(VELMOR::test::FrameOrNull(device), nullptr);
    // The setup runs before the device is selected and drawn, so the picture shows the changed
    // settings.
    if (shot.setup) shot.setup(device);
    ShowSelected(device);
    KeepPicture(shot.file);
    EXPECT_TRUE(device->IsSelected());
  }
}

// Without the main window (no pitch axis beside the work area) the EQ's and
// the filter's keyboards lie along the bottom of the device's drawing area,
// a strip of 8 % of its height (12 at least).
TEST_F(EffectFramesPictureTest, WithoutTheMainWindowTheKeyboardsLieAlongTheDrawingAreasBottom) {
  VELMOR::UseThumpkinDevices(manager);
  ThumpkinDevice* osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
  OpenEditor();
  // The layout checked below holds only without a pitch axis, so the test stops here if the screen
  // has one.
  ASSERT_EQ(manager.Screen.View.Pitch, nullptr);
  for (ThumpkinDevice::Type type : {ThumpkinDevice::EQ, ThumpkinDevice::Filter}) {
    SCOPED_TRACE(VELMOR::ThumpkinDeviceKinds().Tag(type));
    ThumpkinDevice* device = manager.AddDeviceOfType(type, -1, osc, false);
    ShowSelected(device);
    const IRECT area = VELMOR::test::FrameOf(*device).GetDrawRect(true, true, true, true);
    // Whole pixels, cut downwards: an area 410 high gives 32.8 and so 32, while one 100 high gives
    // 8 and is raised to 12.
    const float strip = std::max(12.f, std::trunc(0.08f * area.H()));
    if (auto* eq = device->As<VELMOR::EQDevice>()) {
      const VELMOR::EQGUI& editor = static_cast<VELMOR::EQFrame*>(VELMOR::test::FrameOrNull(eq))->editor;
      // The EQ's plane keeps the whole area and its keyboard lies over the bottom of it. The
      // filter's display, in the other branch, ends where its keyboard begins.
      EXPECT_EQ(editor.FreqBridge.Plane.Rect(), area);
      EXPECT_EQ(editor.KeyBoard.Plane.Rect().H(), strip);
      EXPECT_EQ(editor.KeyBoard.Plane.Rect().B, area.B);
    } else {
      const auto& frame = static_cast<VELMOR::FilterFrame&>(VELMOR::test::FrameOf(*device));
      EXPECT_EQ(frame.keyboard.Plane.Rect(), IRECT(area.L, area.B - strip, area.R, area.B));
      EXPECT_EQ(frame.display.Rect(), IRECT(area.L, area.T, area.R, area.B - strip));
      // The keys run along the strip, low notes on the left.
      const IRECT low = frame.keyboard.KeyRect(0.0, frame.keyboard.Plane.Rect(), frame.keyboard.Settings.Angle, false);
      EXPECT_NEAR(low.L, area.L, 1e-3f);
      EXPECT_NEAR(low.B, area.B, 1e-3f);
      EXPECT_LT(low.W(), low.H());
    }
    manager.DeleteDeviceNow(device);
  }
}

TEST_F(EffectFramesPictureTest, RightButtonDragsOverAnEffectEditorMoveTheWorkArea) {
  VELMOR::UseThumpkinDevices(manager);
  manager.Chain.SignalLength = 24000;
  ThumpkinDevice* osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
  OpenEditor();
  for (ThumpkinDevice::Type type : {ThumpkinDevice::EQ, ThumpkinDevice::Filter, ThumpkinDevice::Multiband}) {
    SCOPED_TRACE(VELMOR::ThumpkinDeviceKinds().Tag(type));
    ThumpkinDevice* device = manager.AddDeviceOfType(type, -1, osc, false);
    manager.SelectDevice(device, false);
    manager.UpdateHideFromTableStates();
    manager.UpdateAttachOrder();
    manager.UpdateBounds();
    Draw();
    standin::Clock::AdvanceMs(300);
    Draw();
    // The devices' full text is taken before the drag, so that a lane or setting moved by it shows
    // up as a difference afterwards.
    const std::string lanes = manager.DevicesToString();
    // The view is reset for each device, so that the state compared below doesn't depend on how
    // far the previous drag went.
    time.ResetView(false, false);
    const std::string before = time.GetViewState();
    Down(700.f, 300.f, kRight);
    // Each step passes the new position and its distance from the last one: 760 - 700 = 60 and 280
    // - 300 = -20. The two steps together move by 120 and -40.
    Drag(760.f, 280.f, 60.f, -20.f, kRight);
    Drag(820.f, 260.f, 60.f, -20.f, kRight);
    Up(820.f, 260.f, kRight);
    EXPECT_NE(time.GetViewState(), before) << "the work area followed the drag";
    // The editor's own view and the device's settings stayed as they were.
    if (auto* eq = device->As<VELMOR::EQDevice>()) {
      // The EQ's bands are points of this curve, and a new EQ has two points, so a band added by
      // the press would raise the count.
      EXPECT_EQ(eq->Curve().Points.size(), 2u) << "no band was added";
    }
    EXPECT_EQ(manager.DevicesToString(), lanes);
    manager.DeleteDeviceNow(device);
  }
}

}  // namespace
}  // namespace enginetest

#include "frames/DistortionFrame.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {
namespace {

TEST_F(EffectFramesPictureTest, TheDistortionsPreviewRowOpensTheSidePanelAndExpandsTheEditor) {
  VELMOR::UseThumpkinDevices(manager);
  manager.Chain.SignalLength = 24000;
  ThumpkinDevice* osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
  ThumpkinDevice* device = manager.AddDeviceOfType(ThumpkinDevice::Distortion, -1, osc, false);
  auto& frame = *static_cast<VELMOR::DistortionFrame*>(VELMOR::test::FrameOrNull(device));
  // Checked before the device is selected: the editor then has a small rectangle at negative
  // coordinates, where it can't cover anything or be clicked.
  EXPECT_EQ(frame.EditorRect(), IRECT(-10.f, -10.f, -9.f, -9.f)) << "outside the window while not selected";
  OpenEditor();
  ShowSelected(device);
  const IRECT row = frame.preview->Rect();
  // The clicks beside the preview land 5 from the row's left edge, so the row must be wide enough
  // to contain that point.
  ASSERT_GT(row.W(), 10.f);
  const IRECT square = frame.PreviewRect();
  EXPECT_FALSE(device->viewState.SidePanelIsOpen);
  Click(row.L + 5.f, row.MH());
  EXPECT_TRUE(device->viewState.SidePanelIsOpen) << "a click beside the preview opens the side panel";
  EXPECT_TRUE(frame.editorAttached);
  // Read again after the click, because the rectangle moves from outside the window into the side
  // panel once that is open.
  const IRECT editor = frame.EditorRect();
  EXPECT_GT(editor.W(), 0.f);
  EXPECT_GE(editor.L, 0.f) << "inside the side panel";
  // The preview square answers differently from the rest of its row: a click on it expands the
  // editor and leaves the panel open instead of toggling it.
  Click(square.MW(), square.MH());
  EXPECT_TRUE(frame.expanded) << "a click on the preview expands the editor";
  EXPECT_TRUE(device->viewState.SidePanelIsOpen);
  // The same point that opened the panel now closes it, and the editor is detached along with it.
  Click(row.L + 5.f, row.MH());
  EXPECT_FALSE(device->viewState.SidePanelIsOpen) << "and a second click beside it closes the panel";
  EXPECT_FALSE(frame.editorAttached);
}

}  // namespace
}  // namespace enginetest
