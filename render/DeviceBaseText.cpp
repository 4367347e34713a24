// The device's common state text: writing and reading.
// Thread: ui.
#include "render/DeviceBaseText.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>

#include "foundation/RandomNumbers.h"
#include "foundation/ReadReport.h"
#include "foundation/StringUtils.h"
#include "render/DeviceTextNumbers.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR {

std::string DeviceCommonBlock::Write() const {
  std::string lanes;
  for (const auto& [key, text] : Lanes) lanes += Tag(key, text);
  const std::string general =
      Tag("DeviceAutomations", lanes) + Tag("DrawAdjuster", AdjusterText) +
      Tag("OSCColorIndex", ToStringFixed(OSCColorIndex)) + Tag("IsPinned", BoolToString(IsPinned)) +
      Tag("DeviceIsOn", BoolToString(DeviceIsOn)) + Tag("DeviceIsSolo", BoolToString(DeviceIsSolo)) +
      Tag("DeviceIsCollapsed", ToStringFixed(viewState.DeviceIsCollapsed)) +
      Tag("SidePanelIsOpen", BoolToString(viewState.SidePanelIsOpen)) +
      Tag("SidePanelWidthPerc", ToStringFixed(viewState.SidePanelWidthPerc)) + Tag("DeviceViews", ViewsText) +
      Tag("DeviceInactiveWeight", ToStringFixed(viewState.DeviceInactiveWeight));
  return Tag("IsSelected", BoolToString(IsSelected)) + Tag("DeviceID", DeviceID) +
         Tag("DeviceSignalLength", ToStringFixed(DeviceSignalLength)) + Tag("TH-GeneralOptions", general) +
         DeviceText;
}

DrawAdjusterSettings ThumpkinDevice::DefaultOscillogramAdjuster() {
  DrawAdjusterSettings adjuster;
  adjuster.IsOn = false;   // no oscillogram until the user asks for one,
  adjuster.ModeA = false;  // stroked
  adjuster.OnWeight = 0.7f;
  return adjuster;
}

std::string ThumpkinDevice::BaseStateToString() {
  DeviceCommonBlock block;
  block.IsSelected = IsSelected();
  block.DeviceID = DeviceID;
  block.DeviceSignalLength = signalLength();
  for (const LaneModel* lane : lanes)
    if (lane != nullptr) block.Lanes.emplace_back(lane->Key, lane->AutomationToString());
  block.AdjusterText = oscillogramAdjuster.WriteState();
  block.OSCColorIndex = OSCColorIndex;
  block.IsPinned = IsPinned;
  block.DeviceIsOn = DeviceIsOn;
  block.DeviceIsSolo = DeviceIsSolo;
  block.viewState = viewState;
  block.ViewsText = views.ToString();
  block.DeviceText = StateToString();
  return block.Write();
}

