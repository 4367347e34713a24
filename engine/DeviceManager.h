// DeviceManager: the view on screen of one chain of devices (its ChainModel,
// which it holds as `Chain`): the table "VT_Devices" whose rows observe the
// chain's tree (a row per device, showing its frame, with a placeholder row
// before, between and after the devices of every sub-chain, where devices
// are added), the frames (built by the frame makers of the kinds, each
// keeping its device alive while it lives; with LazyFrames only while an
// editor is open, or when asked for), the requests of the idle step
// (paste, delete, delete all), the menus, the clipboard and the device
// screen of the main window. Tree questions and edits go to the chain,
// which tells the view what changed (ChainView). The main object owns two
// managers: the main chain's and the designer chain's. Both are driven
// from the main object's idle step.
// The main object reaches into the manager through the hooks below (the
// engine does not see the main object's types).
// Thread: ui; only the chain's processor's flags and slots cross threads
// (see RenderProcessor.h).
// Owns its chain (and through it the devices) or observes one (the plug-in
// instance's core owns its two chains, which may already hold a tree and a
// render when an editor first needs their views: Adopt), and leaves an
// observed chain working when it goes; owns its table with its rows, the
// frames and the devices' parts (shared with their frames); the hub, the
// frame host and the designer chain's manager are observed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/DeviceFrame.h"
#include "engine/DeviceMenu.h"
#include "engine/DeviceScreen.h"
#include "engine/FrameHost.h"
#include "foundation/IColor.h"
#include "foundation/IText.h"
#include "planes/PlaneStyle.h"
#include "planes/Timeout.h"
#include "planes/VarTable.h"
#include "render/ChainModel.h"
#include "render/ChainView.h"
#include "render/DeviceKind.h"
#include "render/ThumpkinDevice.h"
#include "widgets/ContextMenu.h"

namespace VELMOR {

class DataPixelBridge;
class Hub;

class DeviceManager final : public ChainView {
 public:
  using Row = std::shared_ptr<VarTable::Var>;
  // Builds the frame that shows a device of one type on screen for a manager.
  using FrameMaker = std::function<std::unique_ptr<DeviceFrame>(ThumpkinDevice&, DeviceManager&)>;
  // One frame maker per type (index = type value); an empty one: the common frame.
  using DeviceFrames = std::array<FrameMaker, ThumpkinDevice::kTypeCount + 1>;
  static constexpr int kTailLength = ChainModel::kTailLength;
  static constexpr int kMaxTreeDepth = ChainModel::kMaxTreeDepth;

  // A view of a chain model of its own.
  DeviceManager();
  // The view of `chain`, which must outlive it (the plug-in instance's core
  // owns its chains; the manager observes one).
  explicit DeviceManager(ChainModel& chain);
  // Stops the chain's render before anything on screen goes, and leaves an
  // observed chain whole: no view, its own sample-rate hook again, and (main
  // chain) the designer chain's hooks that its devices' parts installed
  // doing nothing.
  ~DeviceManager();
  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;

  // Builds the device table and the chain, which takes the host handed to
  // every device it builds (its plug-in instance; null:
  // DeviceHost::None()), whether it is the designer chain and the kinds of
  // device it builds; the manager takes the host its frames ask (the same
  // instance's; null: FrameHost::None()), the main object's hub, the style new
  // devices' rows copy and the frames it shows the kinds with (all before
  // the designer chain's default tree is loaded through them). The defaults
  // are value-initialised, not `= {}`: clang 14 never emits std::function's
  // constructor for an array list-initialised in a default argument (an
  // undefined reference at link time).
  void Construct(DeviceHost* host, FrameHost* frameHost, VELMOR::Hub* hub, PlaneStyle style, bool designer,
                 DeviceKinds kinds = DeviceKinds(), DeviceFrames frames = DeviceFrames());
  // The view of a chain that is already constructed (host, kinds, designer
  // or not) and may hold a tree read without a view and a published render
  // (the plug-in instance's core keeps running without an editor): takes
  // what Construct takes for the view, but the chain keeps its kinds, tree,
  // selection and render (no default tree, no render asked, no device
  // changed). Each device, in tree order, is shown as a tree read shows it
  // (its row, its part, its frame unless LazyFrames), then the table follows
  // the tree once and shows the chain's selection without telling the
  // devices (an editor's Attach selects, and they are told then). The main
  // chain's manager is held back behind the designer chain's first, so that
  // its devices' parts find the designer chain as when a tree is read.
  void Adopt(FrameHost* frameHost, VELMOR::Hub* hub, PlaneStyle style, DeviceFrames frames = DeviceFrames());
  // The plug-in instance as the frames see it; never null (FrameHost::None()
  // without one).
  FrameHost& Instance() const { return *mFrameHost; }
  // Main chain: the designer chain whose worker runs first. While it runs,
  // this chain takes no request; stopping this chain stops it first. When
  // this chain's render starts, the designer chain's tree is copied and
  // prepared (on ui) for the waves its devices ask of it on the worker
  // (RenderProcessor::RenderPreparedNow); while this chain's worker runs the
  // designer chain starts none.
  void HoldBackBehind(DeviceManager& designer);

