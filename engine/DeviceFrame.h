// DeviceFrame: a device on screen, observing its device (the model). Its
// plane is the device's row in the manager's table (the header bar); it
// holds the common frame every device has (DeviceFrameMembers: the controls
// panel with the copy and paste buttons, the oscillogram with its colour
// popup, the side panel background, the header bar's element rectangles and
// press state; its operations in DeviceFrame.cpp, DeviceColorPopup.cpp and
// DeviceHeader*.cpp). A device type derives its own frame from it for its
// own editors, panels and drawings, put into and out of the editor, laid
// out, idled, hidden and dimmed with the common frame.
// Thread: ui. Owns its planes, drawer, colours, hooks and lane table (with
// the lanes' rows, which hold the lanes' curves while they live); the device
// and the manager are observed. The manager builds and owns the frame, keeps
// the device alive while the frame lives and has the device observe it once
// it is built (DeviceManager::DeviceShown); the frame's destruction ends that.
// The trash image belongs to the hub's image manager.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/IRECT.h"
#include "foundation/VelmorColor.h"
#include "planes/ImageManager.h"
#include "planes/Plane.h"
#include "planes/Timeout.h"
#include "planes/VarTable.h"
#include "render/DeviceFrameHooks.h"
#include "widgets/Button.h"
#include "widgets/DataDrawer.h"
#include "widgets/DrawAdjuster.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class DeviceAutomation;
class DeviceManager;
class LaneModel;
class ThumpkinDevice;

// The common frame's members (the frame's own planes and press state).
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
  // The device's row in the manager's table, remembered by the manager's
  // lookup (DeviceManager::GetVariableByDevice), which checks it.
  std::weak_ptr<VarTable::Var> treeEntry;
  Plane deviceDraw;                       // name + ":DeviceDraw": the oscillogram over the view port
  DataDrawer oscillogram;                 // the device's output as a waveform
  // Draws the device into its area of the view port; derived devices replace it.
  std::function<void(ikit::igfx::IGfx&, const ikit::igfx::IRECT&)> drawDevice;
  VelmorColor deviceColor{ikit::igfx::IColor(255, 130, 120, 160)};  // the colour of the device type
  ImageManager::Image* trashImage = nullptr;  // the delete icon of the header bar
  // The oscillogram adjuster on the header bar, bound to the device's
  // settings (ThumpkinDevice::oscillogramAdjuster).
  DrawAdjuster oscillogramControl;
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

class DeviceFrame : public Plane, public DeviceFrameMembers, public DeviceFrameHooks {
 public:
  // Builds the common frame over the device (its lanes, identity and
  // processing part made already) for the manager whose table shows it: the
  // row's plane under the device's name with the header bar's callbacks,
  // the colours, popup, buttons, oscillogram, controls panel and side panel.
  DeviceFrame(ThumpkinDevice& model, DeviceManager& manager);
  virtual ~DeviceFrame();
  DeviceFrame(const DeviceFrame&) = delete;
  DeviceFrame& operator=(const DeviceFrame&) = delete;

