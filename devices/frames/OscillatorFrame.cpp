// The oscillator's frame. Thread: ui (see OscillatorFrame.h).
#include "devices/frames/OscillatorFrame.h"

#include <memory>

namespace VELMOR {

// Places a wave preview among the oscillator's lanes and keeps it at the morph lane's position.
// The constructor adds a row to the model's lane table that shows a plane of the link's window,
// and the destructor takes it out before that window is destroyed. In between, the idle call
// passes morph changes to the window, and the plane calls go on to the root-note panel.
OscillatorFrame::OscillatorFrame(ThumpkinDevice& owner) : DeviceFrame(owner), link(Model<OscillatorDevice>()),
      rootNotePanel(Model<OscillatorDevice>(), owner.manager) {
  OscillatorDevice& model = Model<OscillatorDevice>();
  // The row does not own the window's plane: the frame removes it first.
  const std::shared_ptr<Plane> preview(std::shared_ptr<Plane>(), &link.window.RemoteWaveView);
  // With 12 lanes this is 10. The cast comes before the subtraction, so a count below 2 goes
  // negative instead of wrapping.
  const int afterCommonLanes = static_cast<int>(model.lanes.size()) - 2;
  previewRow = model.laneTable.AddVariable("OSC:WTE_RemoteWave", preview, afterCommonLanes, nullptr, false);
  if (previewRow) previewRow->Length = 3.0;
  if (model.morphLane != nullptr) link.window.SetMorphPosition(model.morphLane->Value);
}

OscillatorFrame::~OscillatorFrame() {
  // rootNote belongs to the model and outlives the panel; an empty lambda keeps the callback
  // callable.
  Model<OscillatorDevice>().rootNote.onRefresh = [] {};
  if (previewRow) Model<OscillatorDevice>().laneTable.RemoveVar(previewRow, false);
}

void OscillatorFrame::OnIdleGui() {
  const OscillatorDevice& model = Model<OscillatorDevice>();
  if (model.morphLane != nullptr && model.morphLane->Value != link.window.MorphPosition)
    link.window.SetMorphPosition(model.morphLane->Value);
}

void OscillatorFrame::AttachPlanes(ikit::igfx::IGfx* graphics, int z) { rootNotePanel.plane.Attach(graphics, z + 1); }

void OscillatorFrame::DetachPlanes(ikit::igfx::IGfx* graphics) { rootNotePanel.plane.Remove(graphics); }

void OscillatorFrame::UpdateBounds() { rootNotePanel.UpdateBounds(); }

void OscillatorFrame::SetHidden(bool hide) { rootNotePanel.plane.Hide(hide); }

}  // namespace VELMOR
