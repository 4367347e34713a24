// The main window's key commands (device clipboard, deletion, selection
// cycling, preset stepping), its audio-file drop (a sampler for the file and
// the range selector over it) and the message of a file that did not load.
// Thread: ui.
#include "app/EditorCommands.h"

#include <string>
#include <utility>

#include "app/VelmorThumpkin.h"
#include "devices/models/SamplerDevice.h"
#include "foundation/Files.h"
#include "foundation/Logger.h"
#include "graphics/IGfx.h"
#include "planes/RectHelpers.h"

namespace VELMOR {

namespace EditorCommands {

namespace {
constexpr int kVkTab = 9;
constexpr int kVkCtrl = 17;
constexpr int kVkUp = 38;
constexpr int kVkDown = 40;
constexpr int kVkDelete = 46;
// A letter key has the code of its capital letter, so 67 is C whether or not Shift is down.
constexpr int kVkC = 67, kVkD = 68, kVkV = 86, kVkX = 88;
constexpr int kMessageBoxOk = 0;  // a box with one OK button (the window layer's MB_OK)
}  // namespace

// Ctrl with another key drops out of the switch to the tests below it, so Ctrl+Delete still
// deletes and Ctrl+Tab still cycles. Shift is not looked at here; OnKey reads it for the direction
// of Cycle.
KeyCommand Classify(const ikit::igfx::IKeyPress& key) {
  if (key.C) {
    switch (key.VK) {
      case kVkC: return KeyCommand::Copy;
      case kVkX: return KeyCommand::Cut;
      case kVkV: return KeyCommand::Paste;
      case kVkD: return KeyCommand::Duplicate;
      default: break;
    }
  }
  if (key.VK == kVkDelete) return KeyCommand::Delete;
  if (key.VK == kVkTab) return KeyCommand::Cycle;
  return KeyCommand::None;
}

}  // namespace EditorCommands

using EditorCommands::KeyCommand;

// Returns true for a key it has taken. The preset browser comes before the test for a chain, so
// presets can be stepped through even while there is no main chain; the device commands and Tab
// need one.
bool VelmorThumpkin::OnKey(const ikit::igfx::IKeyPress& key) {
  if (key.VK == EditorCommands::kVkCtrl) return false;
  if (Window.OptionsOpen && (key.VK == EditorCommands::kVkDown || key.VK == EditorCommands::kVkUp)) {
    Presets.PresetBrowser.StepSelection(key.VK == EditorCommands::kVkDown);
    if (Presets.PlayOnClick) Presets.PlayRequest = true;
    return true;
  }
  if (!MainChain) return false;
  DeviceManager& chain = *MainChain;
  const KeyCommand command = EditorCommands::Classify(key);
  ThumpkinDevice* selected = chain.GetSelectedDevice();
  // Asks for a paste right behind the selected device in the same parent: with that device at
  // position 2, the request names position 3. Call it only where selected is known not to be null.
  const auto requestPaste = [&chain, selected] {
    chain.RequestPaste(chain.GetParent(selected), chain.GetPosFromDeviceInParent(selected) + 1, false);
  };
  if (selected != nullptr) {
    switch (command) {
      case KeyCommand::Delete: chain.DeleteDevice(selected); return true;
      case KeyCommand::Copy: chain.CopyDeviceToClipBoard(selected); return true;
      case KeyCommand::Cut:
        // Copied while the device is still in the chain, so this must stay ahead of the deletion.
        chain.CopyDeviceToClipBoard(selected);
        chain.DeleteDevice(selected);
        return true;
      case KeyCommand::Paste: requestPaste(); return true;
      case KeyCommand::Duplicate:
        // Goes by way of the clipboard, so a duplicate replaces what an earlier copy left there.
        chain.CopyDeviceToClipBoard(selected);
        requestPaste();
        return true;
      default: break;
    }
  }
  if (command != KeyCommand::Cycle) return false;
  const std::vector<ThumpkinDevice*> pinned = chain.GetPinnedDevices();
  if (pinned.empty() || (pinned.size() == 1 && pinned.front() == selected)) {
    Logger::Log("[Thumpkin:DeviceManager]MoveSelection()");
    chain.SelectRelative(key.S ? -1 : 1);
    chain.SelectDevice(nullptr, true);
    return true;
  }
  const auto n = static_cast<std::ptrdiff_t>(pinned.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    if (pinned[static_cast<size_t>(i)] != selected) continue;
    // Adding n before taking 1 off keeps the step back from going negative: of three pinned
    // devices, (0 + 3 - 1) % 3 leads from the first to the last, and (2 + 1) % 3 from the last to
    // the first.
    const std::ptrdiff_t next = key.S ? (i + n - 1) % n : (i + 1) % n;
    chain.SelectDevice(pinned[static_cast<size_t>(next)], true);
    break;
  }
  return true;
}

void VelmorThumpkin::OnFilesDropped(std::vector<std::filesystem::path> paths) {
  float x = -1.f, y = -1.f;
  if (ikit::igfx::IGfx* g = mHub.Graphics()) g->GetMouseLocation(x, y);
  DropFilesAt(paths, x, y);
}

// Opens the range selector for one file per drop. Files that are not audio are passed over, one
// that fails to load is reported and the next is tried, and the first that loads ends the loop.
void VelmorThumpkin::DropFilesAt(const std::vector<std::filesystem::path>& paths, float x, float y) {
  DeviceManager* chain = mDesignerShown ? &DesignerChain : MainChain.get();
  if (chain == nullptr) return;
  for (const std::filesystem::path& path : paths) {
    if (!IsAudioFileName(path)) continue;
    std::string reason;
    SampleLibrary::Sample* sample = Core.Samples.AddSampleFromFile(path.u16string(), &reason);
    // The sampler the pointer is over: its row, or the selected sampler's
    // panel or the work area.
    ThumpkinDevice* candidate = nullptr;
    ThumpkinDevice* selected = chain->GetSelectedDevice();
    for (const VarTable::LaidOutRow& row : chain->Table.LaidOut) {
      ThumpkinDevice* device = chain->GetDevice(row.Row);
      if (device != nullptr && device->type == ThumpkinDevice::Sampler && InsideInclusive(row.Rect, x, y))
        candidate = device;
      // Does not depend on the row, so if it holds, it holds on every pass, and the selected
      // sampler wins over any row that was hit. Among the rows alone, the last one hit wins.
      if (selected != nullptr && selected->type == ThumpkinDevice::Sampler &&
          ((chain->FrameOf(selected) != nullptr &&
            InsideInclusive(chain->FrameOf(selected)->controlsBackground.Rect(), x, y)) ||
           (chain->ViewBridge != nullptr && InsideInclusive(chain->ViewBridge->GetDataRect(false), x, y))))
        candidate = selected;
    }
    if (sample == nullptr) {
      ReportRefusedFile(path, reason);
      continue;
    }
    if (candidate == nullptr) candidate = chain->AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, true);
    if (candidate == nullptr) return;
    OpenRangeSelector(sample, candidate, true);
    return;
  }
}

// Only stores the message, which RefusedFileIdle shows later; when several files are refused
// before that, the last one's message remains. The log gets the full path, the message just the
// file name. An empty reason is replaced by "it cannot be read".
void VelmorThumpkin::ReportRefusedFile(const std::filesystem::path& file, const std::string& reason) {
  const std::string name = WideToUtf8Text(file.filename());
  Logger::LogWith([&] { return "[Thumpkin] file not loaded: " + WideToUtf8Text(file) + ": " + reason; });
  mRefusedFileMessage = "\"" + name + "\" was not loaded: " + (reason.empty() ? "it cannot be read" : reason) + ".";
}

void VelmorThumpkin::RefusedFileIdle() {
  if (mRefusedFileMessage.empty()) return;
  ikit::igfx::IGfx* g = mHub.Graphics();
  // The message stays stored until there is an attached editor to show it in.
  if (g == nullptr || !mAttached) return;
  // Taken first: the box runs the window layer's queue, and with it idle
  // ticks, until the user answers.
  const std::string message = std::exchange(mRefusedFileMessage, std::string());
  g->ShowMessageBox(message.c_str(), "Thumpkin", EditorCommands::kMessageBoxOk);
}

}  // namespace VELMOR
