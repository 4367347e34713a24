// The main object's skin colours: built with the default theme, followed by
// the tooltip and both device managers' frames, repainted by the colour
// manager's idle step once an editor is open.
#include <gtest/gtest.h>

#include "colors/ColorManager.h"
#include "tests/app/TestPlugin.h"
#include "widgets/ToolTips.h"

namespace {

using apptest::Plugin;
using ikit::igfx::IColor;
using ikit::igfx::IPattern;

// Follows theme colours from the colour manager's base colours through its outputs to the places
// that show them. The construction test needs neither editor nor idle tick, the link test
// evaluates the outputs after each edit, and the repaint test depends on its order of ticks,
// opening and cleaning.
TEST(SkinColorsTest, ConstructAppliesTheDefaultThemeToEveryKey) {
  Plugin p;
  VELMOR::ColorManager& colors = *p.main.mHub.Colors;
  EXPECT_EQ(colors.Outputs.size(), 365u);
  EXPECT_EQ(colors.SkinName, "VelmorThumpkinSkin");
  EXPECT_EQ(colors.CurrentThemeText, colors.ExportTheme());
  // Addresses are compared: the output must point at the skin's own entry, not at one of equal
  // colour.
  EXPECT_EQ(colors.Outputs.front().Target, p.main.Skin.Find("Presets.Panel.BG"));
  EXPECT_EQ(p.main.Skin.Find("Options.SwitchOn")->GetColor(), IColor(255, 97, 194, 121));
}

TEST(SkinColorsTest, TheTooltipAndTheDeviceFramesFollowTheTheme) {
  Plugin p;
  VELMOR::ColorManager& colors = *p.main.mHub.Colors;
  const struct {
    const char* key;
    VELMOR::VelmorColor* linked;
  } rows[] = {
      {"Plug.ToolTips.BG", &p.main.mHub.Tips->Style.FillColor},
      {"Plug.ToolTips.Text", &p.main.mHub.Tips->Style.TextColor},
      {"Plug.ToolTips.Border", &p.main.mHub.Tips->Style.BorderColor},
      {"DeviceCtrl.BG.On", &p.main.MainChain->Screen.Skin.BGOn},
      {"DeviceCtrl.Border.WTD", &p.main.DesignerChain.Screen.Skin.BorderDesigner},
      {"DeviceManager.Menu.BG", &p.main.DesignerChain.Screen.Skin.MenuBackground},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    colors.FindBaseColor(row.key)->Color->SetPattern(IPattern(IColor(255, 0, 0, 255)));
    // The edit above changes a base colour only; this call carries it to the outputs.
    colors.EvaluateOutputs();
    EXPECT_EQ(row.linked->GetColor(), IColor(255, 0, 0, 255));
  }
}

TEST(SkinColorsTest, TheThemeRepaintsTheEditorOnceOneIsOpen) {
  standin::ResetAll();
  standin::Clock::UseManual(true, 1'000'000'000ull);
  Plugin p;
  VELMOR::ColorManager& colors = *p.main.mHub.Colors;
  EXPECT_TRUE(colors.RefreshRequest) << "raised while the default theme was applied";
  // A tick without an editor must leave the request standing for the editor that opens later.
  p.main.OnIdle();
  EXPECT_TRUE(colors.RefreshRequest) << "no editor yet";
  ikit::igfx::IGfx* g = p.OpenEditor();
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(colors.RefreshRequest);
  // Clears what opening left dirty, so IsDirty below reports only the evaluation and the tick. No
  // colour changes in between: evaluating alone must lead to a repaint.
  g->SetAllControlsClean();
  colors.EvaluateOutputs();
  p.main.OnIdle();
  ikit::igfx::IRECTList dirty;
  EXPECT_TRUE(g->IsDirty(dirty));
  standin::ResetAll();
}

}  // namespace
