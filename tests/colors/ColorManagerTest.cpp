// Registration marks skin colours as registry colours, and evaluation reaches
// every widget colour linked to them.
#include <gtest/gtest.h>

#include "colors/ColorManager.h"

namespace {

using ikit::igfx::IColor;
using ikit::igfx::IPattern;
using VELMOR::ColorManager;
using VELMOR::VelmorColor;

TEST(ColorManagerTest, EvaluationReachesLinkedWidgetColours) {
  ColorManager manager(nullptr);
  manager.ClearBaseColors();
  manager.ClearOutputs();
  VelmorColor skin(IColor(255, 10, 20, 30));
  VelmorColor widget;
  widget.SetLink(&skin);
  manager.RegisterColor("Plug.ToolTips.BG", &skin);
  manager.RegisterColor("Unbound", nullptr);
  EXPECT_TRUE(skin.Registered);
  ASSERT_EQ(manager.Outputs.size(), 2u);
  EXPECT_EQ(manager.Outputs[0].Color.GetColor(), IColor(255, 10, 20, 30));
  EXPECT_EQ(manager.Outputs[1].Color.GetColor(), IColor(255, 0, 0, 0));
  EXPECT_EQ(manager.FindOutput("nothing"), nullptr);

  manager.FindBaseColor("Plug.ToolTips.BG")->Color->SetPattern(IPattern(IColor(255, 255, 0, 0)));
  manager.EvaluateOutputs();
  EXPECT_EQ(widget.GetColor(), IColor(255, 255, 0, 0));
  EXPECT_TRUE(skin.Registered);  // assignment keeps the member's own flag
}

TEST(ColorManagerTest, CopiesOfARegistryColourFollowIt) {
  ColorManager manager(nullptr);
  VelmorColor skin(IColor(255, 1, 2, 3));
  manager.RegisterColor("Key", &skin);
  skin.GetColor();  // resolved once: linked to itself
  VelmorColor copy = skin;
  EXPECT_FALSE(copy.Registered);
  skin.SetPattern(IPattern(IColor(255, 9, 9, 9)));
  EXPECT_EQ(copy.GetColor(), IColor(255, 9, 9, 9));
}

}  // namespace
