// The device base: identity, common lanes, tree position and idle step.
// Thread: ui.
#include "engine/ThumpkinDevice.h"

#include "engine/DeviceManager.h"
#include "foundation/RandomNumbers.h"

namespace VELMOR {
namespace {

// Builds what the devices have in common and answers questions about their place in the tree.
// ConstructDevice stores the identity and then adds the common lanes, whose set depends on whether
// the processing part is an effect. Changes of these lanes run through requestUpdate into
// needsUpdate. Tree questions go through the manager's rows, and the idle step renews the link
// from envelopes and EQs to their oscillator.
constexpr const char* kTags[ThumpkinDevice::kTypeCount + 1] = {
    "",        "TH-OSC",  "TH-WD",   "TH-WS",   "TH-ENV",  "TH-EQ", "TH-SMPLR", "TH-PTCH",
    "TH-SAT",  "TH-CLIP", "TH-DIST", "TH-TOOL", "TH-ROOM", "TH-DSPR", "TH-MB", "TH-FILT"};

double Identity(double x) { return x; }

}  // namespace

ThumpkinDevice::ThumpkinDevice() {
  // The lanes are given the address of this function and it captures the device, so the device
  // must stay where it is in memory.
  requestUpdate = [this] { needsUpdate = true; };
  // Marks the plane as a device's, so that the manager can tell the device
  // of a table row (see DeviceManager::GetDevice).
  UserData = static_cast<void*>(this);
}

ThumpkinDevice::~ThumpkinDevice() = default;

std::string ThumpkinDevice::TypeToTag(Type type) {
  return type >= 1 && type <= kTypeCount ? kTags[type] : "";
}

ThumpkinDevice::Type ThumpkinDevice::TagToType(const std::string& tag) {
  // The search starts at 1, as entry 0 is the empty tag of None; an empty or unknown tag ends up
  // at None.
  for (int t = 1; t <= kTypeCount; ++t)
    if (tag == kTags[t]) return static_cast<Type>(t);
  return None;
}

void ThumpkinDevice::ConstructDevice(VELMOR::Hub* hubIn, const std::string& name, int, const ikit::igfx::IRECT*,
                                     const PlaneStyle*, LayoutManager::LayoutRect*, bool, bool, Type typeIn,
                                     void* derivedIn, std::shared_ptr<DeviceDSP> dspIn, VelmorThumpkin* ownerIn,
                                     DeviceManager* managerIn) {
  hub = hubIn;
  Plane::Construct(hub, name, -1, nullptr, nullptr, nullptr, false);
  owner = ownerIn;
  type = typeIn;
  derived = derivedIn;
  dsp = std::move(dspIn);
  manager = managerIn;
  // Looks the length up at each call, so a later change in the manager is seen; -1 stands for no
  // manager.
  signalLength = [this] { return manager != nullptr ? manager->SignalLength : -1; };
  DeviceID = RandomHexId();
  switch (type) {
    case Oscillator:
    case WaveDesigner:
    case WaveSelector:
    case Envelope:
    case EQ:
    case Sampler:
    case Filter:
      typedDevice[static_cast<size_t>(type)] = derived;
      break;
    default:
      break;
  }

  laneTable.Construct(hub, name + ":VT_Controls", -1, nullptr, nullptr, nullptr, false);
  laneTable.Config.Spacing = 1.1f;

  // A device without a processing part counts as an effect and gets the mix and gain lanes. In the
  // other case no gain lane is made and gainLane stays null.
  const bool effect = dsp == nullptr || dsp->isEffect;
  if (effect) {
    // Shown in percent, stored as a fraction: 50 % is kept as 0.5, and the second converter turns
    // it back into 50.
    mixLane = AddCommonLane("Mix-Vol", "MIX", 0.0, 100.0, 100.0, "%", "Device Mix:", 1.0, 1.0, 0.33,
                            [](double shown) { return shown / 100.0; }, [](double stored) { return stored * 100.0; });
    gainLane = AddCommonLane("Gain", "GAIN", -30.0, 30.0, 0.0, "dB", "Device Gain:", 0.5, 0.8, 0.5, Identity, Identity);
  } else {
    mixLane = AddCommonLane("Mix-Vol", "VOL", -30.0, 30.0, 0.0, "dB", "Device Volume:", 0.5, 1.0, 0.33, Identity,
                            Identity);
  }
  panLane = AddCommonLane("Pan", "PAN", -1.0, 1.0, 0.0, "", "Device Pan:", 0.5, 0.8, 0.5, Identity, Identity);
  widthLane = AddCommonLane("Width", "WIDTH", 0.0, 100.0, 100.0, "%", "Device Width:", 1.0, 0.8, 0.5, Identity,
                            Identity);
}

DeviceAutomation* ThumpkinDevice::AddCommonLane(const std::string& key, const std::string& label, double low,
                                                double high, double def, const std::string& unit,
                                                const std::string& toolTipTitle, double curveEnds, double rowLength,
                                                double labelFraction, DeviceAutomation::Converter fromDisplay,
                                                DeviceAutomation::Converter toDisplay) {
  // The lane table's row shares the lane and keeps it alive; the lanes list and the returned
  // pointer only observe it. The row is made first because Construct takes it.
  auto lane = std::make_shared<DeviceAutomation>();
  const auto row = laneTable.AddVariable(key, lane, -1, nullptr, false);
  lanes.push_back(lane.get());
  lane->Construct(hub, owner, this, key, row);
  lane->Key = key;
  lane->Label = label;
  if (row) {
    row->Name = label;
    row->Length = rowLength;
  }
  lane->SetRange(low, high, def, &requestUpdate, std::move(fromDisplay), std::move(toDisplay));
  lane->variable.UnitText = unit;
  lane->ToolTipTitle = toolTipTitle;
  lane->SetCurveEnds(curveEnds, curveEnds);
  lane->LabelFraction = labelFraction;
  return lane.get();
}

bool ThumpkinDevice::IsTopLevel() {
  // The cached row is weak: when the table has dropped it, it is looked up again through the
  // manager. A device without a row is not top level.
  auto entry = treeEntry.lock();
  if (!entry && manager != nullptr) {
    entry = manager->GetVariableByDevice(this);
    treeEntry = entry;
  }
  if (!entry) return false;
  const auto parent = entry->Parent.lock();
  return !parent || (manager != nullptr && parent == manager->Table.Root);
}

bool ThumpkinDevice::IsSelected() const {
  if (manager == nullptr) return false;
  const auto selected = manager->Table.Selected.lock();
  return selected && selected == manager->GetVariableByDevice(this);
}

void ThumpkinDevice::OnIdle() {
  OnIdleGui();
  // The parent is looked up anew at every idle step, so moving the device in the tree cannot leave
  // an old oscillator here.
  if ((type == Envelope || type == EQ) && manager != nullptr) {
    ThumpkinDevice* parent = manager->GetParent(this);
    parentOscillator = parent != nullptr && parent->type == Oscillator ? parent : nullptr;
  }
}

}  // namespace VELMOR
