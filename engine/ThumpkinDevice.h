// ThumpkinDevice: the base of every device of a kick. Its plane is the
// device's row in the device manager's table; it carries the device's
// identity (type, tag, id), its flags (on, solo, pinned, collapsed), its
// processing part, its automation lanes (the common mix or volume, gain,
// pan and width lanes first), the operations through which the manager,
// the render and the state text reach the derived device, and the derived
// device's frame (DeviceFrame), which holds its own planes.
// A device type derives its model from this class: it constructs its
// processing part, calls ConstructDevice, adds its own lanes with AddLane and
// hands its own state to the render only through SyncDeviceState and
// DeviceStateEquals. Its planes live in its frame, built by its creator
// (DeviceManager::CreatorOf<Model, Frame>).
// Thread: ui. The render worker never reads a device: what it needs is
// copied into the processing part when a render starts.
// Owns its lane table (and through its rows the lanes) and shares its
// processing part with the render's item tree; the hub, the main object and
// the manager are observed.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DeviceAutomation.h"
#include "render/DeviceDSP.h"
#include "engine/DeviceFrame.h"
#include "engine/DeviceViews.h"
#include "foundation/Storage.h"
#include "planes/Plane.h"
#include "planes/VarTable.h"
#include "widgets/DrawAdjuster.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class DeviceManager;
class Hub;
class VelmorThumpkin;

