// The editor under a theme that gives every skin key a colour of its own,
// drawn next to the default theme: every widget on screen changes. Pictures
// under test-output/app/theme-*.png.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "curves/BezierChain.h"
#include "devices/models/WaveDesignerDevice.h"
#include "frames/WaveDesignerFrame.h"
#include "graphics/IControl.h"
#include "render/BezierEvaluation.h"
#include "tests/app/SkinEditorFixture.h"
#include "tests/support/DeviceFrames.h"

namespace {

using ikit::igfx::IRECT;

using ThemePicture = apptest::SkinEditorTest;

// Every control on screen (attached, shown, at least 2 x 2 units) whose
// rectangle shows no changed pixel, named; those inside `awaiting` aside.
std::string Unchanged(ikit::igfx::IGfx& g, const apptest::Pixels& before, const apptest::Pixels& after,
                      const IRECT& awaiting = IRECT()) {
  std::string out;
  for (int i = 0; i < g.NControls(); ++i) {
    ikit::igfx::IControl* control = g.GetControl(i);
    if (control == nullptr || control->IsHidden()) continue;
    const IRECT r = control->GetRECT().Intersect(IRECT(0.f, 0.f, 1200.f, 500.f));
    if (r.W() < 2.f || r.H() < 2.f) continue;
    if (awaiting.Contains(r)) continue;
    if (before.ChangedShare(after, r) == 0.0)
      out += "\n  " + std::to_string(i) + " (" + std::to_string(static_cast<int>(r.L)) + ", " +
             std::to_string(static_cast<int>(r.T)) + ", " + std::to_string(static_cast<int>(r.R)) + ", " +
             std::to_string(static_cast<int>(r.B)) + ")";
  }
  return out;
}

TEST_F(ThemePicture, EveryWidgetOfTheWholeEditorChanges) {
  const auto [before, after] = DrawBothThemes("theme-editor");
  EXPECT_EQ(Unchanged(*g, before, after), "");
}

// A device of each kind with an editor of its own, shown.
struct ShownDevice {
  const char* name;
  VELMOR::ThumpkinDevice::Type type;
};

TEST_F(ThemePicture, EveryWidgetOfTheDeviceEditorsChanges) {
  using T = VELMOR::ThumpkinDevice;
  const ShownDevice devices[] = {{"theme-eq", T::EQ},           {"theme-oscillator", T::Oscillator},
                                 {"theme-distortion", T::Distortion}, {"theme-saturator", T::Saturator},
                                 {"theme-multiband", T::Multiband}, {"theme-room", T::Room},
                                 {"theme-tool", T::Tool},       {"theme-sampler", T::Sampler}};
  for (const ShownDevice& shown : devices) {
    SCOPED_TRACE(shown.name);
    VELMOR::ThumpkinDevice* device = AddShown(shown.type);
    ASSERT_NE(device, nullptr);
    const auto [before, after] = DrawBothThemes(shown.name);
    EXPECT_EQ(Unchanged(*g, before, after), "");
  }
}

TEST_F(ThemePicture, EveryWidgetOfTheRangeSelectorChanges) {
  OpenRangeSelector();
  const auto [before, after] = DrawBothThemes("theme-range-selector");
  EXPECT_EQ(Unchanged(*g, before, after), "");
}

TEST_F(ThemePicture, EveryWidgetOfThePresetPageChanges) {
  OpenPresetPage();
  const auto [before, after] = DrawBothThemes("theme-preset-page");
  EXPECT_EQ(Unchanged(*g, before, after), "");
}

TEST_F(ThemePicture, EveryWidgetOfTheConversionPanelChanges) {
  OpenConversion();
  const auto [before, after] = DrawBothThemes("theme-conversion");
  EXPECT_EQ(Unchanged(*g, before, after), "");
}

// The wave designer's bend highlight under the default theme: a press on a
// segment of the designer's curve bends it, and the segment's box lights in
// the key's amber ("Devices.WaveDesigner.LineHighlight" is named by no link
// of the default theme and shows its own base colour, #ffb300).
TEST_F(ThemePicture, TheWaveDesignersBentSegmentLightsAmber) {
  VELMOR::VelmorThumpkin& m = Main();
  VELMOR::ThumpkinDevice* oscillator = AddShown(VELMOR::ThumpkinDevice::Type::Oscillator);
  ASSERT_NE(oscillator, nullptr);
  auto* oscFrame = dynamic_cast<VELMOR::OscillatorFrame*>(VELMOR::test::FrameOrNull(oscillator));
  ASSERT_NE(oscFrame, nullptr);
  VELMOR::WaveTable& table = oscFrame->link.Window().Table;
  ASSERT_FALSE(table.Waves.empty());
  oscFrame->link.OpenWaveDesigner(&table, table.Waves.front().get());
  m.OnIdle();
  VELMOR::ThumpkinDevice* designer = nullptr;
  for (VELMOR::ThumpkinDevice* d : m.DesignerChain.GetAllDevices())
    if (d != nullptr && d->As<VELMOR::WaveDesignerDevice>() != nullptr) designer = d;
  ASSERT_NE(designer, nullptr);
  m.DesignerChain.SelectDevice(designer, false);
  m.OnIdle();
  auto* frame = dynamic_cast<VELMOR::WaveDesignerFrame*>(VELMOR::test::FrameOrNull(designer));
  ASSERT_NE(frame, nullptr);
  VELMOR::BezierChain& curve = frame->chain;
  EXPECT_EQ(curve.HandleColor.GetColor(), WebColor("#ffb300"));

  // The falling segment from the peak to the trough, pressed at its middle.
  ASSERT_EQ(curve.Points.size(), 4u);
  const float x = curve.XPercToPixel(0.5);
  const float y = curve.YPercToPixel(VELMOR::BezierEvaluation::GetValueAt(0.5, &curve.Points, true));
  const IRECT box = curve.GetSegmentBox(curve.Points[1].get());
  // A point inside the segment's box, clear of the curve's line.
  const int px = static_cast<int>(box.L + 0.8f * box.W()), py = static_cast<int>(box.T + 0.2f * box.H());
  const apptest::Pixels before = Keep("editor-wave-designer.png");
  const IRECT plane = curve.Plane.Rect();
  const ikit::igfx::IMouseMod left(true, false);
  curve.Plane.MouseDown(nullptr, plane, x, y, left);
  for (int i = 1; i <= 8; ++i) curve.Plane.MouseDrag(nullptr, plane, x, y + 8.f * i, 0.f, 8.f, left);
  EXPECT_EQ(curve.Mode, VELMOR::kCurveModeBendDrag);
  const apptest::Pixels bent = Keep("editor-wave-designer-bend.png");
  curve.Plane.MouseUp(nullptr, plane, x, y + 64.f, left);
  ASSERT_FALSE(before.Data.empty());
  const auto channels = [](uint32_t v) {
    return std::array<int, 3>{static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                              static_cast<int>(v & 0xff)};
  };
  const size_t at = static_cast<size_t>(py) * static_cast<size_t>(before.Width) + static_cast<size_t>(px);
  const auto [r0, g0, b0] = channels(before.Data[at]);
  const auto [r1, g1, b1] = channels(bent.Data[at]);
  EXPECT_GT(r1 - r0, 20) << "redder";
  EXPECT_GT(r1 - r0, g1 - g0) << "more red than green is added: amber";
  EXPECT_LE(b1, b0) << "no blue is added";
}

}  // namespace
