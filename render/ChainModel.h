// ChainModel: one tree of devices without anything on screen. It owns the
// devices (through the tree's nodes: order, parent and children, the bands
// of a device with sub-chains and the current one), the selection, the solo
// state, the kick's and the tail's length, the kinds it builds (their
// records' creators make the models), the tree's text (read all or nothing)
// and the render of the tree (its RenderProcessor). It is the DeviceChain
// its devices ask and the DeviceTree its text reads and writes. A view on
// screen (the device manager's table) observes it through ChainView; the
// tree works the same without one (a program that only renders).
// The main object has two: the main chain, whose result the notes play, and
// the designer chain, which renders the wave designed for a wave table.
// Thread: ui; only the processor's flags and slots cross threads (see
// RenderProcessor.h).
// Owns its nodes (and through them the devices, which frames on screen may
// keep alive a little longer) and its processor; the host, the view and the
// designer chain are observed, the device a designer chain designs for is
// held weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "render/ChainView.h"
#include "render/CurveAxes.h"
#include "render/DeviceChain.h"
#include "render/DeviceHost.h"
#include "render/DeviceKind.h"
#include "render/DeviceTree.h"
#include "render/DeviceTreeText.h"
#include "render/RenderClient.h"
#include "render/RenderProcessor.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR {

// A device's place in its chain's tree.
struct ChainNode {
  // One sub-chain of a device: the devices below it in order.
  struct Band {
    std::string name;
    std::vector<std::unique_ptr<ChainNode>> nodes;
  };

  std::shared_ptr<ThumpkinDevice> device;  // null for a chain's root
  ChainNode* parent = nullptr;             // null for a chain's root
  // Never empty: one unnamed band, or the bands of the device's kind.
  std::vector<Band> bands = std::vector<Band>(1);
  size_t current = 0;  // the band whose devices follow the device (listed, rendered as its children, written)

  Band& Current() { return bands[current]; }
  const Band& Current() const { return bands[current]; }
};

class ChainModel : public DeviceChain, public DeviceTree<ThumpkinDevice>, public RenderClient {
 public:
  static constexpr int kTailLength = 2001;
  static constexpr int kMaxTreeDepth = DeviceTreeText::kMaxDepth;

  ChainModel();
  // Stops the render (waiting for a running worker) before the tree goes;
  // a designer chain stops the main chain's render first.
  ~ChainModel() override;
  ChainModel(const ChainModel&) = delete;
  ChainModel& operator=(const ChainModel&) = delete;

  // Takes the host handed to every device it builds (null:
  // DeviceHost::None()), whether this is the designer chain and the kinds it
  // builds.
  void Construct(DeviceHost* host, bool designer, DeviceKinds kinds);
  // Main chain: the designer chain whose worker runs first (see
  // DeviceManager::HoldBackBehind).
  void HoldBackBehind(ChainModel& designer);

  // ---- The tree --------------------------------------------------------------
  // Builds a device of the type through its kind's creator and puts it into
  // the tree (Insert). Null when the list has no such kind or this chain
  // refuses it.
  ThumpkinDevice* AddDevice(ThumpkinDevice::Type type, ThumpkinDevice* parent, int position, bool select);
  // Puts a device built elsewhere into the tree under `parent` (the top level
  // when null or not in this tree) at device index `position` in the
  // parent's current band (-1 or past the end appends), gives it its kind's
  // bands, tells the view, selects it when `select` (else keeps the
  // selection), and a parent's solo passes to it. Stops the render first.
  // Null for a null device or one already in a tree. During a tree read the
  // selection waits for the read's end.
  ThumpkinDevice* Insert(std::shared_ptr<ThumpkinDevice> device, ThumpkinDevice* parent, int position, bool select);
  // The same, but the selection is left as it is (nothing is selected).
  ThumpkinDevice* Place(std::shared_ptr<ThumpkinDevice> device, ThumpkinDevice* parent, int position);
  // Takes the device and everything below it out of the tree (the view lets
  // their frames go first); the selection moves to a device still there
  // only when `reselect`. False when the device is not in this tree.
  bool Remove(ThumpkinDevice* device, bool reselect);
  // Moves the device (with everything below it) under `parent` at device
  // index `position` of its current band; not into itself or below itself.
  bool Move(ThumpkinDevice* device, ThumpkinDevice* parent, int position);
  // Removes every device at once (pending selection included).
  void DeleteAll();
  // The band of a device with bands that its children are read from and
  // listed in; out-of-range indices are refused.
  bool SetCurrentSubChain(ThumpkinDevice* device, int band);
  int SubChainCount(const ThumpkinDevice* device) const;
  const std::string& SubChainName(const ThumpkinDevice* device, int band) const;
  // A list's kind this chain does not take, or a type the list lacks.
  bool RefusesType(ThumpkinDevice::Type type) const;

