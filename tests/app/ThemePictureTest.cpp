// The editor under a theme that gives every skin key a colour of its own,
// drawn next to the default theme: every widget on screen changes. Pictures
// under test-output/app/theme-*.png.
#include <gtest/gtest.h>

#include <string>

#include "graphics/IControl.h"
#include "tests/app/SkinEditorFixture.h"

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

}  // namespace