  // ---- The common frame (DeviceFrame.cpp, DeviceColorPopup.cpp) --------------
  // Puts the device's planes into the editor: the oscillogram and the lanes
  // from z on, the controls above the device-controls panel. Nothing until
  // the manager's table or one of its devices is attached.
  void Attach(ikit::igfx::IGfx* graphics, int z);
  void Detach(ikit::igfx::IGfx* graphics);
  // Lays the frame out from the view port and the device-controls panel,
  // then runs the type's UpdateBounds.
  void UpdateBaseBounds();
  // Hides or shows the controls panel, lanes and own planes; applies the
  // controls opacity: 1 selected, DeviceInactiveWeight pinned, else 0.
  void HideControls(bool hide);
  // Opens or closes the side panel; a width of -1 keeps the width.
  void SetSidePanel(bool open, float width);
  // The device's drawing area in the view port.
  ikit::igfx::IRECT GetDrawRect(bool limitTop, bool limitBottom, bool keepHorizontal, bool noExtension) const;
  // The adjuster's change callback, then the display plane of device drawings redraws.
  void RefreshOscillogram();
  // Applies an opacity to the device's own planes through SetOpacity (0.1
  // while the main menu is open) when it differs from the last one applied.
  void SetControlsOpacity(float opacity);
  // ConstructFrame's steps: the oscillogram's adjuster and drawer over the
  // device's settings; the drawing plane, the controls' panels and the side
  // panel's background.
  void BindOscillogram();
  void BuildPanels();
  void DrawColorOptions(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  // The device's oscillogram over the work area, while it is on and the
  // solo state lets it show.
  void DrawOscillogram(ikit::igfx::IGfx& g);
  // Behind the side panel: the window's background.
  void DrawSidePanelBackground(ikit::igfx::IGfx& g);
  void PickColorOption(float x, float y);
  // The common frame's share of the idle step (a pending popup close, the
  // lanes' curves, the paste button's look after the clipboard), then the
  // type's OnIdleGui.
  void Idle();

  // ---- The header bar (DeviceHeader*.cpp) ------------------------------------
  // The header bar's callbacks on the row's plane.
  void RemoteFunctions();
  void HeaderLayout(const ikit::igfx::IRECT& rect);
  void DrawHeader(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  void ShowHeaderToolTip(float x, float y);
  void OnHeaderMouseDown(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnHeaderMouseDrag(float x, float y, float dx, float dy, const ikit::igfx::IMouseMod& mod);
  void OnHeaderMouseUp(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnHeaderMouseDouble(float x, float y, const ikit::igfx::IMouseMod& mod);
  void OnHeaderMouseOver(float x, float y);
  void OnHeaderMouseOut(ikit::igfx::IGfx* graphics);
  // The selected colour option (its index clamped into the list) as the
  // oscillogram's line colour, with the view port's display scale.
  void ApplyOscillogramColor();

  // ---- The device type's own planes --------------------------------------------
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
  // Takes the work area's zoom options (DeviceScreen::Zoom) into the type's
  // own zoomable views; run when the frame is built and when they change.
  virtual void ApplyZoomOptions() {}

  // ---- The lane table ----------------------------------------------------------
  // The row of one of the device's lanes; null for null or a lane of
  // another device.
  DeviceAutomation* RowOf(const LaneModel* lane) const;
  // Appends a row for the lane (built from its options), or an empty row;
  // the constructor builds the rows of the device's lane layout with them.
  DeviceAutomation& AddLaneRow(LaneModel& lane);
  void AddLaneSpacerRow();
  // The colour a lane's row links to: a common lane's, the skin colour of
  // the lane's own colour key, else the base lane colour.
  VelmorColor& LaneColorOf(const LaneModel& lane) const;
  // The model's calls: the same, and the idle step.
  void LaneAdded(LaneModel& lane) override { AddLaneRow(lane); }
  void LaneSpacerAdded() override { AddLaneSpacerRow(); }
  void ModelIdle() override { Idle(); }
  // The oscillogram adjuster shows the lock look when the views ask for it
  // (DeviceViews::ShowsLock), else the lamp.
  void ViewsLockChanged() override;

  ThumpkinDevice& device;
  DeviceManager& manager;  // the manager whose table shows the frame (its screen, hub and tree)
  // The controls panel's table: the lane rows and spacers in the device's
  // lane layout, then the rows the device type's frame adds.
  VarTable laneTable;
  // The rows of the device's lanes, in the device's lane order.
  std::vector<DeviceAutomation*> laneRows;

 private:
  // The frame's planes, colours, popup, buttons and oscillogram.
  void ConstructFrame();
};

// A device type's frame over its own model class M, which it reaches typed
// as `model` (the same object as `device`).
template <class M>
class DeviceFrameFor : public DeviceFrame {
 public:
  using Model = M;
  DeviceFrameFor(M& modelIn, DeviceManager& managerIn) : DeviceFrame(modelIn, managerIn), model(modelIn) {}

  M& model;
};

}  // namespace VELMOR