  // The idle step: refresh and lay out the table, every device's idle step,
  // and one render request for the devices whose needsUpdate is set.
  void OnIdle();
  // Whether the user changed anything since the last call; reports at most
  // one device per call (the rest on later calls).
  bool GetUserInteracted();
  void TerminateProcessThread() { Chain.TerminateProcessThread(); }
  void SetAllDevicesNeedsUpdate() { Chain.SetAllDevicesNeedsUpdate(); }
  // Lays the table out again.
  void UpdateDeviceList();
  // Every device's oscillogram from its last published output: its display
  // buffer is made anew only while no worker owns the outputs (a selection
  // during a render shows the result before it).
  void CopyAudioToDataDrawers();

  void ResetAllSoloStates() { Chain.ResetAllSoloStates(); }
  void UpdateSoloActive() { Chain.UpdateSoloActive(); }
  // Solos or unsolos the device and its whole subtree.
  void SetDeviceSolo(ThumpkinDevice* device, bool value);
  // A device added or moved below a soloed parent becomes soloed.
  void UpdateSoloAndOnOffStateforMovedOrAddedDevice(ThumpkinDevice* device) { Chain.UpdateSoloFromParent(device); }
  // Switches every device off (editor open or not).
  void SetAllDevicesOnOff();

  // ---- Rows and the tree (the tree is the chain's) ---------------------------
  // The device whose frame the row shows; null for placeholder rows and
  // rows of nothing of this table.
  ThumpkinDevice* GetDevice(const Row& row) const;
  ThumpkinDevice* GetDevice(const std::weak_ptr<VarTable::Var>& row) const { return GetDevice(row.lock()); }
  // The row that shows the device; null when it is not in this chain.
  Row GetVariableByDevice(const ThumpkinDevice* device) const;
  ThumpkinDevice* GetParent(const ThumpkinDevice* device) const { return Chain.GetParent(device); }
  bool IsTopLevel(const ThumpkinDevice* device) { return Chain.IsTopLevel(device); }
  bool IsChild(const ThumpkinDevice* device) const { return Chain.IsChild(device); }
  bool IsSelected(const ThumpkinDevice* device) const { return Chain.IsSelected(device); }
  // Every descendant through current sub-chains, depth first, parents first.
  std::vector<ThumpkinDevice*> GetDeviceChildren(const ThumpkinDevice* device) const {
    return Chain.GetDeviceChildren(device);
  }
  ThumpkinDevice* GetSelectedDevice() const { return Chain.GetSelectedDevice(); }
  // The devices of the current sub-chains (the rows listed on screen), in order.
  std::vector<ThumpkinDevice*> GetListedDevices() const { return Chain.GetListedDevices(); }
  // Every device of the tree, current sub-chains or not, depth first.
  std::vector<ThumpkinDevice*> GetAllDevices() const { return Chain.GetAllDevices(); }
  // The listed devices of one type (GetDevicesOfType<T> gives them under
  // their concrete class).
  std::vector<ThumpkinDevice*> ListDevicesOfType(int type) const { return Chain.ListDevicesOfType(type); }
  template <class T>
  std::vector<T*> GetDevicesOfType(int type) const {
    return Chain.GetDevicesOfType<T>(type);
  }
  // The index of the device's current sub-chain; 0 without sub-chains.
  int CurrentSubChain(const ThumpkinDevice* device) const { return Chain.CurrentSubChain(device); }
  // Whether that sampler is still listed.
  bool IsSamplerInChain(const ThumpkinDevice* sampler) const;
  int CountDeviceRows() const;
  // Designer chain: the oscillator or distortion whose wave it designs,
  // while that device exists; null otherwise (and forgotten then).
  ThumpkinDevice* GetFlatPosFromDevice() { return Chain.GetFlatPosFromDevice(); }

