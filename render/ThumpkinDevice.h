// ThumpkinDevice: the base of every device of a kick, its model: the
// device's identity (type, tag, id, name), its flags (on, solo, pinned,
// collapsed), its processing part, its automation lanes (the common mix or
// volume, gain, pan and width lanes first), its state text and the
// operations through which the manager, the render and the state text reach
// the derived device. On screen it is shown by its frame (the row of the
// manager's table), which it observes through DeviceFrameHooks.
// A device type derives its model from this class: it constructs its
// processing part, calls ConstructDevice, adds its own lanes with AddLane and
// hands its own state to the render only through SyncDeviceState and
// DeviceStateEquals. Its planes live in its frame, which the view of its
// chain builds over it (its kind's frame, DeviceManager::FrameOf<Frame>).
// Thread: ui. The render worker never reads a device: what it needs is
// copied into the processing part when a render starts.
// Owns its lanes and shares its processing part with the render's item tree; its host (the plug-in
// instance), its chain, its place in the chain's tree and its frame are observed.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DrawAdjusterSettings.h"
#include "foundation/Storage.h"
#include "render/DeviceChain.h"
#include "render/DeviceDSP.h"
#include "render/DeviceFrameHooks.h"
#include "render/DeviceHost.h"
#include "render/DeviceTree.h"
#include "render/DeviceViewState.h"
#include "render/DeviceViews.h"
#include "render/LaneModel.h"

namespace VELMOR {

struct ChainNode;
struct DeviceKind;

class ThumpkinDevice : public std::enable_shared_from_this<ThumpkinDevice>, public DeviceTreeNode {
 public:
  using DeviceDSP = VELMOR::DeviceDSP;

  // Values are stored in states; the device's kind (DeviceKind) tells the
  // rest of the type.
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

  // Stores the device's kind (which must outlive it) and type, names it
  // (`name`, else its kind's name), stores its instance's host (null:
  // DeviceHost::None()) and its chain, gives it a fresh id and creates the
  // common lanes (their states go to `dsp`, whose effect flag must already
  // be set).
  void ConstructDevice(const DeviceKind& kind, std::shared_ptr<DeviceDSP> dsp, DeviceHost* host, DeviceChain* chain,
                       const std::string& name = {});

  // One automation lane as a device asks for it (AddLane).
  using LaneOptions = VELMOR::LaneOptions;
  // Adds a lane after the ones there are: its value (the default, or the
  // start value), its range and converters, a flat curve at `curveEnds`, and
  // its render copy appended to `dsp`'s lane states (the processing part
  // reads it as OwnLane(i), i counting the device's own lanes from 0 in the
  // order they were added). Every change of the lane raises needsUpdate. Call
  // it after ConstructDevice. The device owns the lane; its row on screen is
  // its frame's (DeviceFrame::RowOf), built from the lane's options.
  LaneModel* AddLane(const LaneOptions& options);
  // An empty row of the lane table after the lanes there are (effects put
  // one between the common lanes and their own).
  void AddLaneSpacer();
  // The lane table's rows as the frame builds them, in order: the lanes and,
  // for each spacer, null.
  const std::vector<LaneModel*>& LaneLayout() const { return laneLayout; }

  // The concrete device under its own class; null when it is of another.
  template <class T>
  T* As() {
    return dynamic_cast<T*>(this);
  }
  template <class T>
  const T* As() const {
    return dynamic_cast<const T*>(this);
  }

  // The frame that shows the device while one does, as the model talks to
  // it; null otherwise. The view of the chain the device sits in builds and
  // owns its frames (DeviceManager::FrameOf gives one under its class); the
  // device only observes it.
  DeviceFrameHooks* FrameHooks() const { return frame; }
  // A frame starts showing the device (the view calls it once the frame is
  // built), and stops (its destructor); the latest frame is the device's.
  void ShowIn(DeviceFrameHooks& hooks);
  void StopShowingIn(const DeviceFrameHooks& hooks);
  // The name ConstructDevice gave (its frame's plane has it too).
  const std::string& Name() const override { return deviceName; }

  // Its kind's tag ("TH-OSC" ... "TH-FILT"); empty before ConstructDevice.
  std::string TypeToTag() const override;

  // The device sits at its chain's top level.
  bool IsTopLevel();
  // The device is its chain's selected one.
  bool IsSelected() const;
  // The base idle step, run by the manager for every device on every tick:
  // the device's own idle step, then FindParentOscillator.
  void OnIdle();
  // A kind that follows the oscillator above it (envelopes, EQs) takes its
  // parent as parentOscillator when that is an oscillator, else none.
  void FindParentOscillator();
  // That oscillator while it exists; null otherwise.
  ThumpkinDevice* ParentOscillator() const { return parentOscillator.lock().get(); }

