// Devices coming into the tree through the view: the kind's device built by
// the chain at a row position, a device built elsewhere shown with a frame
// of its own, and putting a device's planes into (and out of) an open
// editor.
// Thread: ui.
#include "engine/DeviceManager.h"
#include "planes/Hub.h"

namespace VELMOR {

int DeviceManager::DeviceIndexOfRowPosition(const ThumpkinDevice* parent, int position) const {
  if (position < 0) return -1;
  const Row parentRow = parent != nullptr ? GetVariableByDevice(parent) : Table.Root;
  const VarTable::Rows* rows = parentRow ? parentRow->ActiveRows() : nullptr;
  if (rows == nullptr || static_cast<size_t>(position) >= rows->size()) return -1;
  // A device goes before the row at `position`, or after a placeholder row there.
  size_t at = static_cast<size_t>(position);
  if ((*rows)[at] && (*rows)[at]->PlusRow) ++at;
  int index = 0;
  for (size_t i = 0; i < at && i < rows->size(); ++i)
    if (GetDevice((*rows)[i]) != nullptr) ++index;
  return index;
}

ThumpkinDevice* DeviceManager::AddDeviceOfType(ThumpkinDevice::Type type, int position, ThumpkinDevice* parent,
                                               bool select) {
  return Chain.AddDevice(type, parent, DeviceIndexOfRowPosition(parent, position), select);
}

ThumpkinDevice* DeviceManager::PlaceDevice(std::shared_ptr<ThumpkinDevice> device, int position, ThumpkinDevice* parent,
                                           FrameMaker frame) {
  mNextFrame = std::move(frame);
  ThumpkinDevice* added = Chain.Place(std::move(device), parent, DeviceIndexOfRowPosition(parent, position));
  mNextFrame = nullptr;
  return added;
}

bool DeviceManager::EditorOpen() const { return Hub != nullptr && Hub->Graphics() != nullptr; }

void DeviceManager::AttachToEditor(ThumpkinDevice* device) {
  DeviceFrame* frame = FrameOf(device);
  if (frame == nullptr || !EditorOpen()) return;
  const int z = Links.WorkAreaZIndex();
  frame->Attach(Hub->Graphics(), z >= 0 ? z : AttachIndex);
}

void DeviceManager::DetachFromEditor(ThumpkinDevice* device) {
  DeviceFrame* frame = FrameOf(device);
  if (frame == nullptr || !EditorOpen()) return;
  frame->Detach(Hub->Graphics());
}

}  // namespace VELMOR
