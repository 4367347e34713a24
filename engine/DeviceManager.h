// DeviceManager: one tree of devices (the table "VT_Devices", whose rows own
// the devices), the state around it (signal length, solo, pending requests)
// and the processor that renders it. The main object owns two: the main
// chain, whose result the notes play, and the designer chain, which renders
// the wave designed for a wave table. Both are driven from the main
// object's idle step; every structural change stops the render first.
// The main object reaches into the manager through the hooks below (the
// engine does not see the main object's types).
// Thread: ui; only the processor's flags and slots cross threads (see
// RenderProcessor.h).
// Owns its table (and through its rows the devices) and its processor; the
// hub, the host and the designer chain are observed, the owner device
// of a designer chain is held weakly.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/DeviceFrame.h"
#include "engine/DeviceMenu.h"
#include "engine/DeviceScreen.h"
#include "render/DeviceChain.h"
#include "render/DeviceKind.h"
#include "render/RenderClient.h"
#include "render/DeviceTree.h"
#include "render/DeviceTreeText.h"
#include "render/RenderProcessor.h"
#include "render/ThumpkinDevice.h"
#include "foundation/IColor.h"
#include "foundation/IText.h"
#include "planes/PlaneStyle.h"
#include "planes/Timeout.h"
#include "planes/VarTable.h"
#include "widgets/ContextMenu.h"

namespace VELMOR {

class DataPixelBridge;
class Hub;

class DeviceManager : public RenderClient, public DeviceChain, public DeviceTree {
 public:
  using Processor = RenderProcessor;
  using Row = std::shared_ptr<VarTable::Var>;
  // Builds the frame that shows a device of one type on screen for a manager.
  using FrameMaker = std::function<std::unique_ptr<DeviceFrame>(ThumpkinDevice&, DeviceManager&)>;
  // One frame maker per type (index = type value); an empty one: the common frame.
  using DeviceFrames = std::array<FrameMaker, ThumpkinDevice::kTypeCount + 1>;
  static constexpr int kTailLength = 2001;

  DeviceManager();
  // Stops the render (waiting for a running worker) before the tree goes;
  // a designer chain stops the main chain's render first.
  ~DeviceManager() override;
  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;

  // Builds the device table and takes the host handed to every device it
  // builds (its plug-in instance; null: DeviceHost::None()), the main
  // object's hub, the style new devices copy, whether this is the designer
  // chain, the kinds of device it builds and the frames it shows them with
  // (before the designer chain's default tree is loaded through them). The
  // defaults are value-initialised, not `= {}`: clang 14 never emits
  // std::function's constructor for an array list-initialised in a default
  // argument (an undefined reference at link time).
  void Construct(DeviceHost* host, VELMOR::Hub* hub, PlaneStyle style, bool designer, DeviceKinds kinds = DeviceKinds(),
                 DeviceFrames frames = DeviceFrames());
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
  void TerminateProcessThread();
  void SetAllDevicesNeedsUpdate();
  void UpdateDeviceList();
  // Every device's oscillogram from its last published output: its display
  // buffer is made anew only while no worker owns the outputs (a selection
  // during a render shows the result before it).
  void CopyAudioToDataDrawers();

  void ResetAllSoloStates();
  void UpdateSoloActive();
  // Solos or unsolos the device and its whole subtree.
  void SetDeviceSolo(ThumpkinDevice* device, bool value);
  // A device added or moved below a soloed parent becomes soloed.
  void UpdateSoloAndOnOffStateforMovedOrAddedDevice(ThumpkinDevice* device);
  // Switches every device off (editor open or not).
  void SetAllDevicesOnOff();

  // Lookups between devices and table rows.
  static ThumpkinDevice* GetDevice(const Row& row);
  static ThumpkinDevice* GetDevice(const std::weak_ptr<VarTable::Var>& row) { return GetDevice(row.lock()); }
  // The row that shows the device: the one its frame remembers while that
  // row still shows it, else searched through every sub-chain (and
  // remembered).
  Row GetVariableByDevice(const ThumpkinDevice* device) const;
  // The device of the parent row; null for a top-level device.
  ThumpkinDevice* GetParent(const ThumpkinDevice* device) const override;
  // The row's depth is 0.
  bool IsTopLevel(const ThumpkinDevice* device) override;
  // The row has a parent other than the table's root.
  bool IsChild(const ThumpkinDevice* device) const override;
  // The row is the table's selected row (asked of the selected row, never
  // searched).
  bool IsSelected(const ThumpkinDevice* device) const override;
  // Every descendant through current sub-chains, depth first, parents first.
  std::vector<ThumpkinDevice*> GetDeviceChildren(const ThumpkinDevice* device) const;
  ThumpkinDevice* GetSelectedDevice() const;
  // The devices of the flat row list (the laid-out rows), in display order.
  std::vector<ThumpkinDevice*> GetListedDevices() const override;
  bool AdvancedOscillograms() const override { return Links.AdvancedOscillograms(); }
  // Redraws the table.
  void ViewsChanged() override;
  // Redraws the table, then CopyAudioToDataDrawers.
  void ViewsApplied() override;
  // Every device of the tree, current sub-chains or not, depth first.
  std::vector<ThumpkinDevice*> GetAllDevices() const;

