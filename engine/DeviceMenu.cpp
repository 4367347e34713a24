// The device manager's menus: the add-device menu (one row per kind of its
// list that the menu offers and the chain takes, two separators and the
// paste row) and the delete-all menu, as context-menu records.
// Thread: ui.
#include "engine/DeviceMenu.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/DeviceManager.h"
#include "foundation/Logger.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"

namespace VELMOR {
namespace {

using Type = ThumpkinDevice::Type;
using Look = DeviceMenuLook;
using MenuPoint = ContextMenu::MenuPoint;

// One row of the add-device menu: its look, caption, the type it adds and
// the name of its hover log line (none: no line).
struct RowPlan {
  Look look;
  std::string caption;
  Type type = Type::None;
  std::string hoverName;
};

// The rows of the add-device menu for the kinds a chain takes: a blank row,
// the kinds of each section in list order with a line before the effects
// and a white line before the tools, then the paste row.
std::vector<RowPlan> AddRows(const DeviceKinds& kinds, bool designer) {
  using Section = DeviceKind::MenuSection;
  std::vector<RowPlan> rows{{Look::Blank, "", Type::None, ""}};
  for (const auto& [section, line] : {std::pair{Section::Sources, Look::Blank},
                                      std::pair{Section::Effects, Look::Separator},
                                      std::pair{Section::Tools, Look::WhiteSeparator}}) {
    if (line != Look::Blank) rows.push_back({line, "", Type::None, ""});
    for (const DeviceKind& kind : kinds.list)
      if (kind.section == section && kind.TakenBy(designer))
        rows.push_back({Look::Caption, std::string(kind.caption), kind.type, std::string(kind.hoverName)});
  }
  rows.push_back({Look::PasteIcon, "", Type::None, "Paste"});
  return rows;
}

// Rows are one size unit (times the menu scaling) high and the menu eight
// wide; its top-left corner is the click point.
ikit::igfx::IRECT MenuAnchor(const VELMOR::Hub* hub, float scaling, float x, float y, size_t rows) {
  const float unit = hub != nullptr && hub->Master != nullptr ? hub->Master->GetSizeUnit(1.f) : 0.f;
  const float step = unit * scaling;
  return ikit::igfx::IRECT(x, y, x + 8.f * step, y + static_cast<float>(rows) * step);
}

// A row without a caption of its own (it is drawn by its draw function),
// the default blend, an action that does nothing; a press runs `mouseDown`
// and leaves the menu open until the release closes it.
MenuPoint MenuRow(ContextMenu::EntryDrawFunc draw, std::function<void()> mouseDown, std::function<void()> mouseOver,
              bool customDraw) {
  MenuPoint point("", [] {}, std::move(draw));
  point.CustomDraw = customDraw;
  point.OnMouseDown = [down = std::move(mouseDown)](float, float, const ikit::igfx::IMouseMod&) {
    if (down) down();
  };
  if (mouseOver)
    point.OnMouseOver = [over = std::move(mouseOver)](float, float, const ikit::igfx::IMouseMod&) { over(); };
  return point;
}

}  // namespace

ContextMenu::Menu DeviceManager::GetAddDeviceMenu(float x, float y, int position, ThumpkinDevice* parent) {
  Logger::Log("[Thumpkin:DeviceManager]GetAddDeviceMenu()");
  mMenuPosition = position;
  mMenuHasParent = parent != nullptr;
  mMenuParent = parent != nullptr ? parent->weak_from_this() : std::weak_ptr<ThumpkinDevice>();
  MenuTextStyle = ikit::igfx::IText();
  MenuTextStyle.mAlign = ikit::igfx::kAlignNear;
  MenuTextStyle.mFGColor = Links.MenuTextColor();

  ContextMenu::Menu menu;
  for (const RowPlan& plan : AddRows(Chain.Kinds, Chain.IsDesignerChain)) {
    std::function<void()> mouseDown;
    if (plan.look == Look::Caption) {
      // The rows read the latest menu's position and parent when pressed.
      mouseDown = [this, type = plan.type] {
        if (AddMenuDevice(type) != nullptr) TableUserInteraction = true;
      };
    } else if (plan.look == Look::PasteIcon) {
      mouseDown = [this] {
        const std::shared_ptr<ThumpkinDevice> parentDevice = mMenuParent.lock();
        if (mMenuHasParent && !parentDevice) return;  // the parent left the tree while the menu was open
        RequestPaste(parentDevice.get(), mMenuPosition, false);
        TableUserInteraction = true;
      };
    }
    std::function<void()> mouseOver;
    if (!plan.hoverName.empty())
      mouseOver = [name = plan.hoverName] { Logger::Log("menu point mouse over: " + name); };
    menu.Points.push_back(MenuRow(Links.MenuRowDrawer(plan.look, plan.caption), std::move(mouseDown),
                              std::move(mouseOver), true));
  }
  menu.Anchor = MenuAnchor(Hub, Links.UIScaling(), x, y, menu.Points.size());
  return menu;
}

ContextMenu::Menu DeviceManager::GetDeleteAllDevicesMenu(float x, float y) {
  ContextMenu::Menu menu;
  menu.Points.push_back(MenuRow(Links.MenuRowDrawer(Look::CentredCaption, "Delete all devices"),
                            [this] {
                              DeleteAllRequested = true;
                              CommitAfterDeleteAll = true;
                            },
                            {}, false));
  menu.Anchor = MenuAnchor(Hub, Links.UIScaling(), x, y, 1);
  return menu;
}

ThumpkinDevice* DeviceManager::AddMenuDevice(ThumpkinDevice::Type type) {
  const std::shared_ptr<ThumpkinDevice> parent = mMenuParent.lock();
  if (mMenuHasParent && !parent) {
    Logger::Log("[Thumpkin:DeviceManager] the menu's parent device is gone");
    return nullptr;
  }
  return AddDeviceOfType(type, mMenuPosition, parent.get(), true);
}

}  // namespace VELMOR
