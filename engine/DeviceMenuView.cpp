// The device manager's menus on screen: how each row of the add-device menu
// and of the delete-all menu draws by its look (caption, separator, paste
// icon), and the menus' colours.
// Thread: ui.
#include "engine/DeviceManager.h"
#include "engine/ScreenHelpers.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/ImageManager.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IGfx;
using ikit::igfx::IRECT;

namespace {

// A line at the row's middle, one size unit in from both ends.
void DrawSeparator(IGfx& g, const IRECT& r, const IColor& color, float unit) {
  const IBlend blend(ikit::igfx::kBlendDefault, 0.7f);
  g.DrawLine(color, r.L + unit, r.MH(), r.R - unit, r.MH(), &blend, 0.05f * unit);
}

}  // namespace

ContextMenu::EntryDrawFunc DeviceManager::MenuRowDrawing(DeviceMenuLook look, const std::string& caption) {
  switch (look) {
    case DeviceMenuLook::Caption:
    case DeviceMenuLook::CentredCaption:
      return [this, caption, centred = look == DeviceMenuLook::CentredCaption](IGfx& g, const IRECT& r,
                                                                            const IBlend& blend) {
        ikit::igfx::IText style = MenuTextStyle;
        if (centred) style.mAlign = ikit::igfx::kAlignCenter;
        style.mFGColor = Links.MenuTextColor();
        DrawTextInRect(g, SubRectByFraction(r, centred ? 0.9 : 0.6, 1.0, 0.5, 0.5), caption, style, &blend, 0.9f);
      };
    case DeviceMenuLook::Separator:
      return [this](IGfx& g, const IRECT& r, const IBlend&) {
        DrawSeparator(g, r, Screen.Skin.MenuSeparator.GetColor(), SizeUnitOf(Hub, 1.f));
      };
    case DeviceMenuLook::WhiteSeparator:
      return [this](IGfx& g, const IRECT& r, const IBlend&) {
        DrawSeparator(g, r, IColor(255, 255, 255, 255), SizeUnitOf(Hub, 1.f));
      };
    case DeviceMenuLook::PasteIcon:
      return [this](IGfx& g, const IRECT& r, const IBlend&) {
        if (Hub == nullptr || Hub->Images == nullptr) return;
        // Full weight while the clipboard holds a device, asked on every draw.
        const IBlend weight(ikit::igfx::kBlendDefault, DeviceInClipBoard() ? 1.f : 0.2f);
        Hub->Images->GetImage(kPasteImage, false)->Draw(g, r, &weight, 0.7f);
      };
    case DeviceMenuLook::Blank:
      break;
  }
  return [](IGfx&, const IRECT&, const IBlend&) {};
}

void DeviceManager::StyleMenu(ContextMenu::Menu& menu) {
  menu.Style.FillColor = VelmorColor(Screen.Skin.MenuBackground.GetPattern());
  menu.Style.BorderOn = true;
  menu.Style.BorderColor = VelmorColor(Screen.Skin.MenuBorder.GetPattern());
  menu.Style.Shade50 = VelmorColor(Screen.Skin.MenuHighlight.GetPattern());  // the hovered row
}

void DeviceManager::OpenAddDeviceMenu(float x, float y, int position, ThumpkinDevice* parent) {
  if (Hub == nullptr || Hub->Menu == nullptr) return;
  ContextMenu::Menu menu = GetAddDeviceMenu(x, y, position, parent);
  StyleMenu(menu);
  Hub->Menu->Open(std::move(menu));
}

void DeviceManager::OpenDeleteAllDevicesMenu(float x, float y) {
  if (Hub == nullptr || Hub->Menu == nullptr) return;
  ContextMenu::Menu menu = GetDeleteAllDevicesMenu(x, y);
  StyleMenu(menu);
  Hub->Menu->Open(std::move(menu));
}

}  // namespace VELMOR