class ThumpkinDevice : public Plane,
                       public DeviceFrameMembers,
                       public std::enable_shared_from_this<ThumpkinDevice> {
 public:
  using DeviceDSP = VELMOR::DeviceDSP;
  using DeviceAutomation = VELMOR::DeviceAutomation;

  // Values are stored in states; the tag names the device's element.
  enum Type : int {
    None = 0,
    Oscillator = 1,
    WaveDesigner = 2,
    WaveSelector = 3,
    Envelope = 4,
    EQ = 5,
    Sampler = 6,
    Pitch = 7,
    Saturator = 8,
    Clipper = 9,
    Distortion = 10,
    Tool = 11,
    Room = 12,
    Disperser = 13,
    Multiband = 14,
    Filter = 15,
  };
  static constexpr int kTypeCount = 15;

  ThumpkinDevice();
  virtual ~ThumpkinDevice();
  ThumpkinDevice(const ThumpkinDevice&) = delete;
  ThumpkinDevice& operator=(const ThumpkinDevice&) = delete;

  // The common frame: names the device's plane, stores its identity, gives
  // it a fresh id and creates the common lanes (their states go to `dsp`,
  // whose effect flag must already be set).
  void ConstructDevice(VELMOR::Hub* hub, const std::string& name, Type type, std::shared_ptr<DeviceDSP> dsp,
                       VelmorThumpkin* owner, DeviceManager* manager);

  // One automation lane as a device asks for it (AddLane).
  struct LaneOptions {
    std::string key;    // the lane's element in the state text; unique within the device
    std::string label;  // the row's caption
    double low = 0.0;   // range and default in shown units
    double high = 1.0;
    double def = 0.5;
    std::string unit;
    std::string toolTipTitle = "Device Automation";
    double curveEnds = 1.0;      // height (0..1) of both ends of the flat default curve
    double rowLength = 1.0;      // the row's height weight in the lane table
    double labelFraction = 0.5;  // share of the row the label takes
    DeviceAutomation::Converter fromDisplay = [](double x) { return x; };  // shown -> stored
    DeviceAutomation::Converter toDisplay = [](double x) { return x; };    // stored -> shown
  };
  // Adds a lane after the ones there are: a row of the lane table, a value
  // editor over `Value`, a curve, and its render copy appended to `dsp`'s
  // lane states (the processing part reads it as OwnLane(i), i counting the
  // device's own lanes from 0 in the order they were added). Every change
  // of the lane raises needsUpdate. Call it after ConstructDevice.
  DeviceAutomation* AddLane(const LaneOptions& options);

  // The concrete device under its own class; null when it is of another.
  template <class T>
  T* As() {
    return dynamic_cast<T*>(this);
  }
  template <class T>
  const T* As() const {
    return dynamic_cast<const T*>(this);
  }

  // The frame of the concrete device (its own planes); null when it has none.
  DeviceFrame* GetFrame() const { return frame.get(); }
  void SetFrame(std::unique_ptr<DeviceFrame> deviceFrame);

  // "TH-OSC" ... "TH-FILT"; empty outside 1..15. TagToType: the exact,
  // case-sensitive tag, else 0.
  std::string TypeToTag() const { return TypeToTag(type); }
  static std::string TypeToTag(Type type);
  static Type TagToType(const std::string& tag);

  // The device's row has depth 0 (its parent is the table's root).
  bool IsTopLevel();
  // The device's row is its manager's selected row.
  bool IsSelected() const;
  // The base idle step, run by the manager for every device on every tick:
  // the device's own idle step, then the parent link of envelopes and EQs.
  void OnIdle();

  // The common state text (DeviceBaseText.cpp): identity, every lane, the
  // oscillogram and frame settings, the stored views, then the device's own
  // text (slot 0).
  std::string BaseStateToString();
  // Reads the device's element (`item`, parsed from `text`) into the
  // device: the common state, then the device's own part through slot 1
  // (which sees neither the children nor the common elements). Missing
  // elements keep their fields; numbers a field cannot hold count as
  // missing. False when an element could not be read: reading stopped
  // there and the fields read before keep their new values (logged; never
  // throws). Selects the device when the text says it was selected.
  bool StringToBaseState(const StorageProcessor::StorageItem* item, const std::string& text);

  // ---- The frame on screen (DeviceFrame.cpp, DeviceColorPopup.cpp) ----------
  // Puts the device's planes into the editor: the oscillogram and the lanes
  // from z on, the controls above the device-controls panel. Nothing until
  // the manager's table or one of its devices is attached.
  void Attach(ikit::igfx::IGfx* graphics, int z);
  void Detach(ikit::igfx::IGfx* graphics);
  // Lays the frame out from the view port and the device-controls panel,
  // then runs slot 4.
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
  // Applies an opacity to the device's own planes through slot 10 (0.1 while
  // the main menu is open) when it differs from the last one applied.
  void SetControlsOpacity(float opacity);
  void DrawColorOptions(ikit::igfx::IGfx& g, const ikit::igfx::IRECT& r);
  void PickColorOption(float x, float y);

  // ---- The header bar (DeviceHeader*.cpp) ------------------------------------
  // The header bar's callbacks on the device's plane.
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
  // The device's row lies below another device's.
  bool DeviceIsChild();
  ThumpkinDevice* GetParentDevice() const;
  // Every ancestor device is on (the device's own switch does not count).
  bool ParentsAreOn() const;

  // The operations of the model, in slot order; the frame's (attach,
  // detach, bounds, idle, hide, opacity, query) are DeviceFrame's and run
  // through the calls below.
  virtual std::string StateToString() { return "not assigned"; }
  virtual void StringToState(StorageProcessor::StorageItem* item, const std::string& text) {}
  virtual void ScaleInTime(bool apply, double factor) {}
  // Whether the device's own curve changed since the last call; clears it.
  virtual bool TakeChanged() { return false; }
  virtual void OnUserChanged() {}

  // The device's own state for the render (ui). SyncDeviceState copies
  // whatever the render of the device reads besides the lanes into its
  // processing part before a render starts; DeviceStateEquals says whether
  // the live state still equals that copy, and is asked when a render has
  // finished: false renders once more, so an edit made during a render is
  // never missed. A device that copies something in the one compares it in
  // the other; the render reads nothing else of the device.
  virtual void SyncDeviceState(DeviceDSP& processing) {}
  virtual bool DeviceStateEquals(const DeviceDSP& processing) const { return true; }

  // The frame's operations (nothing without a frame).
  void AttachPlanes(ikit::igfx::IGfx* graphics, int z);
  void DetachPlanes(ikit::igfx::IGfx* graphics);
  void UpdateBounds();
  void OnIdleGui();
  void SetHidden(bool hide);
  void SetOpacity(float opacity);
  bool QueryState();

  VELMOR::Hub* hub = nullptr;
  VelmorThumpkin* owner = nullptr;
  DeviceManager* manager = nullptr;
  std::string DeviceID;
  std::function<int()> signalLength = [] { return -1; };  // samples the device renders
  Type type = None;
  std::vector<DeviceAutomation*> lanes;  // mix or volume, gain (effects), pan, width, then the device's own
  bool needsUpdate = true;
  std::function<void()> requestUpdate;   // raises needsUpdate; every lane's change callback
  bool IsPinned = false;
  bool DeviceIsOn = true;
  bool DeviceIsSolo = false;
  std::function<void()> onDesignerRendered = [] {};
  std::function<void()> onSelected = [] {};
  std::function<void()> onDeselected = [] {};
  float DeviceInactiveWeight = 0.5f;
  int DeviceIsCollapsed = 0;  // rows below: 0 shown, 1 smaller, 2 hidden
  float collapsedRowWeight = 0.5f;
  std::weak_ptr<VarTable::Var> treeEntry;  // cache of the device's row
  std::shared_ptr<DeviceDSP> dsp;
  VarTable laneTable;  // rows are the lanes
  DeviceAutomation* mixLane = nullptr;
  DeviceAutomation* panLane = nullptr;
  DeviceAutomation* widthLane = nullptr;
  DeviceAutomation* gainLane = nullptr;  // effects only
  bool interacted = false;  // raised by the device's own editors; read and cleared by the manager
  ThumpkinDevice* parentOscillator = nullptr;  // envelopes and EQs: the parent when it is an oscillator

  // Frame settings kept in the common state text.
  DeviceViews views{this};  // stored oscillogram views
  int OSCColorIndex = 0;    // oscillogram colour, 0..4
  bool SidePanelIsOpen = false;
  float SidePanelWidthPerc = 2.2f;
  // The oscillogram settings as a fresh device has them (off, stroked, OnWeight 0.7).
  static DrawAdjuster DefaultOscillogramAdjuster();
  DrawAdjuster oscillogramAdjuster = DefaultOscillogramAdjuster();

 private:
  // The frame's planes, colours, popup, buttons and oscillogram
  // (ConstructDevice's last steps).
  void ConstructFrame();
  // The frame's share of the idle step: a pending popup close, the lanes'
  // curves, the paste button's look after the clipboard.
  void FrameIdle();

  std::unique_ptr<DeviceFrame> frame;
};

}  // namespace VELMOR