  // ---- Tree text (the chain's) ---------------------------------------------------
  std::string DevicesToString() { return Chain.DevicesToString(); }
  std::string DeviceToString(ThumpkinDevice* device) { return Chain.DeviceToString(device); }
  // The chain's StringToDevices (it keeps what reads); pending paste and delete
  // requests are cancelled either way. The table follows once, after the
  // whole tree was read.
  bool StringToDevices(const std::string& text, const StorageItem* item = nullptr);
  // The chain's StringToDevice at `position` in `parent`'s current
  // sub-chain, placeholder rows counted (-1 appends).
  ThumpkinDevice* StringToDevice(const StorageItem& item, ThumpkinDevice* parent, const std::string& text,
                                 int position);
  bool IsValidDeviceByStorageItem(const std::string& name) const { return Chain.IsValidDeviceByStorageItem(name); }
  void MakeDeviceIDsUnique(ThumpkinDevice* justRead) { Chain.MakeDeviceIDsUnique(justRead); }
  // Designer chain only: the built-in tree for its owner (a distortion's, or
  // a wave designer followed by a wave selector).
  void LoadDefaultDeviceChain();

  // ---- Clipboard (DeviceClipboard.cpp) ---------------------------------------
  // Writes the device's element and a line end into a new file
  // "<tag>.ThumpkinDevice" in a new folder of the private temporary folder
  // (both created new, never reused) and puts it on the clipboard. The
  // file's path; empty when nothing could be written.
  std::filesystem::path CopyDeviceToClipBoard(ThumpkinDevice* device);
  // The clipboard's file exists, has the extension ".ThumpkinDevice" and is
  // named by a device tag.
  bool DeviceInClipBoard();
  // Asks the next idle step to paste the clipboard's device into `target`'s
  // chain at `position` (the top level without a target), or in place of
  // `target` when `replace` and the types agree.
  void RequestPaste(ThumpkinDevice* target, int position, bool replace);
  // Carries out a pending paste request (idle step).
  void PasteDeviceFromClipBoard();
  static constexpr uintmax_t kMaxClipboardFileBytes = 32u << 20;