  // ---- Lookups ---------------------------------------------------------------
  bool Contains(const ThumpkinDevice* device) const;
  // The selected device while it is in this tree; null otherwise.
  ThumpkinDevice* GetSelectedDevice() const;
  // Every descendant through current bands, depth first, parents first.
  std::vector<ThumpkinDevice*> GetDeviceChildren(const ThumpkinDevice* device) const;
  // Every device of the tree, current bands or not, depth first.
  std::vector<ThumpkinDevice*> GetAllDevices() const;
  // The devices of the current bands, depth first (the order on screen).
  std::vector<ThumpkinDevice*> GetListedDevices() const override;
  std::vector<ThumpkinDevice*> ListDevicesOfType(int type) const override;

  // ---- The idle step's device rounds (its view runs them with its own) -----
  // Each listed device's idle step; one that needs an update asks for a
  // render (the flag is lowered).
  void DevicesIdle();
  // The first listed device the user changed (its own change notice, its
  // interacted flag, or `edited`, the view's say on it) asks for an update
  // and is told: true when there was one. Every device up to it has its
  // interacted flag lowered; one device per call, the next on the next.
  bool TakeUserChange(const std::function<bool(ThumpkinDevice&)>& edited = nullptr);
  // The devices of a band of the device (its current one for -1), in order;
  // the top-level devices for a null device.
  std::vector<ThumpkinDevice*> BandDevices(const ThumpkinDevice* device, int band = -1) const;
  // The device's index among its parent's current band; -1 when not in the tree.
  int IndexInParent(const ThumpkinDevice* device) const;

  // ---- Selection and solo ----------------------------------------------------
  // Selects the device, or with null the current or else the first listed
  // device; a device not in this tree is ignored. The view shows it. During
  // a tree read the device is only noted, for the read's end.
  void SelectDevice(ThumpkinDevice* device, bool scroll) override;
  // The view selected the device itself (a press on its row) or cleared its
  // selection (null): the chain takes it without telling the view.
  void TakeSelection(ThumpkinDevice* device);
  void ResetAllSoloStates();
  void UpdateSoloActive();
  // Solos or unsolos the device and its whole subtree.
  void SetDeviceSolo(ThumpkinDevice* device, bool value);
  // A device added or moved below a soloed parent becomes soloed.
  void UpdateSoloFromParent(ThumpkinDevice* device);
  // Switches every device off.
  void SetAllDevicesOff();

  // ---- Tree text (ChainModelText.cpp) ------------------------------------------
  // The "TH-Devices" element: every top-level device with its subtree.
  std::string DevicesToString();
  // The device's element (named by its tag): "Children" with the elements of
  // its current band (only when there are any), then its state text. Empty
  // for a null device or one without a tag.
  std::string DeviceToString(ThumpkinDevice* device);
  // Replaces the tree by the device elements that are the children of
  // `item` (the "TH-Devices" item of `text`), or without an item the
  // top-level elements of `text`. Elements of other names and types this
  // chain refuses are skipped. A damaged text keeps what reads: a device
  // whose own text (without its children) is damaged, cannot be read or
  // nests deeper than kMaxTreeDepth is left out with everything below it,
  // logged and named in LeftOut; its siblings, parent and readable children
  // stay, and a bad number keeps its field's default. True once the tree is
  // replaced. Never throws. A device is selected once, after the whole tree
  // was read: the last device whose text says it was selected, else the
  // first; every device then needs an update.
  bool StringToDevices(const std::string& text, const StorageItem* item = nullptr);
  // The devices the last StringToDevices left out, by element name.
  std::vector<std::string> LeftOut;
  // Reads one device element (and its children) into a new device under
  // `parent` at device index `position` (-1 appends). Null for elements of
  // other names, refused types, types without a creator, and elements that
  // cannot be read whole, a device below included (then nothing of it stays
  // in the tree). Never throws.
  // Selects once, at the end: a device whose text says it was selected, else
  // the selection stays.
  ThumpkinDevice* StringToDevice(const StorageItem& item, ThumpkinDevice* parent, const std::string& text,
                                 int position);
  // The name, with "<" and ">" removed when both are there, is the tag of
  // a kind of this chain's list.
  bool IsValidDeviceByStorageItem(const std::string& name) const;
  // Gives `justRead` a new id while another device of the tree has its id
  // (during a tree read: a device read before it or in the tree when the
  // read began). Devices that were already in the tree keep theirs.
  void MakeDeviceIDsUnique(ThumpkinDevice* justRead);

  // ---- Render (ChainModelRender.cpp) -------------------------------------------
  // Stops this chain's worker (and the designer chain's first).
  void TerminateProcessThread();
  void SetAllDevicesNeedsUpdate();
  // The device of a designer chain's owner while it exists; null otherwise.
  ThumpkinDevice* GetFlatPosFromDevice() override;

