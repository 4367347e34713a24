// The chain model: its tree (adding, removing and moving devices, bands),
// the lookups, the selection, solo and the DeviceChain answers.
// Thread: ui.
#include "render/ChainModel.h"

#include <algorithm>

#include "foundation/Logger.h"

namespace VELMOR {
namespace {

// Depth first through the bands of `node` (every band, or only the current
// ones), parents first.
template <class Visit>
void VisitNodes(const ChainNode& node, bool currentOnly, Visit&& visit) {
  // The walk visits only what hangs below `node`, not the node itself, so callers that need its
  // own device handle it separately. With currentOnly a band that isn't current is skipped along
  // with its whole subtree, even where the nodes inside have current bands of their own.
  for (size_t b = 0; b < node.bands.size(); ++b) {
    if (currentOnly && b != node.current) continue;
    for (const auto& child : node.bands[b].nodes) {
      if (!child) continue;
      visit(*child);
      VisitNodes(*child, currentOnly, visit);
    }
  }
}

// Collects raw pointers into a list, so the tree can be changed afterwards without upsetting a
// loop over the result. The pointers hold nothing alive: they last only as long as the nodes, or
// someone else, hold the devices.
std::vector<ThumpkinDevice*> DevicesBelow(const ChainNode& node, bool currentOnly) {
  std::vector<ThumpkinDevice*> result;
  VisitNodes(node, currentOnly, [&](const ChainNode& at) { result.push_back(at.device.get()); });
  return result;
}

}  // namespace

ChainModel::ChainModel() { processor.Manager = this; }

ChainModel::~ChainModel() {
  // Designer chain: the main chain's worker may be rendering this tree.
  if (processor.LentTo != nullptr) processor.LentTo->StopWorker();
  processor.StopWorker();
  // Whichever of the pair goes first, the other forgets it.
  if (mMain != nullptr) {
    // Both directions of the link set in HoldBackBehind are cleared, on the models and on their
    // processors, so the survivor's own destructor doesn't reach into this one.
    mMain->Designer = nullptr;
    mMain->processor.HeldBackBy = nullptr;
  }
  if (Designer != nullptr) {
    Designer->mMain = nullptr;
    Designer->processor.LentTo = nullptr;
  }
  View = nullptr;
  // Devices are shared and may outlive the tree. Clearing their node pointers keeps a later NodeOf
  // from climbing through freed nodes.
  ForgetNodes(mRoot);
}

void ChainModel::Construct(DeviceHost* host, bool designer, DeviceKinds kinds) {
  Host = host != nullptr ? host : &DeviceHost::None();
  IsDesignerChain = designer;
  Kinds = std::move(kinds);
  processor.Manager = this;
}

// Sets four pointers that belong together: each model knows the other, and each processor knows
// the other. The destructor undoes them as a set, so a change here needs its counterpart there.
void ChainModel::HoldBackBehind(ChainModel& designer) {
  Designer = &designer;
  designer.mMain = this;
  processor.HeldBackBy = &designer.processor;
  designer.processor.LentTo = &processor;
}

// ---- The tree ------------------------------------------------------------------

ChainNode* ChainModel::NodeOf(const ThumpkinDevice* device) const {
  // Membership is decided by climbing to the top node and comparing its address with this chain's
  // root. A device of another chain has a node but a different top, and an unlinked subtree ends
  // at a node without a parent, so both give null. The device's node field is read, so the pointer
  // must be to a living device.
  if (device == nullptr || device->node == nullptr) return nullptr;
  const ChainNode* top = device->node;
  while (top->parent != nullptr) top = top->parent;
  return top == &mRoot ? device->node : nullptr;
}

bool ChainModel::Contains(const ThumpkinDevice* device) const { return NodeOf(device) != nullptr; }

ChainNode& ChainModel::ParentNodeFor(ThumpkinDevice* parent) {
  ChainNode* node = NodeOf(parent);
  return node != nullptr ? *node : mRoot;
}

bool ChainModel::RefusesType(ThumpkinDevice::Type type) const {
  const DeviceKind* kind = Kinds.Find(type);
  return kind == nullptr || !kind->TakenBy(IsDesignerChain);
}

ThumpkinDevice* ChainModel::AddDevice(ThumpkinDevice::Type type, ThumpkinDevice* parent, int position, bool select) {
  const DeviceKind* kind = Kinds.Find(type);
  if (kind == nullptr || !kind->create) {
    Logger::LogWith([type] {
      return "[Thumpkin:DeviceManager]AddDevice(): no device class for type " + std::to_string(type);
    });
    return nullptr;
  }
  Logger::Log("[Thumpkin:DeviceManager]AddDevice()");
  TerminateProcessThread();
  // The type is checked again on the finished device, because the creator decides what type it
  // really has; the check uses that type and not the requested one.
  std::shared_ptr<ThumpkinDevice> device = kind->create(Host, this);
  // A refused device is released here, fully built as it is.
  if (!device || RefusesType(device->type)) return nullptr;
  return Insert(std::move(device), parent, position, select);
}

ThumpkinDevice* ChainModel::Insert(std::shared_ptr<ThumpkinDevice> device, ThumpkinDevice* parent, int position,
                                   bool select) {
  // Without `select` the current selection stays, but if there is none the first listed device is
  // selected. Inserting into an empty chain therefore selects the new device even when `select` is
  // false.
  return InsertNode(std::move(device), parent, position, select ? Selecting::Added : Selecting::CurrentOrFirst);
}

ThumpkinDevice* ChainModel::Place(std::shared_ptr<ThumpkinDevice> device, ThumpkinDevice* parent, int position) {
  return InsertNode(std::move(device), parent, position, Selecting::Nothing);
}

ThumpkinDevice* ChainModel::InsertNode(std::shared_ptr<ThumpkinDevice> device, ThumpkinDevice* parent, int position,
                                       Selecting selecting) {
  // A device has room for one node pointer, so one that already sits in any chain's tree is
  // refused; it must be removed there first.
  if (!device || device->node != nullptr) return nullptr;
  TerminateProcessThread();
  ChainNode& into = ParentNodeFor(parent);
  auto node = std::make_unique<ChainNode>();
  node->device = device;
  node->parent = &into;
  // A new node starts with one unnamed band. A kind that names bands replaces it, so a kind with
  // three names gives exactly three bands, with the first one current.
  if (device->kind != nullptr && !device->kind->bands.empty()) {
    node->bands.clear();
    for (std::string_view name : device->kind->bands) node->bands.push_back({std::string(name), {}});
  }
  // The node lives on the heap, so moving its unique_ptr into the list, or later between lists,
  // leaves this address and the children's parent pointers valid.
  device->node = node.get();
  auto& nodes = into.Current().nodes;
  // With three siblings, position 1 inserts before the second, while 3, 7 and -1 all append at
  // index 3.
  const size_t at = position < 0 || static_cast<size_t>(position) > nodes.size() ? nodes.size()
                                                                                  : static_cast<size_t>(position);
  nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
  if (View != nullptr) View->DeviceShown(*device);
  if (mRead.depth > 0) {
    // A tree read shows and selects once, at its end.
    mRead.added = true;
    if (selecting == Selecting::Added) mRead.select = device;
    if (parent != nullptr && parent->DeviceIsSolo) device->DeviceIsSolo = true;
    return device.get();
  }
  TreeChanged();
  if (selecting != Selecting::Nothing) SelectDevice(selecting == Selecting::Added ? device.get() : nullptr, true);
  UpdateSoloFromParent(device.get());
  return device.get();
}

std::unique_ptr<ChainNode> ChainModel::Unlink(ChainNode& node) {
  // The view hears of the leaving devices while they are still linked, first those below in every
  // band, then the node's own. The node must have a parent, so the root can't be passed.
  if (View != nullptr) {
    for (ThumpkinDevice* below : DevicesBelow(node, false)) View->DeviceLeaving(*below);
    View->DeviceLeaving(*node.device);
  }
  std::unique_ptr<ChainNode> taken;
  // All bands of the parent are searched, since the node may sit in one that isn't current.
  for (auto& band : node.parent->bands) {
    auto found = std::find_if(band.nodes.begin(), band.nodes.end(),
                              [&node](const std::unique_ptr<ChainNode>& n) { return n.get() == &node; });
    if (found == band.nodes.end()) continue;
    // The node is moved out before the erase; erasing the entry first would destroy the whole
    // subtree.
    taken = std::move(*found);
    band.nodes.erase(found);
    break;
  }
  if (taken) taken->parent = nullptr;
  return taken;
}

void ChainModel::ForgetNodes(ChainNode& node) {
  VisitNodes(node, false, [](const ChainNode& at) {
    if (at.device) at.device->node = nullptr;
  });
  if (node.device) node.device->node = nullptr;
}

bool ChainModel::Remove(ThumpkinDevice* device, bool reselect) {
  ChainNode* node = NodeOf(device);
  if (node == nullptr) return false;
  TerminateProcessThread();
  // The device that takes the place of a removed selection: the one listed
  // at its place afterwards (the last one when it was last).
  const std::vector<ThumpkinDevice*> listed = GetListedDevices();
  const auto place = std::find(listed.begin(), listed.end(), device);
  // For a listing A, B, C, D without children, removing B gives 1, and C stands there afterwards.
  // Removing D gives 3, which is cut to 2 below, again C. A device in a band that isn't current
  // isn't listed and gets the list's size, which leads to the last device.
  const size_t before = static_cast<size_t>(place - listed.begin());
  std::unique_ptr<ChainNode> taken = Unlink(*node);
  // This has to be asked while `taken` still holds the devices. Once they are released the weak
  // pointer may have expired, and a lost selection would look like none at all.
  const bool selectionLeft = !mSelected.expired() && GetSelectedDevice() == nullptr;
  ForgetNodes(*taken);
  if (selectionLeft) {
    // Without a new selection the first device stays selected, unshown.
    const std::vector<ThumpkinDevice*> left = GetListedDevices();
    Remember(left.empty() ? nullptr : left.front());
  }
  taken.reset();  // the devices go, unless a frame still shows one for a moment
  TreeChanged();
  // The device now at the old place is selected even if the removed one wasn't the selection.
  if (reselect) {
    const std::vector<ThumpkinDevice*> left = GetListedDevices();
    ThumpkinDevice* next = left.empty() ? nullptr : left[std::min(before, left.size() - 1)];
    if (next == nullptr) {
      mSelected.reset();
    } else {
      SelectDevice(next, true);
    }
  }
  return true;
}

bool ChainModel::Move(ThumpkinDevice* device, ThumpkinDevice* parent, int position) {
  ChainNode* node = NodeOf(device);
  if (node == nullptr) return false;
  ChainNode& into = ParentNodeFor(parent);
  // Climbing from the target to the root meets the node itself exactly when the target is the
  // device or lies below it. Linking it there would cut the subtree off from the root in a loop.
  for (const ChainNode* at = &into; at != nullptr; at = at->parent)
    if (at == node) return false;  // not into itself or below itself
  TerminateProcessThread();
  std::unique_ptr<ChainNode> moved;
  // The node leaves its old list before the position is applied, so within one list the index
  // counts without it: moving A to 2 in A, B, C, D gives B, C, A, D. Unlink isn't used, so the
  // view isn't told that the devices are leaving.
  for (auto& band : node->parent->bands) {
    auto found = std::find_if(band.nodes.begin(), band.nodes.end(),
                              [node](const std::unique_ptr<ChainNode>& n) { return n.get() == node; });
    if (found == band.nodes.end()) continue;
    moved = std::move(*found);
    band.nodes.erase(found);
    break;
  }
  if (!moved) return false;
  moved->parent = &into;
  auto& nodes = into.Current().nodes;
  const size_t at = position < 0 || static_cast<size_t>(position) > nodes.size() ? nodes.size()
                                                                                  : static_cast<size_t>(position);
  nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
  TreeChanged();
  // Solo is only ever added here; a device moved out from under a soloed parent keeps its own solo
  // flag.
  UpdateSoloFromParent(device);
  return true;
}

void ChainModel::DeleteAll() {
  TerminateProcessThread();
  mRead.select.reset();
  for (auto& band : mRoot.bands) {
    // Each Unlink shortens the list by its front entry, which ends the loop. The node pointers are
    // cleared before `taken` releases the subtree.
    while (!band.nodes.empty()) {
      std::unique_ptr<ChainNode> taken = Unlink(*band.nodes.front());
      ForgetNodes(*taken);
    }
  }
  mSelected.reset();
  TreeChanged(true);
}

bool ChainModel::SetCurrentSubChain(ThumpkinDevice* device, int band) {
  ChainNode* node = NodeOf(device);
  // Current() indexes the bands without a check, so this test is what keeps `current` in range.
  if (node == nullptr || band < 0 || static_cast<size_t>(band) >= node->bands.size()) return false;
  node->current = static_cast<size_t>(band);
  TreeChanged();
  return true;
}

int ChainModel::SubChainCount(const ThumpkinDevice* device) const {
  const ChainNode* node = NodeOf(device);
  // A device without named sub-chains counts 1 for its unnamed band; 0 means it isn't in this
  // tree.
  return node != nullptr ? static_cast<int>(node->bands.size()) : 0;
}

const std::string& ChainModel::SubChainName(const ThumpkinDevice* device, int band) const {
  // The result is a reference, so the empty answer needs an object that outlives the call.
  static const std::string none;
  const ChainNode* node = NodeOf(device);
  if (node == nullptr || band < 0 || static_cast<size_t>(band) >= node->bands.size()) return none;
  return node->bands[static_cast<size_t>(band)].name;
}

void ChainModel::TreeChanged(bool replaced) {
  if (mRead.depth > 0) return;
  if (View != nullptr) View->TreeChanged(replaced);
}

// ---- Lookups ---------------------------------------------------------------------

std::vector<ThumpkinDevice*> ChainModel::GetDeviceChildren(const ThumpkinDevice* device) const {
  const ChainNode* node = NodeOf(device);
  return node != nullptr ? DevicesBelow(*node, true) : std::vector<ThumpkinDevice*>();
}

std::vector<ThumpkinDevice*> ChainModel::GetAllDevices() const { return DevicesBelow(mRoot, false); }

std::vector<ThumpkinDevice*> ChainModel::GetListedDevices() const { return DevicesBelow(mRoot, true); }

std::vector<ThumpkinDevice*> ChainModel::ListDevicesOfType(int type) const {
  std::vector<ThumpkinDevice*> result;
  for (ThumpkinDevice* device : GetListedDevices())
    if (device->type == type) result.push_back(device);
  return result;
}

std::vector<ThumpkinDevice*> ChainModel::BandDevices(const ThumpkinDevice* device, int band) const {
  std::vector<ThumpkinDevice*> result;
  // Null stands for the root and gives the top-level devices, whereas a device of another tree
  // gives an empty list.
  const ChainNode* node = device != nullptr ? NodeOf(device) : &mRoot;
  if (node == nullptr) return result;
  const size_t index = band < 0 ? node->current : static_cast<size_t>(band);
  if (index >= node->bands.size()) return result;
  for (const auto& child : node->bands[index].nodes) result.push_back(child->device.get());
  return result;
}

int ChainModel::IndexInParent(const ThumpkinDevice* device) const {
  const ChainNode* node = NodeOf(device);
  if (node == nullptr) return -1;
  // Only the parent's current band is searched, so a device in another band gets -1 although
  // Contains answers true for it.
  const auto& siblings = node->parent->Current().nodes;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == node) return static_cast<int>(i);
  return -1;
}

