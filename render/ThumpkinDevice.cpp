// The device base: identity, common lanes, frame, tree position and idle step.
// Thread: ui.
#include "render/ThumpkinDevice.h"

#include "render/DeviceKind.h"
#include "foundation/Logger.h"
#include "foundation/RandomNumbers.h"

namespace VELMOR {
namespace {

// Builds a device's identity and lanes and answers questions about its place in the chain.
// ConstructDevice stores kind, processing part and chain first, because the common lanes it then
// creates through AddLane depend on them. AddLane ties each lane to a render record, to the update
// flag and to the frame if one is showing. The idle step lets the frame run and then refreshes the
// link to a parent oscillator.
double Identity(double x) { return x; }

}  // namespace

ThumpkinDevice::ThumpkinDevice() {
  requestUpdate = [this] { needsUpdate = true; };
}

// A frame that shows a device keeps it alive: no frame is left now.
ThumpkinDevice::~ThumpkinDevice() = default;

std::string ThumpkinDevice::TypeToTag() const { return kind != nullptr ? std::string(kind->tag) : std::string(); }

void ThumpkinDevice::ConstructDevice(const DeviceKind& kindIn, std::shared_ptr<DeviceDSP> dspIn, DeviceHost* hostIn,
                                     DeviceChain* chainIn, const std::string& name) {
  kind = &kindIn;
  deviceName = name.empty() ? std::string(kindIn.name) : name;
  host = hostIn != nullptr ? hostIn : &DeviceHost::None();
  type = kindIn.type;
  dsp = std::move(dspIn);
  chain = chainIn;
  // Looks at chain on each call, so it follows a later change of chain and gives -1 without one.
  signalLength = [this] { return chain != nullptr ? chain->GetSignalLength() : -1; };
  DeviceID = RandomHexId();

  const auto lane = [this](const char* key, const char* label, double low, double high, double def, const char* unit,
                           const char* title, double ends, double rowLength, double labelFraction,
                           LaneModel::Converter from = Identity, LaneModel::Converter to = Identity) {
    LaneOptions options;
    options.key = key;
    options.label = label;
    options.low = low;
    options.high = high;
    options.def = def;
    options.unit = unit;
    options.toolTipTitle = title;
    options.curveEnds = ends;
    options.rowLength = rowLength;
    options.labelFraction = labelFraction;
    options.fromDisplay = std::move(from);
    options.toDisplay = std::move(to);
    return AddLane(options);
  };
  // A device without a processing part gets the lanes of an effect.
  const bool effect = dsp == nullptr || dsp->isEffect;
  if (effect) {
    // The lane is shown in percent and stored as a fraction: a shown 50 is stored as 0.5.
    mixLane = lane("Mix-Vol", "MIX", 0.0, 100.0, 100.0, "%", "Device Mix:", 1.0, 1.0, 0.33,
                   [](double shown) { return shown / 100.0; }, [](double stored) { return stored * 100.0; });
    gainLane = lane("Gain", "GAIN", -30.0, 30.0, 0.0, "dB", "Device Gain:", 0.5, 0.8, 0.5);
  } else {
    // gainLane stays null here, so the device's own lanes start at index 3 of lanes; for an effect
    // they start at 4.
    mixLane = lane("Mix-Vol", "VOL", -30.0, 30.0, 0.0, "dB", "Device Volume:", 0.5, 1.0, 0.33);
  }
  panLane = lane("Pan", "PAN", -1.0, 1.0, 0.0, "", "Device Pan:", 0.5, 0.8, 0.5);
  widthLane = lane("Width", "WIDTH", 0.0, 100.0, 100.0, "%", "Device Width:", 1.0, 0.8, 0.5);
}

LaneModel* ThumpkinDevice::AddLane(const LaneOptions& options) {
  auto lane = std::make_unique<LaneModel>();
  lane->Key = options.key;
  lane->Label = options.label;
  lane->Options = options;
  auto record = std::make_shared<LaneModel::State>();
  record->lane = lane.get();
  lane->state = record.get();
  // Moving the shared pointer leaves the record at its address, so lane->state still points to it.
  if (dsp) dsp->laneStates.push_back(std::move(record));
  lane->Curve().Name = options.key + ":BezierChain";
  // Calls through the member instead of copying it, so a replaced requestUpdate also serves lanes
  // that exist already.
  lane->Curve().OnChange = [this] { requestUpdate(); };
  // The length source is fetched once, when the lane is added, unlike signalLength, which asks the
  // chain each time.
  lane->Curve().SetLengthSource(chain != nullptr ? chain->CurveLength() : nullptr);
  lane->SetRange(options.low, options.high, options.def, options.fromDisplay, options.toDisplay);
  lane->SetCurveEnds(options.curveEnds, options.curveEnds);
  if (options.start) lane->SetShownValue(*options.start);
  LaneModel* added = lane.get();
  // The lane itself stays put on the heap when ownLanes grows, so the plain pointers in lanes and
  // laneLayout remain valid.
  ownLanes.push_back(std::move(lane));
  lanes.push_back(added);
  laneLayout.push_back(added);
  // Told last, when the lane is set up and listed.
  if (frame) frame->LaneAdded(*added);
  return added;
}

void ThumpkinDevice::AddLaneSpacer() {
  // Only the layout gets the null entry; lanes is untouched, so lane indexes do not shift.
  laneLayout.push_back(nullptr);
  if (frame) frame->LaneSpacerAdded();
}

void ThumpkinDevice::ShowIn(DeviceFrameHooks& hooks) { frame = &hooks; }

void ThumpkinDevice::StopShowingIn(const DeviceFrameHooks& hooks) {
  // If a newer frame has already taken over, the older one's late goodbye must not clear the newer
  // pointer.
  if (frame != &hooks) return;
  frame = nullptr;
}

bool ThumpkinDevice::IsTopLevel() { return chain != nullptr && chain->IsTopLevel(this); }

bool ThumpkinDevice::IsSelected() const { return chain != nullptr && chain->IsSelected(this); }

bool ThumpkinDevice::DeviceIsChild() {
  Logger::LogWith([this] { return "DeviceIsChild():" + Name(); });
  return chain != nullptr && chain->IsChild(this);
}

ThumpkinDevice* ThumpkinDevice::GetParentDevice() const { return chain != nullptr ? chain->GetParent(this) : nullptr; }

bool ThumpkinDevice::ParentsAreOn() const {
  const ThumpkinDevice* parent = GetParentDevice();
  // Recurses upwards and stops at the first ancestor that is off; a device without a parent gives
  // true.
  return parent == nullptr || (parent->DeviceIsOn && parent->ParentsAreOn());
}

void ThumpkinDevice::OnIdle() {
  if (frame) frame->ModelIdle();
  FindParentOscillator();
}

void ThumpkinDevice::FindParentOscillator() {
  if (kind == nullptr || !kind->followsOscillator || chain == nullptr) return;
  ThumpkinDevice* parent = chain->GetParent(this);
  // Only the direct parent counts: an envelope below a filter that sits below an oscillator gets
  // none. Assigning the empty pointer also drops an earlier oscillator after a move.
  parentOscillator =
      parent != nullptr && parent->type == Oscillator ? parent->weak_from_this() : std::weak_ptr<ThumpkinDevice>();
}

}  // namespace VELMOR
