// VELMOR::View3DState: how a 3D view of a wave table is turned and zoomed
// (the two angles in degrees, the zoom, the rotation order, the mirrored x
// axis), and its state text, the element "3DViewPort". The wave table's
// model keeps it without a view; the view on screen (Simple3D) is one.
// Thread: any. Owns nothing.
#pragma once

#include <string>
#include <string_view>

namespace VELMOR {

struct View3DState {
  // "<3DViewPort>" with "RotateAroundGlobalAxis", "rotX", "rotY", "cameraZoom".
  std::string WriteViewState() const;
  // Reads "3DViewPort" from a tag text; false when the text has none. A key
  // that is missing, not a number or not finite keeps its current value.
  bool ReadViewState(std::string_view text);

  bool RotateAroundGlobalAxis = true;
  bool MirrorX = false;
  double rotX = 17.0;
  double rotY = 45.0;
  double cameraZoom = 1.5;
};

}  // namespace VELMOR