ThumpkinDevice* ChainModel::GetParent(const ThumpkinDevice* device) const {
  const ChainNode* node = NodeOf(device);
  return node != nullptr && node->parent != nullptr ? node->parent->device.get() : nullptr;
}

bool ChainModel::IsTopLevel(const ThumpkinDevice* device) {
  const ChainNode* node = NodeOf(device);
  return node != nullptr && node->parent == &mRoot;
}

bool ChainModel::IsChild(const ThumpkinDevice* device) const {
  const ChainNode* node = NodeOf(device);
  return node != nullptr && node->parent != &mRoot;
}

bool ChainModel::IsSelected(const ThumpkinDevice* device) const {
  return device != nullptr && device == GetSelectedDevice();
}

ThumpkinDevice* ChainModel::GetSelectedDevice() const {
  const std::shared_ptr<ThumpkinDevice> selected = mSelected.lock();
  // The raw pointer stays good after the local shared pointer goes, because a device found in the
  // tree is also held by its node.
  return NodeOf(selected.get()) != nullptr ? selected.get() : nullptr;
}

int ChainModel::CurrentSubChain(const ThumpkinDevice* device) const {
  const ChainNode* node = NodeOf(device);
  return node != nullptr ? static_cast<int>(node->current) : 0;
}

ThumpkinDevice* ChainModel::GetFlatPosFromDevice() {
  const auto owner = Owner.lock();
  if (!owner) Owner.reset();
  return owner.get();
}

