// Devices through the clipboard: a device's element written into a new
// private exchange file named by its tag, and the paste request that the
// idle step carries out.
// Thread: ui.
#include <system_error>

#include "engine/DeviceManager.h"
#include "foundation/Files.h"
#include "foundation/Logger.h"

namespace VELMOR {
namespace {

constexpr const char* kExtension = ".ThumpkinDevice";

}  // namespace

std::filesystem::path DeviceManager::CopyDeviceToClipBoard(ThumpkinDevice* device) {
  Logger::Log("[Thumpkin:DeviceManager] CopyDeviceToClipBoard()");
  const std::string text = DeviceToString(device);
  if (text.empty()) return {};
  // Other instances read the file by its name and content; the folder around
  // it is new for every copy and only this user may enter the folder above.
  const Path folder = MakeFolderIn(PrivateTempFolder());
  const Path file = folder.empty() ? Path() : WriteNewFile(folder / (device->TypeToTag() + kExtension), text);
  if (file.empty()) {
    Logger::Log("[Thumpkin:DeviceManager] CopyDeviceToClipBoard(): no file could be written");
    return {};
  }
  SetClipboardFile(file);
  return file;
}

bool DeviceManager::DeviceInClipBoard() {
  Logger::Log("[Thumpkin:DeviceManager]DeviceInClipBoard()");
  const Path file = ClipboardFile();
  if (file.empty() || !HasExtension(file, kExtension)) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  return Chain.Kinds.FindTag(file.stem().string()) != nullptr;
}

void DeviceManager::RequestPaste(ThumpkinDevice* target, int position, bool replace) {
  mPaste.requested = true;
  mPaste.hasTarget = target != nullptr;
  mPaste.target = target != nullptr ? target->weak_from_this() : std::weak_ptr<ThumpkinDevice>();
  mPaste.position = position;
  mPaste.replace = replace;
}

void DeviceManager::PasteDeviceFromClipBoard() {
  if (!mPaste.requested) return;
  const PasteRequest request = mPaste;
  mPaste = {};
  Logger::Log("[Thumpkin:DeviceManager] PasteDeviceFromClipBoard()");
  if (!DeviceInClipBoard()) return;

  // A target that left the tree since the request was made cancels it.
  const std::shared_ptr<ThumpkinDevice> target = request.target.lock();
  if (request.hasTarget && (!target || !GetVariableByDevice(target.get()))) {
    Logger::Log("[Thumpkin:DeviceManager] PasteDeviceFromClipBoard(): the target is gone");
    return;
  }
  const Path file = ClipboardFile();
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxClipboardFileBytes) {
    Logger::Log("[Thumpkin:DeviceManager] PasteDeviceFromClipBoard(): the file cannot be read");
    return;
  }
  const std::string text = ReadFileUntil(file);
  const StorageItem root = StorageProcessor::Process(text);
  if (root.children.empty() || !root.children.front()) return;
  const StorageItem& element = *root.children.front();
  if (!IsValidDeviceByStorageItem(element.name)) return;

  if (target && request.replace && element.BareName() == target->TypeToTag()) {
    // The pasted device takes the target's place; the target goes only when
    // the paste succeeded.
    ThumpkinDevice* pasted =
        StringToDevice(element, GetParent(target.get()), text, GetPosFromDeviceInParent(target.get()));
    if (pasted == nullptr) return;
    if (DeviceFrame* frame = FrameOf(target.get())) frame->UpdateBaseBounds();
    target->interacted = true;
    TerminateProcessThread();
    CarryOutDelete(target.get());
    TableUserInteraction = true;
    return;
  }
  if (StringToDevice(element, target.get(), text, request.position) != nullptr) TableUserInteraction = true;
}

}  // namespace VELMOR
