// The plug-in state's host state text: writing it, telling whether a
// received one can be read at all, and reading it (a damaged one element by
// element, each slot's text mended before it is read), and the rules the
// mending of a state text follows.
// Thread: ui (WithHostLevels any).
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "core/HostTextParts.h"
#include "core/PlugState.h"
#include "devices/models/DeviceKinds.h"
#include "foundation/Logger.h"
#include "foundation/ReadReport.h"
#include "foundation/StringUtils.h"
#include "samples/SampleLibrary.h"

namespace VELMOR {
namespace {

const char* SlotKey(int slot) {
  static const char* const keys[] = {"StateA", "StateB", "StateC"};
  return keys[slot];
}

}  // namespace

const TagRepairRules& PlugState::StateTextRules() {
  static const TagRepairRules rules = [] {
    TagRepairRules r;
    // Device lists: the tree, a device's children, a wave's designer chain.
    r.containers = {"TH-Devices", "Children", "OSCWaveDesigner"};
    for (const DeviceKind& kind : ThumpkinDeviceKinds().list)
      if (!kind.tag.empty()) r.members.emplace_back(kind.tag);
    // A device's own state begins with these; the tree's element is followed
    // by these keys of the state.
    r.memberNeeds = "TH-GeneralOptions";
    r.endsBefore = {{"Children", {"IsSelected", "DeviceID", "DeviceSignalLength", "TH-GeneralOptions"}},
                    {"TH-Devices", {"WaveDesignerEditState", "CDC-ViewPort", "WTD-ViewPort", "SampleLibrary"}}};
    // A cut tree keeps its complete devices, a cut library its complete
    // samples.
    r.keptWhenCut = {"PresetPlugState", "TH-Devices", "SampleLibrary"};
    return r;
  }();
  return rules;
}

std::string PlugState::WriteHostText() {
  std::string t = Tag("CompareSlot", ToStringFixed<int>(ActiveSlot));
  const std::set<std::string> kept = CollectKeptSampleIds();
  SampleLibrary keptLibrary;
  if (Library != nullptr)
    for (const auto& sample : Library->Samples)
      if (kept.count(sample->UniqueID) != 0) keptLibrary.AddSample(*sample);
  t += keptLibrary.LibraryToString();
  // A received slot text that read as nothing goes back as it came.
  if (!KeepReceived[static_cast<size_t>(ActiveSlot)]) {
    SlotTexts[ActiveSlot] = SaveState(false, true, false, true);
    SlotCut[static_cast<size_t>(ActiveSlot)] = false;
  }
  for (int i = 0; i < 3; ++i) t += Tag(SlotKey(i), SlotTexts[i]);
  t += Tag("PlugInterface", SaveState(true, false, false, false));
  return t;
}

std::string PlugState::WithHostLevels(std::string text, double gainDb, double velocityPercent) {
  const size_t from = text.rfind("<PlugInterface>");
  if (from == std::string::npos) return text;
  const auto put = [&](const std::string& key, const std::string& value) {
    const std::string open = "<" + key + ">";
    const size_t start = text.find(open, from);
    if (start == std::string::npos) return;
    const size_t content = start + open.size();
    const size_t end = text.find("</" + key + ">", content);
    if (end != std::string::npos) text.replace(content, end - content, value);
  };
  put("GainAdjust", ToStringFixed<double>(std::pow(10.0, gainDb / 20.0)));
  put("Velocity", ToStringFixed<double>(velocityPercent));
  return text;
}

bool PlugState::HostTextReadable(std::string_view text) const {
  if (text.size() > MaxHostTextBytes) {
    Logger::Log("[Thumpkin] host state refused: the text is too large; the running sound stays");
    return false;
  }
  if (!MeasureTagText(text, kMaxHostTextElements, kMaxHostTextNesting).withinLimits) {
    Logger::Log(
        "[Thumpkin] host state refused: it holds too many elements or nests them too deeply; the running "
        "sound stays");
    return false;
  }
  if (!HostTextParts(text, false).HoldsAny()) {
    Logger::Log("[Thumpkin] host state refused: it holds none of its elements; the running sound stays");
    return false;
  }
  return true;
}

bool PlugState::ReadHostText(std::string text) {
  if (!HostTextReadable(text)) return false;
  LastReadReport.clear();
  const ReadReport::Collect collect(LastReadReport);
  SampleLibrary::EmptySampleRepair::Instance().Apply(text);

  int index = 0;
  std::array<bool, 3> slotRead{};  // the element was there
  std::optional<std::string> settings;
  bool settingsCut = false;
  {
    const HostTextParts parts(text, true);
    if (const HostTextParts::Part* part = parts.Find("CompareSlot"); part != nullptr && !part->cut) {
      const double v = std::trunc(ToFiniteDouble(part->content, 0.0));
      if (v >= 0.0 && v <= 2.0) index = static_cast<int>(v);
    }

    if (const HostTextParts::Part* library = parts.Find("SampleLibrary")) {
      std::string referenced;
      for (const char* key : {"StateA", "StateB", "StateC", "PlugInterface"})
        if (const HostTextParts::Part* part = parts.Find(key)) referenced += part->content;
      // A cut library keeps its complete samples (no closing tag is made up).
      const LoadRequest request = MakeRequest(
          "<SampleLibrary>" + std::string(library->content) + (library->cut ? "" : "</SampleLibrary>"), library->cut);
      if (const StorageItem* item = request.Tree.Find("SampleLibrary")) {
        StorageItem kept = *item;
        auto& children = kept.children;
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [&](const std::shared_ptr<StorageItem>& child) {
                                        if (child == nullptr || child->BareName() != "Sample") return false;
                                        const StorageItem* id = child->Find("UniqueID");
                                        if (id == nullptr) return true;
                                        return referenced.find(id->GetContent(request.Text)) == std::string::npos;
                                      }),
                       children.end());
        Apply(request.Text, kept, false, false, true, false);
      }
    }

    for (size_t i = 0; i < 3; ++i) {
      if (const HostTextParts::Part* part = parts.Find(SlotKey(static_cast<int>(i)))) {
        SlotTexts[i] = std::string(part->content);
        slotRead[i] = true;
        SlotCut[i] = part->cut;
      }
    }
    if (const HostTextParts::Part* part = parts.Find("PlugInterface")) {
      settings = std::string(part->content);
      settingsCut = part->cut;
    }
  }
  // Everything is copied out: the host text goes before the slot is read.
  std::string().swap(text);
  ActiveSlot = index;
  KeepReceived = {};
  // The slots, buttons and host text follow with the commit at the end: a
  // save while the text loads answers from the last complete state.

  const size_t active = static_cast<size_t>(index);
  if (slotRead[active]) {
    // The slot's text is read where it is (a mended one from its own copy),
    // and kept as sent while it is read: a commit inside the load must not
    // replace it.
    std::string& sent = SlotTexts[active];
    LoadRequest request = MakeRequest(std::move(sent), SlotCut[active], &sent);
    KeepReceived[active] = true;
    const bool read = Apply(request.Text, request.Tree, true, true, false, request.Damaged);
    if (!request.Damaged) sent = std::move(request.Text);
    KeepReceived[active] = !read;
  }
  if (settings) {
    const LoadRequest request = MakeRequest(std::move(*settings), settingsCut);
    Apply(request.Text, request.Tree, true, false, false, request.Damaged);
  }
  // The host's own state: nothing for the host to mark as changed.
  Commit(-1, false);
  return true;
}

}  // namespace VELMOR