  // DeviceChain.
  ThumpkinDevice* GetParent(const ThumpkinDevice* device) const override;
  bool IsTopLevel(const ThumpkinDevice* device) override;
  bool IsChild(const ThumpkinDevice* device) const override;
  bool IsSelected(const ThumpkinDevice* device) const override;
  int CurrentSubChain(const ThumpkinDevice* device) const override;
  bool AdvancedOscillograms() const override { return View != nullptr && View->AdvancedOscillograms(); }
  void ViewsChanged() override;
  void ViewsApplied() override;
  int GetSignalLength() const override { return SignalLength; }
  const CurveDataBridge* CurveLength() const override { return CurvesKeepLength ? &mKickAxis : nullptr; }
  void SetSignalLength(int samples) override { SignalLength = samples; }
  double GetSampleRate() const override;
  bool IsDesigner() const override { return IsDesignerChain; }
  int GetTailLength() const override { return TailLength; }
  bool SoloIsActive() const override { return SoloActive; }
  bool RenderAborted() override { return processor.AbortTest(); }
  // AbortTest answers true only while the processor's stop is raised.
  const std::atomic<bool>* RenderAbortRaised() const override { return &processor.AbortRender; }

  // RenderClient.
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
  // What OnOverview was last handed (empty before the first finished result).
  const std::vector<double>& Overview() const { return mOverview; }
  std::function<void()> OnResultPublished = [] {};   // rescaling, markers, new-render flag, redraws
  std::function<void()> OnRenderSettled = [] {};     // the published result is current
  // Designer chain: after a finished render's devices took their results
  // (the oscillator whose wave it designs takes the wave), and whenever the
  // view reports an edit. Installed by that device.
  std::function<void()> OnRenderFinished = [] {};
  std::function<void()> OnUserInteraction = [] {};
  // The host's sample rate in Hz (0 or less when unknown); the view installs it.
  std::function<double()> SampleRate = [] { return 0.0; };

  ChainView* View = nullptr;  // the view on screen; null without one
  DeviceHost* Host = &DeviceHost::None();
  DeviceKinds Kinds;
  // Designer chain only: the device whose wave it designs (a device sets
  // itself with weak_from_this()); GetFlatPosFromDevice checks it.
  std::weak_ptr<ThumpkinDevice> Owner;
  ChainModel* Designer = nullptr;  // main chain only
  int SignalLength = 100;
  // The devices' curves keep the length of the kick they span in their
  // texts (a stored length rescales them), as their editors on the main
  // window's time axis do: the plug-in instance turns it on before the
  // chain builds a device. Off, a curve without an editor keeps none.
  bool CurvesKeepLength = false;
  const int TailLength = kTailLength;
  bool SoloActive = false;
  bool IsDesignerChain = false;
  RenderProcessor processor;

 private:
  // DeviceTree (ChainModelText.cpp): the nodes as the tree text sees them
  // (children: the current band); reading makes devices through the kinds,
  // refusing what this chain refuses.
  std::vector<ThumpkinDevice*> TopLevelNodes() const override;
  std::vector<ThumpkinDevice*> ChildNodes(const ThumpkinDevice& node) const override;
  bool TakesElement(const std::string& name) override;
  ThumpkinDevice* AddNode(std::string_view tag, ThumpkinDevice* parent, int position) override;
  void NodeRead(ThumpkinDevice& node) override;
  void RemoveNode(ThumpkinDevice& node) override;

  // A tree read in progress (nested reads count once): the device its text
  // selects, the ids its devices took.
  struct TreeRead {
    int depth = 0;
    std::weak_ptr<ThumpkinDevice> select;
    bool added = false;
    std::unordered_set<std::string> ids;
  };
  void BeginTreeRead();
  // The outermost read ends: the view rebuilds once, the device to select
  // (or, without one, the current or first) is selected.
  void EndTreeRead(bool replaced);
  void AbandonTreeRead();

  enum class Selecting { Added, CurrentOrFirst, Nothing };
  ThumpkinDevice* InsertNode(std::shared_ptr<ThumpkinDevice> device, ThumpkinDevice* parent, int position,
                             Selecting selecting);
  ChainNode* NodeOf(const ThumpkinDevice* device) const;
  ChainNode& ParentNodeFor(ThumpkinDevice* parent);
  // Unlinks the node (and its subtree) from the tree and tells the view;
  // the node is handed back without a parent.
  std::unique_ptr<ChainNode> Unlink(ChainNode& node);
  void ForgetNodes(ChainNode& node);
  void TreeChanged(bool replaced = false);
  void BuildItems(ChainProcessor::ProcItem& parent, const ChainNode& node) const;

  ChainModel* mMain = nullptr;  // designer chain: the main chain that holds back behind it
  ChainNode mRoot;
  // Held weakly: a selected device that leaves the tree (a removal, a load,
  // a delete-all) may go at once, and is never read through the selection.
  std::weak_ptr<ThumpkinDevice> mSelected;
  void Remember(ThumpkinDevice* device) {
    mSelected = device != nullptr ? device->weak_from_this() : std::weak_ptr<ThumpkinDevice>();
  }
  TreeRead mRead;
  // The kick's length as a data axis (CurveLength).
  struct KickAxis final : CurveDataBridge {
    explicit KickAxis(const ChainModel& chain) : owner(chain) {}
    double DataToPixel(double position) const override { return position; }
    double PixelToData(float pixelX) const override { return pixelX; }
    int DataSizeSamples() const override { return owner.SignalLength; }
    const ChainModel& owner;
  } mKickAxis{*this};
  std::vector<double> mOverview;
};

}  // namespace VELMOR
