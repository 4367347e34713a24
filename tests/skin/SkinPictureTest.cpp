// The device frames in the default theme: a device manager's skin record
// linked to the skin colours as the main object links it, a small tree
// (a selected source, an effect switched off, a splitter) and the add-device
// menu, kept as pictures under test-output/devices/.
#include <algorithm>

#include "skin/SkinLinks.h"
#include "skin/SkinSetup.h"
#include "tests/engine/ScreenFixture.h"

namespace enginetest {
namespace {

class SkinPictureTest : public ScreenFixture {
 protected:
  SkinPictureTest() {
    VELMOR::SetupSkinColors(colors, members);
    VELMOR::LinkDeviceScreenSkin(manager.Screen, members);
  }
  // The frames' colours: the skin members they are linked to.
  VELMOR::VelmorColor& Skin(const char* key) { return *members.Find(key); }

  VELMOR::SkinColors members;
  VELMOR::ColorManager colors{nullptr};
};

TEST_F(SkinPictureTest, TheDeviceTreeTakesTheDefaultTheme) {
  auto osc = AddSource(manager, "OSC", 1.0, 1.0);
  auto tool = AddEffect(manager, "TOOL", 0.5, osc.get());
  auto bands = AddSplitter(manager, "MB", {0.3, 0.3, 0.4});
  tool->DeviceIsOn = false;
  OpenEditor();
  manager.SelectDevice(osc.get(), false);
  manager.UpdateAttachOrder();
  Draw();
  KeepPicture("device-tree-default-theme.png");

  // The header reads the theme through the links.
  VELMOR::DeviceScreen::Colors& skin = manager.Screen.Skin;
  EXPECT_EQ(skin.BGOn.GetColor(), Skin("DeviceCtrl.BG.On").GetColor());
  EXPECT_EQ(skin.SwitchOn.GetColor(), Skin("DeviceCtrl.Switch.On").GetColor());
  EXPECT_EQ(skin.MenuBackground.GetPattern().NStops(), 1);
  // A change of the theme reaches the frames at the next evaluation.
  colors.FindBaseColor("DeviceCtrl.Switch.On")->Color->SetPattern(ikit::igfx::IPattern(IColor(255, 0, 0, 255)));
  colors.EvaluateOutputs();
  EXPECT_EQ(skin.SwitchOn.GetColor(), IColor(255, 0, 0, 255));
}

TEST_F(SkinPictureTest, TheAddDeviceMenuTakesTheDefaultTheme) {
  auto a = AddSource(manager, "A", 1.0, 1.0);
  OpenEditor();
  Draw();
  manager.Table.UpdateVarRects();
  const auto row = manager.GetVariableByDevice(a.get());
  const auto& top = *manager.Table.GetVars();
  const auto behind = std::find(top.begin(), top.end(), row) + 1;
  ASSERT_NE(behind, top.end());
  const IRECT r = (*behind)->Rect;
  Click(r.MW(), r.MH());
  ASSERT_TRUE(hub.Menu->IsOpen());
  Draw();
  KeepPicture("add-device-menu-default-theme.png");
}

}  // namespace
}  // namespace enginetest