  // ---- Creation (DeviceCreation.cpp, DeviceMenu.cpp) ----------------------------
  // The frame maker of a frame class F over its model class (F::Model, as
  // its kind's creator makes it; a device of another class gets the common
  // frame).
  template <class F>
  static FrameMaker FrameOf() {
    return [](ThumpkinDevice& device, DeviceManager& manager) -> std::unique_ptr<DeviceFrame> {
      if (auto* model = dynamic_cast<typename F::Model*>(&device)) return std::make_unique<F>(*model, manager);
      return std::make_unique<DeviceFrame>(device, manager);
    };
  }
  // The frame that shows the device in this table; null while it has none
  // (a device of another chain, or one leaving). FrameOf<F> gives it under
  // its class, null when it is of another.
  DeviceFrame* FrameOf(const ThumpkinDevice* device) const;
  // The device's frame, built now when it has none yet.
  DeviceFrame& FrameFor(ThumpkinDevice& device);
  // Builds the frames the devices of the tree do not have yet.
  void BuildFrames();
  // Frames are built when an editor is open (a device that comes then gets
  // its frame at once, Attach builds the rest) or when FrameFor asks,
  // rather than with every device: the plug-in instance turns it on, so
  // that a host without an editor builds none. Off, every device gets its
  // frame when it comes into the chain.
  bool LazyFrames = false;
  // What the screen side of a type keeps of its device's state while the
  // device lives, frame or not (an oscillator's and a distortion's wave
  // table, in their wave-table links): one maker per type value, run when a
  // device comes into the chain; its frame shares the part (PartOf).
  using PartMaker = std::function<std::shared_ptr<void>(ThumpkinDevice&, DeviceManager&)>;
  std::array<PartMaker, ThumpkinDevice::kTypeCount + 1> DeviceParts;
  // The part built with the device; null without one.
  std::shared_ptr<void> PartOf(const ThumpkinDevice* device) const;
  template <class F>
  F* FrameOf(const ThumpkinDevice* device) const {
    return dynamic_cast<F*>(FrameOf(device));
  }
  // The chain's AddDevice at `position` in `parent`'s current sub-chain,
  // placeholder rows counted (-1 or past the end appends): the kind's
  // creator builds the device, the chain takes it, the table shows it with
  // its kind's frame.
  ThumpkinDevice* AddDeviceOfType(ThumpkinDevice::Type type, int position, ThumpkinDevice* parent, bool select);
  // A device built elsewhere goes into the chain (ChainModel::Place: the
  // selection is left as it is), shown with the frame `frame` makes (its
  // kind's frame without one).
  ThumpkinDevice* PlaceDevice(std::shared_ptr<ThumpkinDevice> device, int position, ThumpkinDevice* parent,
                              FrameMaker frame = FrameMaker());
  bool RefusesType(ThumpkinDevice::Type type) const { return Chain.RefusesType(type); }
  // The add-device menu for a new device in `parent`'s chain (the top level
  // for null) at `position`: one row per kind this chain accepts, two
  // separators and the paste row, each u x s high and 8 u x s wide from the
  // click point (u the size unit, s the menu scaling). The rows read the
  // position and parent of the latest menu when they are pressed.
  ContextMenu::Menu GetAddDeviceMenu(float x, float y, int position, ThumpkinDevice* parent);
  // One row that asks the next idle step to delete every device.
  ContextMenu::Menu GetDeleteAllDevicesMenu(float x, float y);

  // ---- Selection, deletion, lookups (DeviceSelection.cpp, DeviceDeletion.cpp) -
  // Selects the device, or with null the current or else the first device
  // (the chain's selection; the table shows it).
  void SelectDevice(ThumpkinDevice* device, bool scroll) { Chain.SelectDevice(device, scroll); }
  // Selects the listed device `step` places after (before, negative) the
  // selected one, round the list.
  void SelectRelative(int step);
  // Nothing is selected any more (no device is told).
  void ClearSelection();
  // Records the device for deletion on the next idle step (the last request
  // wins). Held weakly: a device that is gone by then is not deleted.
  void DeleteDevice(ThumpkinDevice* device);
  void DeleteDeviceOnIdle();
  void DeleteDeviceNow(ThumpkinDevice* device);
  // Removes every device at once and cancels pending requests.
  void DeleteAllDevices();
  void ResetAllDeviceDrawAdjusters();
  ThumpkinDevice* GetFirstDevice();
  // The device of the flat list's row at `pos` (placeholder rows counted).
  ThumpkinDevice* GetDevice(int pos);
  // The index of the device's row in its parent's current sub-chain,
  // placeholder rows counted; -1 when it is not there.
  int GetPosFromDeviceInParent(ThumpkinDevice* device);
  // Pinned devices and the selected one, in flat order.
  std::vector<ThumpkinDevice*> GetPinnedDevices();
  // Pending paste and delete requests are dropped.
  void CancelPendingRequests();
  // The requests of the idle step: paste, delete, delete all.
  void CarryOutRequests();