// ---- Selection and solo ------------------------------------------------------------

void ChainModel::SelectDevice(ThumpkinDevice* device, bool scroll) {
  if (mRead.depth > 0) {
    // A null request during a read leaves an already noted device in place.
    if (device != nullptr) mRead.select = device->weak_from_this();
    return;
  }
  ThumpkinDevice* previous = GetSelectedDevice();
  // Null falls back first to the present selection, then to the first listed device. The view is
  // told even when the selection ends up unchanged.
  if (device == nullptr) device = previous;
  if (device == nullptr) {
    const std::vector<ThumpkinDevice*> listed = GetListedDevices();
    if (listed.empty()) return;
    device = listed.front();
  }
  if (NodeOf(device) == nullptr) return;  // not a device of this tree
  Remember(device);
  if (View != nullptr) View->SelectionChanged(previous, *device, scroll);
}

void ChainModel::TakeSelection(ThumpkinDevice* device) { Remember(NodeOf(device) != nullptr ? device : nullptr); }

void ChainModel::ResetAllSoloStates() {
  for (ThumpkinDevice* device : GetAllDevices()) device->DeviceIsSolo = false;
  SoloActive = false;
}

void ChainModel::UpdateSoloActive() {
  const auto devices = GetAllDevices();
  // Recounted over all bands, because clearing one device's solo may leave another soloed
  // elsewhere.
  SoloActive = std::any_of(devices.begin(), devices.end(), [](ThumpkinDevice* d) { return d->DeviceIsSolo; });
}

