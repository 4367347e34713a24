// The device manager's menus: the add-device menu (one row per device kind
// the chain accepts, two separators and the paste row) and the delete-all
// menu.
// Thread: ui.
#include "engine/DeviceMenu.h"

#include "engine/DeviceManager.h"
#include "foundation/Logger.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"

namespace VELMOR {
namespace {

using Type = ThumpkinDevice::Type;
using Look = DeviceMenuRow::Look;

// The rows of the add-device menu in order: look, caption, the type added,
// the chains that show the row, the name of its hover log line.
struct RowSpec {
  Look look;
  const char* caption;
  Type type;
  bool mainChain;
  bool designerChain;
  const char* hoverName;
};

constexpr RowSpec kAddRows[] = {
    {Look::Blank, "", Type::None, true, true, nullptr},
    {Look::Caption, "Oscillator", Type::Oscillator, true, false, "OSC"},
    {Look::Caption, "Wave Design", Type::WaveDesigner, false, true, "DESIGN"},
    {Look::Caption, "Wave Select", Type::WaveSelector, false, true, "SELECT"},
    {Look::Caption, "Sampler", Type::Sampler, true, true, "SAMPLE"},
    {Look::Separator, "", Type::None, true, true, nullptr},
    {Look::Caption, "Envelope", Type::Envelope, true, true, "ENV"},
    {Look::Caption, "Equalizer", Type::EQ, true, true, "EQ"},
    {Look::Caption, "Pitch", Type::Pitch, true, true, "PITCH"},
    {Look::Caption, "Saturator", Type::Saturator, true, true, "SAT"},
    {Look::Caption, "Clipper", Type::Clipper, true, true, "CLIP"},
    {Look::Caption, "Distortion", Type::Distortion, true, false, "DISTORT"},
    {Look::Caption, "Reverb", Type::Room, true, true, "REVERB"},
    {Look::WhiteSeparator, "", Type::None, true, true, nullptr},
    {Look::Caption, "Tool", Type::Tool, true, true, "TOOL"},
    {Look::PasteIcon, "", Type::None, true, true, "Paste"},
};

// Rows are one size unit (times the menu scaling) high and the menu eight
// wide; its top-left corner is the click point.
ikit::igfx::IRECT MenuAnchor(const VELMOR::Hub* hub, float scaling, float x, float y, size_t rows) {
  const float unit = hub != nullptr && hub->Master != nullptr ? hub->Master->GetSizeUnit(1.f) : 0.f;
  const float step = unit * scaling;
  return ikit::igfx::IRECT(x, y, x + 8.f * step, y + static_cast<float>(rows) * step);
}

}  // namespace

DeviceMenu DeviceManager::GetAddDeviceMenu(float x, float y, int position, ThumpkinDevice* parent) {
  Logger::Log("[Thumpkin:DeviceManager]GetAddDeviceMenu()");
  mMenuPosition = position;
  mMenuHasParent = parent != nullptr;
  mMenuParent = parent != nullptr ? parent->weak_from_this() : std::weak_ptr<ThumpkinDevice>();
  MenuTextStyle = ikit::igfx::IText();
  MenuTextStyle.mAlign = ikit::igfx::kAlignNear;
  MenuTextStyle.mFGColor = Links.MenuTextColor();

  DeviceMenu menu;
  for (const RowSpec& spec : kAddRows) {
    if (!(IsDesignerChain ? spec.designerChain : spec.mainChain)) continue;
    DeviceMenuRow row;
    row.look = spec.look;
    row.caption = spec.caption;
    row.deviceType = spec.type;
    if (spec.look == Look::Caption) {
      // The rows read the latest menu's position and parent when clicked.
      row.mouseDown = [this, type = spec.type] {
        if (AddMenuDevice(type) != nullptr) TableUserInteraction = true;
      };
    } else if (spec.look == Look::PasteIcon) {
      row.mouseDown = [this] {
        const std::shared_ptr<ThumpkinDevice> parentDevice = mMenuParent.lock();
        if (mMenuHasParent && !parentDevice) return;  // the parent left the tree while the menu was open
        RequestPaste(parentDevice.get(), mMenuPosition, false);
        TableUserInteraction = true;
      };
    }
    if (spec.hoverName != nullptr)
      row.mouseOver = [name = std::string(spec.hoverName)] { Logger::Log("menu point mouse over: " + name); };
    menu.rows.push_back(std::move(row));
  }
  menu.anchor = MenuAnchor(Hub, Links.UIScaling(), x, y, menu.rows.size());
  return menu;
}

DeviceMenu DeviceManager::GetDeleteAllDevicesMenu(float x, float y) {
  DeviceMenu menu;
  DeviceMenuRow row;
  row.look = Look::CentredCaption;
  row.caption = "Delete all devices";
  row.mouseDown = [this] {
    DeleteAllRequested = true;
    CommitAfterDeleteAll = true;
  };
  menu.rows.push_back(std::move(row));
  menu.anchor = MenuAnchor(Hub, Links.UIScaling(), x, y, 1);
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
