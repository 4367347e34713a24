// The hand-over between a device's model curve and its editor. Thread: ui
// (see CurveEditorLink.h).
#include "frames/CurveEditorLink.h"

namespace VELMOR {

CurveEditorLink::CurveEditorLink(BezierChainModel& modelIn, BezierChain& editorIn, ThumpkinDevice& deviceIn)
    : model(modelIn), editor(editorIn), device(deviceIn) {
  editor.Points = model.Points;
  synced = editor.Points;
  editor.LogScaleSwitchable = true;
  editor.LogScale = syncedLogScale = model.LogScale;
  editor.SetOnChange([this] {
    Sync();
    model.Changed = true;
    device.needsUpdate = true;
  });
}

void CurveEditorLink::Sync() {
  SplinePointList& held = model.Points;
  SplinePointList& edited = editor.Points;
  if (held != synced) {  // a state text or another owner replaced the model's curve
    editor.ResetSelection();
    editor.Hovered = editor.LastHovered = nullptr;
    edited = held;
    editor.Redraw();
  } else if (edited != synced) {  // the editor inserted, deleted or re-ordered points
    held = edited;
    device.needsUpdate = true;
  }
  synced = held;
  if (editor.LogScale != syncedLogScale) {
    model.LogScale = editor.LogScale;
    model.Changed = true;  // an edit of the user's: recorded for undo
  } else if (model.LogScale != syncedLogScale) {
    editor.LogScale = model.LogScale;
    editor.Redraw();
  }
  syncedLogScale = editor.LogScale;
}

}  // namespace VELMOR
