// DeviceFrame: the planes of one device type over its device (the model):
// the type's own editors, panels and drawings, put into and out of the
// editor, laid out, idled, hidden and dimmed with the device's common frame.
// DeviceFrameMembers: the on-screen part of a device's common frame, kept
// apart from the device's model: the controls panel planes (background,
// border, copy and paste buttons), the oscillogram (its plane, drawer and
// adjuster icon) with its colour popup, the side panel background, and the
// header bar's element rectangles and press state. ThumpkinDevice derives
// from it; its operations are the device's (DeviceFrame.cpp,
// DeviceColorPopup.cpp, DeviceHeader*.cpp).
// Thread: ui. Owns its planes, drawer, colours and hooks; the trash image
// belongs to the hub's image manager.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "foundation/IRECT.h"
#include "foundation/VelmorColor.h"
#include "planes/ImageManager.h"
#include "planes/Plane.h"
#include "planes/Timeout.h"
#include "widgets/Button.h"
#include "widgets/DataDrawer.h"
#include "widgets/DrawAdjuster.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class ThumpkinDevice;

class DeviceFrame {
 public:
  // The device owns its frame (ThumpkinDevice::SetFrame) and outlives it.
  explicit DeviceFrame(ThumpkinDevice& model) : device(model) {}
  virtual ~DeviceFrame() = default;
  DeviceFrame(const DeviceFrame&) = delete;
  DeviceFrame& operator=(const DeviceFrame&) = delete;

  // The device under its own class (the creator pairs the two).
  template <class T>
  T& Model() const {
    return static_cast<T&>(device);
  }

  // Puts the type's planes into the editor at consecutive z-indices from z
  // (after the common frame's), and takes them out.
  virtual void AttachPlanes(ikit::igfx::IGfx* graphics, int z) {}
  virtual void DetachPlanes(ikit::igfx::IGfx* graphics) {}
  // Lays the type's planes out; runs after the common frame's layout.
  virtual void UpdateBounds() {}
  // The type's idle step (editor refresh, render requests); after the base's.
  virtual void OnIdleGui() {}
  // Hides or shows the type's planes with the device's controls; calls
  // SetOpacity with 0 when hiding and 1 when showing.
  virtual void SetHidden(bool hide) {}
  // Applies an opacity to the type's planes: active at exactly 1, dimmed below.
  virtual void SetOpacity(float opacity) {}
  // A flag of one of the type's editor planes; nothing asks it.
  virtual bool QueryState() { return false; }

  ThumpkinDevice& device;
};

struct DeviceFrameMembers {
  // The header bar's element rectangles, by index (see headerRects).
  enum HeaderPart : int {
    Row = 0,          // the row's rectangle (an effect's without its top 5 %)
    Frame = 1,        // the outlined frame
    Inner = 2,        // inside the frame's rounded corners
    UpperBand = 3,
    LowerBand = 4,
    Pin = 5,
    Oscillogram = 6,  // also tested by the colour popup
    Power = 7,
    Solo = 8,
    Delete = 9,
    TypeLabel = 10,
    Icon = 11,
    Children = 13,
  };
  // What the last press on the header hit (pressedPart).
  enum PressedPart : int {
    PressedNone = 0,
    PressedPower = 1,
    PressedSolo = 2,
    PressedBody = 3,
    PressedDelete = 4,
    PressedPin = 6,
    PressedOscillogram = 7,
    PressedChildren = 8,
  };
  static constexpr int kColorOptionCount = 5;
  static constexpr int64_t kColorPopupMs = 500;

  DeviceFrameMembers() = default;
  DeviceFrameMembers(const DeviceFrameMembers&) = delete;
  DeviceFrameMembers& operator=(const DeviceFrameMembers&) = delete;

  Plane controlsBackground;  // name + ":P_ControlsBackGround"
  Plane controlsBorder;      // name + ":P_ControlsBorder"
  Button copyButton;         // name + ":B_Copy"
  Button pasteButton;        // name + ":B_Paste"
  Plane colorPopup;          // name + ":P_Color": the oscillogram colour popup
  std::vector<VelmorColor> colorOptions;  // the five oscillogram gradients
  Timeout colorPopupTimer;   // keeps the popup visible 500 ms after the pointer left it
  bool colorPopupCloseRequest = false;    // the next idle step removes the popup
  float controlsOpacity = -1.f;           // the opacity HideControls applied last; -1: none
  Plane sidePanelBackground;              // name + "P_SidePanelBG"
  std::function<void()> onSidePanelOpened = [] {};
  std::function<void()> onSidePanelClosed = [] {};
  int clipboardCheckCounter = 11;         // idle ticks since the paste button looked at the clipboard
  Plane deviceDraw;                       // name + ":DeviceDraw": the oscillogram over the view port
  DataDrawer oscillogram;                 // the device's output as a waveform
  // Draws the device into its area of the view port; derived devices replace it.
  std::function<void(ikit::igfx::IGfx&, const ikit::igfx::IRECT&)> drawDevice;
  VelmorColor deviceColor{ikit::igfx::IColor(255, 130, 120, 160)};  // the colour of the device type
  ImageManager::Image* trashImage = nullptr;  // the delete icon of the header bar
  // The oscillogram adjuster's content: a small wave, filled or stroked as
  // the oscillogram draws.
  DrawAdjuster::ContentFunc oscillogramIcon;

  // ---- Header bar ----
  std::array<ikit::igfx::IRECT, 14> headerRects = [] {
    std::array<ikit::igfx::IRECT, 14> rects;
    rects.fill(ikit::igfx::IRECT(0.f, 0.f, 100.f, 100.f));
    return rects;
  }();
  int pressedPart = PressedNone;
  bool deleteArmed = false;  // the delete button was clicked once; the next click deletes
  float headerBorder = 0.f;  // border line width, from HeaderLayout
  float headerCorner = 0.f;  // corner radius of the frame, from HeaderLayout
  // Draws the device's icon into a rectangle; installed by the concrete device.
  std::function<void(ikit::igfx::IGfx&, const ikit::igfx::IRECT&)> headerIcon;
};

}  // namespace VELMOR
