// A 3D view's turn and zoom. Thread: any (see View3DState.h).
#include "render/View3DState.h"

#include <cmath>

#include "foundation/Storage.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

std::string View3DState::WriteViewState() const {
  return Tag("3DViewPort", Tag("RotateAroundGlobalAxis", BoolToString(RotateAroundGlobalAxis)) +
                               Tag("rotX", ToStringFixed(rotX)) + Tag("rotY", ToStringFixed(rotY)) +
                               Tag("cameraZoom", ToStringFixed(cameraZoom)));
}

bool View3DState::ReadViewState(std::string_view text) {
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* view = root.Find("3DViewPort", true);
  if (view == nullptr) return false;
  // A key that is missing, not a number or not finite keeps the current value.
  const auto read = [&](std::string_view key, double current) {
    const StorageItem* item = view->Find(key);
    return item != nullptr ? item->GetFiniteDouble(text, current) : current;
  };
  RotateAroundGlobalAxis = std::trunc(read("RotateAroundGlobalAxis", RotateAroundGlobalAxis ? 1.0 : 0.0)) != 0.0;
  rotX = read("rotX", rotX);
  rotY = read("rotY", rotY);
  cameraZoom = read("cameraZoom", cameraZoom);
  return true;
}

}  // namespace VELMOR
