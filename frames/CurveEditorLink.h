// A curve editor over a device model's own curve: the editor holds the same
// point objects as the model, so that moves show in the model (and reach the
// render) at once. What the two cannot share by pointer is handed over at
// every Sync: a point list the model got anew (a state text, a conversion)
// goes to the editor, one the editor rebuilt (inserted, deleted or
// re-ordered points) goes to the model; the switch between a linear and a
// logarithmic time axis goes from the editor to the model, where it is saved
// with the curve (the render ignores it), and from a text read into the
// model back to the editor.
// Thread: ui. Owns nothing: the model curve, the editor and the device are
// the frame's and outlive the link.
#pragma once

#include "curves/BezierChain.h"
#include "render/BezierChainModel.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR {

class CurveEditorLink {
 public:
  // Gives the editor the model's points and time-axis scale, lets it switch
  // the scale (menu entry and L key) and makes its change callback a Sync
  // that marks the model changed and the device for a render.
  CurveEditorLink(BezierChainModel& model, BezierChain& editor, ThumpkinDevice& device);
  CurveEditorLink(const CurveEditorLink&) = delete;
  CurveEditorLink& operator=(const CurveEditorLink&) = delete;

  void Sync();

 private:
  BezierChainModel& model;
  BezierChain& editor;
  ThumpkinDevice& device;
  SplinePointList synced;       // the points both held at the last sync
  bool syncedLogScale = false;  // the time axis's scale both held at the last sync
};

}  // namespace VELMOR