void ChainModel::SetDeviceSolo(ThumpkinDevice* device, bool value) {
  if (device == nullptr) return;
  TerminateProcessThread();
  for (ThumpkinDevice* child : GetDeviceChildren(device)) child->DeviceIsSolo = value;
  device->DeviceIsSolo = value;
  UpdateSoloActive();
}

void ChainModel::UpdateSoloFromParent(ThumpkinDevice* device) {
  if (device == nullptr) return;
  TerminateProcessThread();
  const ThumpkinDevice* parent = GetParent(device);
  if (parent != nullptr && parent->DeviceIsSolo) SetDeviceSolo(device, true);
}

void ChainModel::SetAllDevicesOff() {
  TerminateProcessThread();
  for (ThumpkinDevice* device : GetAllDevices()) device->DeviceIsOn = false;
  processor.RequestRender();
}

void ChainModel::ViewsChanged() {
  if (View != nullptr) View->ViewsChanged();
}

void ChainModel::ViewsApplied() {
  if (View != nullptr) View->ViewsApplied();
}

void ChainModel::DevicesIdle() {
  for (ThumpkinDevice* device : GetListedDevices()) {
    // The idle step runs before the flag is read, so an update it asks for is picked up in the
    // same round.
    device->OnIdle();
    if (device->needsUpdate) {
      processor.RequestRender();
      device->needsUpdate = false;
    }
  }
}

bool ChainModel::TakeUserChange(const std::function<bool(ThumpkinDevice&)>& edited) {
  for (ThumpkinDevice* device : GetListedDevices()) {
    bool changed = device->TakeChanged() || device->interacted;
    // The view's say is asked even when the device already reported a change, so `edited` runs for
    // each device reached.
    if (edited && edited(*device)) changed = true;
    if (changed) device->requestUpdate();
    // Lowered before OnUserChanged, so an interaction raised inside that call survives for the
    // next round.
    device->interacted = false;
    if (changed) {
      device->OnUserChanged();
      return true;
    }
  }
  return false;
}

}  // namespace VELMOR