namespace {

constexpr int kColorOptions = 5;    // oscillogram colours 0..4
constexpr size_t kIdDigits = 16;    // RandomHexId's length

// The "DeviceID" content, or a fresh id when there is none or it is longer
// than an id can be (a damaged field, not copied: it may be megabytes).
std::string ReadDeviceID(const StorageItem& item, const std::string& text, const std::string& device) {
  const StorageItem* id = item.Find("DeviceID");
  if (id == nullptr) return RandomHexId();
  if (id->ContentLength(false) > static_cast<int32_t>(kIdDigits)) {
    ReadReport::Note("[Thumpkin:DeviceManager] device " + device + ": its id is " +
                     std::to_string(id->ContentLength(false)) + " characters long; it gets a new one");
    return RandomHexId();
  }
  return id->GetContent(text, false);
}
constexpr int kCollapseStates = 3;  // 0 shown, 1 smaller, 2 hidden

void ReadGeneralOptions(ThumpkinDevice& device, const StorageItem& options, const std::string& text) {
  using namespace DeviceTextNumbers;
  if (const StorageItem* automations = options.Find("DeviceAutomations")) {
    for (LaneModel* lane : device.lanes) {
      if (lane == nullptr) continue;
      const StorageItem* element = automations->Find(lane->Key);
      if (element == automations) continue;  // a lane keyed like the list itself has no element
      // A lane that cannot be read keeps its state (it says so itself), as
      // a field that cannot be read keeps its value: the device stays.
      if (element != nullptr) (void)lane->StringToAutomation(element->GetContent(text, false));
    }
  }
  if (const auto v = IntIn(options.Find("OSCColorIndex"), text, 0, kColorOptions - 1)) device.OSCColorIndex = *v;
  // Values the adjuster cannot read keep their fields.
  if (const StorageItem* adjuster = options.Find("DrawAdjuster"))
    (void)device.oscillogramAdjuster.ReadState(*adjuster, text);
  if (const auto v = Flag(options.Find("IsPinned"), text)) device.IsPinned = *v;
  if (const auto v = Flag(options.Find("DeviceIsOn"), text)) device.DeviceIsOn = *v;
  if (const auto v = Flag(options.Find("DeviceIsSolo"), text)) device.DeviceIsSolo = *v;
  if (const auto v = IntIn(options.Find("DeviceIsCollapsed"), text, 0, kCollapseStates - 1))
    device.viewState.DeviceIsCollapsed = *v;
  if (const auto v = Flag(options.Find("SidePanelIsOpen"), text)) device.viewState.SidePanelIsOpen = *v;
  if (const StorageItem* views = options.Find("DeviceViews")) device.views.FromString(*views, text);
  if (const auto v = Float(options.Find("DeviceInactiveWeight"), text)) device.viewState.DeviceInactiveWeight = *v;
}

// The device's own elements: its element with the span from its first to
// its last "Children" element cut out, and so the span of its
// "TH-GeneralOptions" elements, parsed again. Both cuts in one copy (a
// device's element can be most of a large state).
void ReadOwnState(ThumpkinDevice& device, const StorageItem& item, const std::string& text) {
  const auto span = [&item](std::string_view name) {
    int64_t first = INT64_MAX, last = INT64_MIN;
    for (const auto& child : item.children) {
      if (!child || child->name != name) continue;
      first = std::min<int64_t>(first, child->start);
      last = std::max<int64_t>(last, child->end);
    }
    return std::pair<int64_t, int64_t>{first, last};
  };
  const int64_t start = item.start;
  const int64_t end = std::min<int64_t>(item.end, static_cast<int64_t>(text.size()) - 1);
  if (start < 0 || end < start) return;
  std::vector<std::pair<int64_t, int64_t>> cuts;
  for (const char* name : {"<Children>", "<TH-GeneralOptions>"}) {
    const auto [first, last] = span(name);
    if (first != INT64_MAX && first > start && last < end) cuts.emplace_back(first, last);  // there is one
  }
  std::sort(cuts.begin(), cuts.end());
  std::string own;
  int64_t from = start;
  for (const auto& [first, last] : cuts) {
    if (first > from) own.append(text, static_cast<size_t>(from), static_cast<size_t>(first - from));
    from = std::max(from, last + 1);
  }
  own.append(text, static_cast<size_t>(from), static_cast<size_t>(end + 1 - from));
  StorageItem parsed = StorageProcessor::Process(own);
  if (parsed.children.empty() || !parsed.children.front()) return;
  device.StringToState(parsed.children.front().get(), own);
}

}  // namespace

bool ThumpkinDevice::StringToBaseState(const StorageProcessor::StorageItem* item, const std::string& text) {
  using namespace DeviceTextNumbers;
  if (item == nullptr) return false;
  bool selected = false;
  try {
    if (const auto v = Flag(item->Find("IsSelected"), text)) selected = *v;
    DeviceID = ReadDeviceID(*item, text, Name());
    Finite(item->Find("DeviceSignalLength"), text);  // checked, never applied: the manager gives the length
    if (const StorageItem* options = item->Find("TH-GeneralOptions")) ReadGeneralOptions(*this, *options, text);
    ReadOwnState(*this, *item, text);
  } catch (const std::exception& e) {
    ReadReport::Note("[Thumpkin:DeviceManager] device " + Name() + " not read: " + e.what());
    return false;
  }
  if (selected && chain != nullptr) chain->SelectDevice(this, true);
  return true;
}

}  // namespace VELMOR