  // The devices of one type, in flat-list order (GetDevicesOfType<T> gives
  // them under their concrete class).
  std::vector<ThumpkinDevice*> ListDevicesOfType(int type) const override;
  // The index of the device row's current sub-chain; 0 without sub-chains
  // or row.
  int CurrentSubChain(const ThumpkinDevice* device) const override;
  // Whether that sampler is still listed.
  bool IsSamplerInChain(const ThumpkinDevice* sampler) const;
  int CountDeviceRows() const;
  // Designer chain: the oscillator or distortion whose wave it designs,
  // while that device exists; null otherwise (and forgotten then).
  ThumpkinDevice* GetFlatPosFromDevice() override;

  // ---- Tree text (DeviceTreeText.cpp) ---------------------------------------
  // The "TH-Devices" element: every top-level device with its subtree.
  std::string DevicesToString();
  // The device's element (named by its tag): "Children" with the elements of
  // the devices of its row's current sub-chain (only when there are any),
  // then its state text. Empty for a null device or one without a tag.
  std::string DeviceToString(ThumpkinDevice* device);
  // Replaces the tree by the device elements that are the children of
  // `item` (the "TH-Devices" item of `text`), or without an item the
  // top-level elements of `text`. Elements of other names and types this
  // chain refuses are skipped. A damaged text keeps what reads: a device
  // whose own text (without its children) is damaged, cannot be read or
  // nests deeper than kMaxTreeDepth is left out with everything below it,
  // logged and named in LeftOut; its siblings, parent and readable children
  // stay, and a bad number keeps its field's default. True once the tree is
  // replaced. Never throws. Pending paste and delete requests are cancelled
  // either way. The table is laid out and a device selected once, after the
  // whole tree was read: the last device whose text says it was selected,
  // else the first.
  bool StringToDevices(const std::string& text, const StorageItem* item = nullptr);
  // The devices the last StringToDevices left out, by element name.
  std::vector<std::string> LeftOut;
  // Reads one device element (and its children) into a new device under
  // `parent` at `position` (-1 appends). Null for elements of other names,
  // refused types, types without a creator, and elements that cannot be read
  // whole, a device below included (then nothing of it stays in the tree).
  // Never throws. Selects once, at the end: a device whose text says it was
  // selected, else the selection stays.
  ThumpkinDevice* StringToDevice(const StorageItem& item, ThumpkinDevice* parent, const std::string& text,
                                 int position);
  // The name, with "<" and ">" removed when both are there, is the tag of
  // a kind of this chain's list.
  bool IsValidDeviceByStorageItem(const std::string& name) const;
  // Gives `justRead` a new id while another device of the tree has its id
  // (during a tree read: a device read before it or in the tree when the
  // read began). Devices that were already in the tree keep theirs.
  void MakeDeviceIDsUnique(ThumpkinDevice* justRead);
  // Designer chain only: the built-in tree for its owner (a distortion's, or
  // a wave designer followed by a wave selector).
  void LoadDefaultDeviceChain();
  static constexpr int kMaxTreeDepth = DeviceTreeText::kMaxDepth;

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
  // The plane of the device's table row: its frame (a common frame is made
  // when it has none yet), sharing the device's ownership, so that the row
  // owns the device.
  std::shared_ptr<Plane> RowPlane(const std::shared_ptr<ThumpkinDevice>& device);
  // Creates a device of the type through its kind's creator, builds its
  // frame and puts it into the tree under `parent` (the top level when null
  // or not in this tree) at `position` (-1 or past the end appends); selects
  // it when `select`, else keeps the selection. Null when this chain's list
  // has no such kind or this chain refuses it. During a tree read the
  // layout, the selection, the editor and the main object's hooks wait for
  // its end.
  ThumpkinDevice* AddDeviceOfType(ThumpkinDevice::Type type, int position, ThumpkinDevice* parent, bool select);
  // A type this chain's list lacks, or whose kind the chain does not take
  // (the designer chain takes no oscillators and distortions, the main chain
  // no wave designers and wave selectors).
  bool RefusesType(ThumpkinDevice::Type type) const;
  // A device whose kind has bands gets their sub-chains, the first current.
  void SetupBandSubChains(ThumpkinDevice* device);
  // The add-device menu for a new device in `parent`'s chain (the top level
  // for null) at `position`: one row per kind this chain accepts, two
  // separators and the paste row, each u x s high and 8 u x s wide from the
  // click point (u the size unit, s the menu scaling). The rows read the
  // position and parent of the latest menu when they are pressed.
  ContextMenu::Menu GetAddDeviceMenu(float x, float y, int position, ThumpkinDevice* parent);
  // One row that asks the next idle step to delete every device.
  ContextMenu::Menu GetDeleteAllDevicesMenu(float x, float y);

  // ---- Selection, deletion, lookups (DeviceSelection.cpp, DeviceDeletion.cpp) -
  // Selects the device, or with null the current or else the first device.
  // During a tree read it only notes a device, which the read's end selects.
  void SelectDevice(ThumpkinDevice* device, bool scroll) override;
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
  // The kinds this chain builds (their creators make the models) and the
  // frames it shows them with, handed to Construct, which loads the
  // designer's default tree through them.
  DeviceKinds Kinds;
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

