// The device manager's menus as the context menu shows them: each row of
// the add-device menu and of the delete-all menu drawn by its look (caption,
// separator, paste icon), with its press and hover actions.
// Thread: ui.
#include <limits>

#include "engine/DeviceManager.h"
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
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

namespace {

constexpr const char* kPasteImage = "../../../../VelmorClasses/img/b_paste.svg";

void DrawSeparator(IGfx& g, const IRECT& r, const IColor& color, float unit) {
  const IBlend blend(ikit::igfx::kBlendDefault, 0.7f);
  g.DrawLine(color, r.L + unit, r.MH(), r.R - unit, r.MH(), &blend, 0.05f * unit);
}

}  // namespace

ContextMenu::Menu DeviceManager::ToContextMenu(const DeviceMenu& menu) {
  using Look = DeviceMenuRow::Look;
  ContextMenu::Menu result;
  result.Anchor = menu.anchor;
  result.Style.FillColor = VelmorColor(Screen.Skin.MenuBackground.GetPattern());
  result.Style.BorderOn = true;
  result.Style.BorderColor = VelmorColor(Screen.Skin.MenuBorder.GetPattern());
  result.Style.Shade50 = VelmorColor(Screen.Skin.MenuHighlight.GetPattern());  // the hovered row
  for (const DeviceMenuRow& row : menu.rows) {
    ContextMenu::EntryDrawFunc draw;
    switch (row.look) {
      case Look::Blank:
        draw = [](IGfx&, const IRECT&, const IBlend&) {};
        break;
      case Look::Caption:
      case Look::CentredCaption:
        draw = [this, caption = row.caption, centred = row.look == Look::CentredCaption](IGfx& g, const IRECT& r,
                                                                                           const IBlend& blend) {
          ikit::igfx::IText style = MenuTextStyle;
          if (centred) style.mAlign = ikit::igfx::kAlignCenter;
          const IRECT box = SubRectByFraction(r, centred ? 0.9 : 0.6, 1.0, 0.5, 0.5);
          DrawTextInRect(g, box, caption, style, &blend, 0.9f);
        };
        break;
      case Look::Separator:
        draw = [this](IGfx& g, const IRECT& r, const IBlend&) {
          DrawSeparator(g, r, Screen.Skin.MenuSeparator.GetColor(), SizeUnitOf(Hub, 1.f));
        };
        break;
      case Look::WhiteSeparator:
        draw = [this](IGfx& g, const IRECT& r, const IBlend&) {
          DrawSeparator(g, r, IColor(255, 255, 255, 255), SizeUnitOf(Hub, 1.f));
        };
        break;
      case Look::PasteIcon:
        draw = [this](IGfx& g, const IRECT& r, const IBlend&) {
          if (Hub == nullptr || Hub->Images == nullptr) return;
          // Full weight while the clipboard holds a device, asked on every draw.
          const IBlend weight(ikit::igfx::kBlendDefault, DeviceInClipBoard() ? 1.f : 0.2f);
          Hub->Images->GetImage(kPasteImage, false)->Draw(g, r, &weight, 0.7f);
        };
        break;
    }
    ContextMenu::PointerFunc down = [action = row.mouseDown](float, float, const IMouseMod&) {
      if (action) action();
    };
    ContextMenu::PointerFunc over = [action = row.mouseOver](float, float, const IMouseMod&) {
      if (action) action();
    };
    result.Points.emplace_back("", [] {}, draw, IBlend(ikit::igfx::kBlendDefault, 1.f), false, down,
                               ContextMenu::DragFunc(), ContextMenu::PointerFunc(), over, true);
  }
  return result;
}

void DeviceManager::OpenAddDeviceMenu(float x, float y, int position, ThumpkinDevice* parent) {
  if (Hub == nullptr || Hub->Menu == nullptr) return;
  Hub->Menu->Open(ToContextMenu(GetAddDeviceMenu(x, y, position, parent)));
}

void DeviceManager::OpenDeleteAllDevicesMenu(float x, float y) {
  if (Hub == nullptr || Hub->Menu == nullptr) return;
  Hub->Menu->Open(ToContextMenu(GetDeleteAllDevicesMenu(x, y)));
}

}  // namespace VELMOR