  // What the tree edits need of the main object; each does nothing (or
  // answers the neutral value) until the main object installs it.
  struct MainLinks {
    std::function<void()> CommitState = [] {};           // after a delete-all from the menu
    std::function<void()> DetachRangeSelector = [] {};   // a sampler it may serve is going
    std::function<void()> ApplyKeySnap = [] {};          // after a device was added
    std::function<void()> UpdateWorkAreaBounds = [] {};  // after a new device was attached
    std::function<void()> PlaceViewPortScales = [] {};   // after a selection
    std::function<bool()> AdvancedOscillograms = [] { return false; };
    std::function<float()> UIScaling = [] { return 1.f; };
    std::function<int()> WorkAreaZIndex = [] { return -1; };  // -1: AttachIndex
    std::function<ikit::igfx::IColor()> MenuTextColor = [] { return ikit::igfx::IColor(255, 240, 240, 240); };
    // The drawing of a menu row of that look and caption; empty draws nothing.
    std::function<ContextMenu::EntryDrawFunc(DeviceMenuLook, const std::string&)> MenuRowDrawer =
        [](DeviceMenuLook, const std::string&) { return ContextMenu::EntryDrawFunc(); };
  } Links;
  // Device constructors take the view port's data bridge.
  DataPixelBridge* ViewBridge = nullptr;
  // The work area's time axis: the view port's own, else ViewBridge (may be null).
  DataPixelBridge* TimeBridge() const { return Screen.View.Time != nullptr ? Screen.View.Time : ViewBridge; }
  // The frames the table shows the chain's kinds with, handed to Construct.
  DeviceFrames Frames;
  bool DeleteAllRequested = false;
  bool CommitAfterDeleteAll = false;
  ikit::igfx::IText MenuTextStyle;

  // ---- On screen (ManagerScreen.cpp, ManagerLayout.cpp, DeviceMenuView.cpp) --
  // The device table's callbacks: plus rows (their sign and the add-device
  // menu), rows moved, hovering (the fade) and the delete-all menu.
  void InstallTableCallbacks();
  // Puts the device table and every listed device into the editor, and out.
  void Attach(ikit::igfx::IGfx* graphics);
  void Detach(ikit::igfx::IGfx* graphics);
  // Re-attaches the devices: the selected one on top, the pinned ones below
  // it in table order, the rest below them; then the waveforms, the parent
  // links of envelopes and EQs, the collapse states and every lane table.
  void UpdateAttachOrder();
  // The device table's rectangle and row height from the main window's
  // layout, then every listed device's frame.
  void UpdateBounds();
  // The rows' heights and hidden flags from every device's collapse state.
  void UpdateHideFromTableStates();
  void ApplyCollapseState(ThumpkinDevice* device, int state);
  void UpdateAllDataDrawers();
  // 0..1: fades in while the pointer is over the table, out after it left.
  float GetTableHoverFade();
  // The add-device menu at the click point, opened through the hub's menu.
  void OpenAddDeviceMenu(float x, float y, int position, ThumpkinDevice* parent);
  void OpenDeleteAllDevicesMenu(float x, float y);
  // How a row of the manager's menus draws (installed as Links.MenuRowDrawer),
  // and the menus' colours.
  ContextMenu::EntryDrawFunc MenuRowDrawing(DeviceMenuLook look, const std::string& caption);
  void StyleMenu(ContextMenu::Menu& menu);

  DeviceScreen Screen;
  static constexpr int64_t kTableHoverFadeMs = 200;
  Timeout TableHoverFade;
  bool TablePointerOver = false;
  bool AttachOrderRequested = false;
  bool TableMenuGuard = false;

  // ChainView: the table and the frames follow the chain.
  void DeviceShown(ThumpkinDevice& device) override;
  void DeviceLeaving(ThumpkinDevice& device) override;
  void TreeChanged(bool replaced) override;
  void SelectionChanged(ThumpkinDevice* previous, ThumpkinDevice& selected, bool scroll) override;
  bool AdvancedOscillograms() const override { return Links.AdvancedOscillograms(); }
  // Redraws the table.
  void ViewsChanged() override;
  // Redraws the table, then CopyAudioToDataDrawers.
  void ViewsApplied() override;
  void RenderFinished() override { CopyAudioToDataDrawers(); }
  // The selected device's lane table and the table redraw.
  void RenderPublished() override;

  // The chain the table shows: the tree, the render and the main object's
  // render hooks are its. Its own, without one handed in (declared first:
  // it goes last), else the one it observes.
 private:
  std::unique_ptr<ChainModel> mOwnChain;