  // The common state text (DeviceBaseText.cpp): identity, every lane, the
  // oscillogram and frame settings, the stored views, then the device's own
  // text (slot 0).
  std::string BaseStateToString() override;
  // Reads the device's element (`item`, parsed from `text`) into the
  // device: the common state, then the device's own part through slot 1
  // (which sees neither the children nor the common elements). Missing
  // elements keep their fields; numbers a field cannot hold count as
  // missing. False when an element could not be read: reading stopped
  // there and the fields read before keep their new values (logged; never
  // throws). Selects the device when the text says it was selected.
  bool StringToBaseState(const StorageProcessor::StorageItem* item, const std::string& text) override;

  // ---- The place in the tree (through the chain) ------------------------------
  // The device's row lies below another device's.
  bool DeviceIsChild();
  ThumpkinDevice* GetParentDevice() const;
  // Every ancestor device is on (the device's own switch does not count).
  bool ParentsAreOn() const;

  // The operations of the model; the frame's (attach, detach, bounds, idle,
  // hide, opacity, query) are DeviceFrame's.
  virtual std::string StateToString() { return "not assigned"; }
  virtual void StringToState(StorageProcessor::StorageItem* item, const std::string& text) {}
  virtual void ScaleInTime(bool apply, double factor) {}
  // Whether the device's own curve changed since the last call; clears it.
  virtual bool TakeChanged() { return false; }
  virtual void OnUserChanged() {}

  // The device's own state for the render (ui). SyncDeviceState copies
  // whatever the render of the device reads besides the lanes into its
  // processing part (which a device type holds under its own class) before
  // a render starts; DeviceStateEquals says whether the live state still
  // equals that copy, and is asked when a render has finished: false
  // renders once more, so an edit made during a render is never missed. A
  // device that copies something in the one compares it in the other; the
  // render reads nothing else of the device.
  virtual void SyncDeviceState() {}
  virtual bool DeviceStateEquals() const { return true; }

  // The instance the device belongs to; never null (DeviceHost::None()
  // without one).
  DeviceHost& Host() const { return *host; }
  DeviceHost* host = &DeviceHost::None();
  DeviceChain* chain = nullptr;  // the chain the device sits in; null without one
  ChainNode* node = nullptr;     // its place in its chain's tree (the chain's); null outside one
  std::string DeviceID;
  std::function<int()> signalLength = [] { return -1; };  // samples the device renders
  const DeviceKind* kind = nullptr;  // set by ConstructDevice
  Type type = None;
  std::vector<LaneModel*> lanes;  // mix or volume, gain (effects), pan, width, then the device's own
  bool needsUpdate = true;
  std::function<void()> requestUpdate;   // raises needsUpdate; every lane's change callback
  bool IsPinned = false;
  bool DeviceIsOn = true;
  bool DeviceIsSolo = false;
  std::function<void()> onDesignerRendered = [] {};
  // The device became the selected one, or stopped being it.
  std::function<void()> onSelected = [] {};
  std::function<void()> onDeselected = [] {};
  std::shared_ptr<DeviceDSP> dsp;
  LaneModel* mixLane = nullptr;
  LaneModel* panLane = nullptr;
  LaneModel* widthLane = nullptr;
  LaneModel* gainLane = nullptr;  // effects only
  bool interacted = false;  // raised by the device's own editors; read and cleared by the manager
  // Held weakly between idle steps: the oscillator may be deleted first.
  std::weak_ptr<ThumpkinDevice> parentOscillator;  // see FindParentOscillator

  // Frame settings kept in the common state text.
  DeviceViews views{this};  // stored oscillogram views
  int OSCColorIndex = 0;    // oscillogram colour, 0..4
  DeviceViewState viewState;  // side panel, collapse, inactive weight
  // The oscillogram settings as a fresh device has them (off, stroked,
  // OnWeight 0.7); the frame's adjuster shows and changes them.
  static DrawAdjusterSettings DefaultOscillogramAdjuster();
  DrawAdjusterSettings oscillogramAdjuster = DefaultOscillogramAdjuster();

 private:
  std::string deviceName;
  std::vector<std::unique_ptr<LaneModel>> ownLanes;  // in the order of `lanes`
  std::vector<LaneModel*> laneLayout;
  DeviceFrameHooks* frame = nullptr;  // the frame showing the device, as the model talks to it
};

}  // namespace VELMOR
