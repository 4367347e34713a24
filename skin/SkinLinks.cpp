// The skin colour keys of the device frames and the tooltip.
// Thread: setup. Owns nothing.
#include "skin/SkinLinks.h"

#include <utility>

#include "engine/DeviceScreen.h"
#include "widgets/ToolTips.h"

namespace VELMOR {

namespace {

void LinkSkinColor(VelmorColor& color, SkinColors& members, const char* key) {
  if (VelmorColor* member = members.Find(key)) color.SetLink(member);
}

}  // namespace

void LinkDeviceScreenSkin(DeviceScreen& screen, SkinColors& members) {
  DeviceScreen::Colors& skin = screen.Skin;
  const std::pair<VelmorColor*, const char*> rows[] = {
      {&skin.BGOn, "DeviceCtrl.BG.On"},
      {&skin.BGOff, "DeviceCtrl.BG.Off"},
      {&skin.SwitchOn, "DeviceCtrl.Switch.On"},
      {&skin.Border, "DeviceCtrl.Border"},
      {&skin.BorderDesigner, "DeviceCtrl.Border.WTD"},
      {&skin.BorderSelected, "DeviceCtrl.Border.Selected"},
      {&skin.FunctionFade, "DeviceCtrl.Function.Fade"},
      {&skin.MenuSeparator, "DeviceManager.Menu.Separator"},
      {&skin.MenuBackground, "DeviceManager.Menu.BG"},
      {&skin.MenuBorder, "DeviceManager.Menu.Border"},
      {&skin.MenuHighlight, "DeviceManager.Menu.Highlight"},
  };
  for (const auto& [color, key] : rows) LinkSkinColor(*color, members, key);
}

void LinkToolTipSkin(ToolTips& tips, SkinColors& members) {
  LinkSkinColor(tips.Style.FillColor, members, "Plug.ToolTips.BG");
  LinkSkinColor(tips.Style.TextColor, members, "Plug.ToolTips.Text");
  LinkSkinColor(tips.Style.BorderColor, members, "Plug.ToolTips.Border");
}

}  // namespace VELMOR
