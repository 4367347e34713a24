// The main object's shared styles: the copy order decides what each copy
// holds, the linked colours follow theme edits, the fixed ones do not.
// Thread: ui (the test's main thread).
#include "app/SharedStyles.h"

#include <gtest/gtest.h>

#include "foundation/ColorFunctions.h"
#include "skin/SkinTable.h"
#include "tests/app/TestPlugin.h"

namespace {

using ikit::igfx::IColor;

// Compares colours by the first stop of the pattern that GetPattern returns, which for a linked
// colour is the skin's. The first test fills a bare set of styles, Fill before FillAutomation, and
// reads the finished copies. The second takes the styles of a constructed plug-in, writes into the
// skin's entries in place and reads the same colours again.
IColor FirstStop(VELMOR::VelmorColor& color) { return color.GetPattern().GetStop(0).mColor; }

// The match is exact because the expected value goes through the same scaling function; source is
// the colour before scaling.
void ExpectScaled(const IColor& scaled, const IColor& source, float k) {
  EXPECT_EQ(scaled, VELMOR::ScaleColorBrightness(source, k));
}

TEST(SharedStylesTest, CopiesAreSnapshotsInTheFillOrder) {
  VELMOR::SkinColors skin;
  VELMOR::SharedStyles s;
  s.Fill(skin);
  s.FillAutomation();
  EXPECT_TRUE(s.ButtonStyle.BorderOn);
  EXPECT_TRUE(s.DeviceListStyle.BorderOn);
  EXPECT_FALSE(s.LoopLengthStyle.BorderOn) << "copied from the device list style while it held the defaults";
  EXPECT_FALSE(s.OptionsStyle.BorderOn);
  EXPECT_TRUE(s.PanelButtonStyle.BorderOn);
  // FirstStop sees one of these two stops, so this count is all that is checked of the second.
  EXPECT_EQ(s.ButtonStyle.FillColor.Pattern.NStops(), 2);
  ExpectScaled(FirstStop(s.SampleBrowserOptionsStyle.FillColor), FirstStop(s.ButtonStyle.FillColor), 0.7f);
  // (Its own pattern: the colour shows its skin link.)
  ExpectScaled(s.WavePanelStyle.FillColor.Pattern.GetStop(0).mColor, FirstStop(s.OptionsStyle.FillColor), 0.8f);
  EXPECT_EQ(FirstStop(s.ToolAccent), FirstStop(s.ButtonStyle.FillColor));
  // The button's border is on and this one's is off, yet the fills agree: the style is no plain
  // copy of ButtonStyle.
  EXPECT_EQ(FirstStop(s.LoopLengthStyle.FillColor), FirstStop(s.ButtonStyle.FillColor));
  EXPECT_EQ(s.LoopLengthStyle.TextStyle.mTextEntryBGColor, WebColor("#1b153e"));
  EXPECT_EQ(s.LoopLengthStyle.BorderWidth, 0.5f);
  EXPECT_EQ(FirstStop(s.OptionsStyle.FillColor), WebColor("#252177"));
  EXPECT_EQ(FirstStop(s.PanelButtonStyle.FillColor), WebColor("#191553"));
  EXPECT_EQ(FirstStop(s.SampleView), WebColor("#d4cfe8"));
  EXPECT_FLOAT_EQ(s.MenuBackgroundStyle.FillBlend.mWeight, 0.9f);
  EXPECT_FLOAT_EQ(s.AutomationStyle.CornerRadius, 0.309017f);
  EXPECT_FALSE(s.AutomationStyle.BorderOn);
  // The order is alpha, red, green, blue: opaque, no red, full green, 192 of blue.
  EXPECT_EQ(FirstStop(s.AutomationStyle.BorderColor), IColor(255, 0, 255, 192));
  EXPECT_EQ(s.NoteEnvelopeStyle.BorderWidth, 3.f);
  EXPECT_EQ(FirstStop(s.OptionsControls.VarBackground), WebColor("#0a0a31"));
  EXPECT_EQ(FirstStop(s.OptionsControls.Knob), WebColor("#3d37a9"));
  EXPECT_EQ(FirstStop(s.OptionsControls.Slider), WebColor("#0eb4a0"));
  EXPECT_EQ(FirstStop(s.OptionsControls.SwitchOn), WebColor("#61c279"));
  // The result differs from OptionsStyle: its fill is the value background #0a0a31 instead of the
  // fill #252177, and its border is on.
  VELMOR::PlaneStyle manager = s.DeviceManagerStyle();
  EXPECT_EQ(FirstStop(manager.FillColor), WebColor("#0a0a31")) << "the options style's value background";
  EXPECT_EQ(manager.TextStyle.mAlign, ikit::igfx::kAlignNear);
  EXPECT_TRUE(manager.BorderOn);
}

TEST(SharedStylesTest, LinkedColoursFollowTheThemeAndFixedOnesDoNot) {
  apptest::Plugin p;  // the skin colours carry the default theme
  VELMOR::SharedStyles& s = p.main.Styles;
  struct Case {
    const char* key;
    VELMOR::VelmorColor* color;
  } linked[] = {
      {"Menu.DeviceControls.BG", &s.DeviceControlsStyle.FillColor},
      {"Devices.OSC.WaveTable.WaveOptions.BG", &s.WavePanelStyle.FillColor},
      {"Devices.OSC.WaveTable.WaveOptions.Border", &s.WavePanelStyle.BorderColor},
      {"Devices.OSC.WaveTable.WaveOptions.Text", &s.WavePanelStyle.TextColor},
      {"Devices.OSC.WaveTable.WaveOptions.Var.BG", &s.WavePanelControls.VarBackground},
      {"Devices.OSC.WaveTable.WaveOptions.Knob", &s.WavePanelControls.Knob},
      {"Devices.OSC.WaveTable.WaveOptions.Slider", &s.WavePanelControls.Slider},
      {"Devices.OSC.WaveTable.WaveOptions.SwitchOn", &s.WavePanelControls.SwitchOn},
      {"Devices.OSC.WaveTable.WaveOptions.TE.BG", &s.WavePanelControls.EntryBackground},
      {"Devices.OSC.WaveTable.WaveOptions.TE.Border", &s.WavePanelControls.EntryBorder},
      {"UI.RangeSelector.Panel.BG", &s.NoteEnvelopeStyle.FillColor},
      {"UI.RangeSelector.Panel.Border", &s.NoteEnvelopeStyle.BorderColor},
  };
  const IColor edited(255, 1, 2, 3);
  // Both are read before the loop, as the skin entries stay edited from then on.
  const IColor buttonBefore = FirstStop(s.ButtonStyle.FillColor);
  const IColor knobBefore = FirstStop(s.OptionsControls.Knob);
  for (const auto& c : linked) {
    SCOPED_TRACE(c.key);
    VELMOR::VelmorColor* skin = p.main.Skin.Find(c.key);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(FirstStop(*c.color), FirstStop(*skin)) << "the theme's colour";
    // Only the skin entry is written, with no EvaluateOutputs call, so the next check passes only
    // if the linked colour looks the entry up when asked. A copied colour would still hold the
    // theme's value.
    skin->Pattern = ikit::igfx::IPattern(edited);
    EXPECT_EQ(FirstStop(*c.color), edited);
  }
  EXPECT_EQ(FirstStop(s.ButtonStyle.FillColor), buttonBefore);
  // The loop changed WavePanelControls.Knob through its link; the options' knob must not follow.
  EXPECT_EQ(FirstStop(s.OptionsControls.Knob), knobBefore);
}

}  // namespace