  // RenderClient and DeviceChain.
  int GetSignalLength() const override { return SignalLength; }
  void SetSignalLength(int samples) override { SignalLength = samples; }
  bool IsDesigner() const override { return IsDesignerChain; }
  int GetTailLength() const override { return TailLength; }
  double GetSampleRate() const override;
  void SaveDeviceStates() override;
  void BuildProcessingChain(ChainProcessor::ProcItem& root) override;
  bool DevicesStatesAreEqual() override;
  void RequestTaken() override;
  void ResultFinished(const std::vector<double>& left, const std::vector<double>& right, double peak) override;
  void ResultPublished() override;
  void RenderSettled() override;

  // Hooks of the main object; none is ever empty.
  std::function<void()> OnRequestTaken = [] {};      // the view port shows this chain's length again
  std::function<void(double)> OnPeak = [](double) {};  // main chain: the peak of a finished result
  std::function<void(const std::vector<double>&)> OnOverview = [](const std::vector<double>&) {};
  std::function<void()> OnResultPublished = [] {};   // rescaling, markers, new-render flag, redraws
  std::function<void()> OnRenderSettled = [] {};     // the published result is current
  // Designer chain: after a finished render's devices took their results
  // (the oscillator whose wave it designs takes the wave), and whenever
  // GetUserInteracted reports an edit. Installed by that device.
  std::function<void()> OnRenderFinished = [] {};
  std::function<void()> OnUserInteraction = [] {};

  VELMOR::Hub* Hub = nullptr;
  DeviceHost* Host = &DeviceHost::None();
  // Designer chain only: the device whose wave it designs (a device sets
  // itself with weak_from_this()); GetFlatPosFromDevice checks it.
  std::weak_ptr<ThumpkinDevice> Owner;
  DeviceManager* Designer = nullptr;    // main chain only
  VarTable Table;
  int SignalLength = 100;
  int AttachIndex = 10;
  const int TailLength = kTailLength;
  bool SoloActive = false;
  PlaneStyle DeviceStyle;
  bool IsDesignerChain = false;
  bool InteractionPending = false;    // raised from outside the tree; consumed by GetUserInteracted
  bool TableUserInteraction = false;  // raised by the table's add rows; consumed likewise
  Processor processor;

 private:
  void BuildItems(ChainProcessor::ProcItem& parent, const VarTable::Var& row) const;

  // Tree edits (see the files named above).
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
  // A tree read in progress (nested reads count once): the devices it
  // added, the device its text selects, the ids its devices took.
  struct TreeRead {
    int depth = 0;
    std::vector<std::weak_ptr<ThumpkinDevice>> added;
    std::weak_ptr<ThumpkinDevice> select;
    std::unordered_set<std::string> ids;
  };
  // A read begins: the table's layout is held.
  void BeginTreeRead();
  // The outermost read ends: the table is laid out, the devices it added
  // that are still in the tree go into an open editor, and the device to
  // select (or, without one, the current or first) is selected.
  void EndTreeRead();
  // The outermost read failed: the layout is released, nothing selected.
  void AbandonTreeRead();
  // The top-level rows of a tree taken out of the table, with its selection.
  struct DetachedTree {
    std::vector<Row> rows;
    std::weak_ptr<VarTable::Var> selected;
    std::weak_ptr<VarTable::Var> previous;
  };
  // DeviceTree (DeviceTreeText.cpp): the table's rows as the tree text sees
  // them (children: the row's current sub-chain); reading makes devices
  // through the creators, refusing what this chain refuses.
  std::vector<DeviceTreeNode*> TopLevelNodes() const override;
  std::vector<DeviceTreeNode*> ChildNodes(const DeviceTreeNode& node) const override;
  bool TakesElement(const std::string& name) override;
  DeviceTreeNode* AddNode(std::string_view tag, DeviceTreeNode* parent, int position) override;
  void NodeRead(DeviceTreeNode& node) override;
  void RemoveNode(DeviceTreeNode& node) override;
  ThumpkinDevice* AddMenuDevice(ThumpkinDevice::Type type);
  void RemoveDevice(ThumpkinDevice* device);
  void CarryOutDelete(ThumpkinDevice* device);
  DetachedTree DetachTree();
  void RestoreTree(DetachedTree tree);
  bool EditorOpen() const;
  void AttachToEditor(ThumpkinDevice* device);
  void DetachFromEditor(ThumpkinDevice* device);

  PasteRequest mPaste;
  DeleteRequest mDelete;
  TreeRead mRead;
  int mMenuPosition = -1;
  bool mMenuHasParent = false;
  std::weak_ptr<ThumpkinDevice> mMenuParent;

  std::vector<double> mOverview;
};

// The manager of the chain a device sits in (every chain is a manager); null
// without one.
inline DeviceManager* ManagerOf(const ThumpkinDevice& device) { return static_cast<DeviceManager*>(device.chain); }

}  // namespace VELMOR