 public:
  ChainModel& Chain;
  VELMOR::Hub* Hub = nullptr;
  DeviceManager* Designer = nullptr;  // main chain only: the designer chain's manager
  VarTable Table;
  int AttachIndex = 10;
  PlaneStyle DeviceStyle;
  bool InteractionPending = false;    // raised from outside the tree; consumed by GetUserInteracted
  bool TableUserInteraction = false;  // raised by the table's add rows; consumed likewise

 private:
  struct PasteRequest {
    bool requested = false;
    bool hasTarget = false;
    std::weak_ptr<ThumpkinDevice> target;
    int position = -1;
    bool replace = false;
  };
  struct DeleteRequest {
    bool requested = false;
    bool hasDevice = false;
    std::weak_ptr<ThumpkinDevice> device;
  };
  // The device index in `parent`'s current sub-chain that a row position
  // (placeholder rows counted) stands for; -1 for the end.
  int DeviceIndexOfRowPosition(const ThumpkinDevice* parent, int position) const;
  // Rebuilds the table's rows from the chain's tree: a device keeps its row,
  // placeholder rows are reused, the selection is the chain's.
  void SyncRows();
  std::vector<Row> RowsOf(const Row& owner, const std::vector<ThumpkinDevice*>& devices,
                          std::vector<Row>& placeholders);
  // What Construct and Adopt share: the hosts, the hub, the table, the
  // style and the frames; the chain's view and sample-rate hook.
  void ConnectView(FrameHost* frameHost, VELMOR::Hub* hub, PlaneStyle style, DeviceFrames frames);
  // The selection on screen (the table's, the frames' hidden controls, the
  // stacking order); `tellDevices`: the devices hear of it too (their
  // selection hooks, the solo state, the stored views).
  void ShowSelection(ThumpkinDevice* previous, ThumpkinDevice& selected, bool scroll, bool tellDevices);
  ThumpkinDevice* AddMenuDevice(ThumpkinDevice::Type type);
  void CarryOutDelete(ThumpkinDevice* device);
  bool EditorOpen() const;
  void AttachToEditor(ThumpkinDevice* device);
  // Builds the device's frame (its placed maker, else its kind's, else the
  // common one), puts it on the device's row and tells it what it missed.
  DeviceFrame& BuildFrame(ThumpkinDevice& device);
  void DetachFromEditor(ThumpkinDevice* device);

  // The frame each device is shown with (the row's plane), and the device
  // of each frame's plane; a device's row.
  std::unordered_map<const ThumpkinDevice*, std::shared_ptr<DeviceFrame>> mFrames;
  std::unordered_map<const Plane*, ThumpkinDevice*> mDeviceOfPlane;
  std::unordered_map<const ThumpkinDevice*, Row> mRows;
  std::unordered_map<const VarTable::Var*, ThumpkinDevice*> mDeviceOfRow;
  // Frame makers of devices placed with their own (PlaceDevice), until
  // their frames are built; and what a selection told devices without a
  // frame (their controls hidden or shown), for when their frames come.
  std::unordered_map<const ThumpkinDevice*, FrameMaker> mFrameMakers;
  std::unordered_map<const ThumpkinDevice*, bool> mHiddenControls;
  std::unordered_map<const ThumpkinDevice*, std::shared_ptr<void>> mParts;  // DeviceParts
  FrameHost* mFrameHost = &FrameHost::None();
  // The chain's sample-rate hook before this view installed its own; handed
  // back when the view goes.
  std::function<double()> mChainSampleRate;
  bool mViewConnected = false;
  DeviceManager* mHeldBack = nullptr;  // designer chain: the main chain's manager held back behind it
  // The frame the next DeviceShown uses (PlaceDevice); empty: the kind's.
  FrameMaker mNextFrame;
  // Devices shown since the table last followed the tree: they go into an
  // open editor then.
  std::vector<std::weak_ptr<ThumpkinDevice>> mShownSince;
  PasteRequest mPaste;
  DeleteRequest mDelete;
  int mMenuPosition = -1;
  bool mMenuHasParent = false;
  std::weak_ptr<ThumpkinDevice> mMenuParent;
};

}  // namespace VELMOR
