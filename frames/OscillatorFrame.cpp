// The oscillator's frame. Thread: ui (see OscillatorFrame.h).
#include "frames/OscillatorFrame.h"

#include <algorithm>
#include <memory>

#include "engine/DeviceManager.h"
#include "engine/ScreenHelpers.h"
#include "foundation/ColorFunctions.h"
#include "frames/KeyBoardSkin.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;

namespace {

// The skin keys of the wave-table editor's colours.
constexpr const char* kOscillatorStyleKeys = "Devices.OSC.WaveTable.";

}  // namespace

// Builds the pitch editor, root note panel and harmonics over one model and hooks the link's
// wave-table window into the frame. The preview row shows a plane of that window, and a press on
// it toggles the side panel. The opened and closed callbacks set here attach and detach the window
// and the expanded harmonics, and sidePanelAttached records the result for the idle step and the
// bounds update. Most hooks capture the frame or refer to the window, so both must exist while
// they can be called.
OscillatorFrame::OscillatorFrame(OscillatorDevice& modelIn, DeviceManager& managerIn)
    : DeviceFrameFor(modelIn, managerIn),
      heldLink(LinkOf<OscillatorWaveTableLink>(modelIn, managerIn)),
      link(*heldLink),
      rootNotePanel(model, managerIn),
      pitchEditor(model, managerIn, rootNotePanel),
      harmonics(model, managerIn) {
  // The header's icon: the wave at the morph position in light grey.
  headerIcon = [this](IGfx& g, const IRECT& r) {
    const IColor grey(255, 240, 240, 240);
    link.Window().DrawRemoteWave(g, ScaleRectAboutCentre(r, 0.6, 0.8), &grey);
  };
  // The row does not own the window's plane: the frame removes it first.
  const std::shared_ptr<Plane> preview(std::shared_ptr<Plane>(), &link.Window().RemoteWaveView);
  // Leaves the last two lanes below the preview: with ten lanes the row goes in at 8.
  const int afterCommonLanes = static_cast<int>(model.lanes.size()) - 2;
  previewRow = laneTable.AddVariable("OSC:WTE_RemoteWave", preview, afterCommonLanes, nullptr, false);
  if (previewRow) previewRow->Length = 3.0;
  // Gives the window the lane's value at once, so it need not wait for the first idle step.
  if (model.morphLane != nullptr) link.Window().SetMorphPosition(model.morphLane->Value);
  Plane::Append(link.Window().RemoteWaveView.RemoteMouseDownFuncs,
                [this](ikit::igfx::IControl*, Plane*, const IRECT&, float, float, const ikit::igfx::IMouseMod&) {
                  SetSidePanel(!device.viewState.SidePanelIsOpen, -1.f);
                  link.Window().RemoteWaveView.Redraw();
                });
  // The row's own look before the window's wave: a background, the hover
  // highlight, and with the side panel closed the table's 3D thumbnail.
  Plane& row = link.Window().RemoteWaveView;
  // Put at the front of the list because it paints the background; run later, it would cover what
  // the other functions there had drawn.
  row.RemotePreDrawFuncs.insert(row.RemotePreDrawFuncs.begin(),
                                std::make_shared<PlaneGfxFunc>([this](IGfx* g, IControl*, Plane*, const IRECT& r) {
                                  if (g != nullptr) DrawPreviewRow(*g, r);
                                }));
  // DrawPreviewRow paints the highlight from the plane's Hovered flag, so the row is redrawn once
  // on leaving and, below, once on entering.
  Plane::Append(row.RemoteMouseOutFuncs, [&row](IGfx*, IControl*, Plane*, const IRECT&) { row.Redraw(); });
  Plane::Append(row.RemoteMouseOverFuncs, [this, &row](IControl*, Plane*, const IRECT&, float x, float y,
                                                       const ikit::igfx::IMouseMod&) {
    const IRECT r = row.Rect();
    if (InsideInclusive(r, x, y)) PointToolTip(manager.Hub, r, "Opens or closes advanced options");
  });
  Plane::Append(row.RemoteMouseOverOnceFuncs, [&row](IControl*, Plane*, const IRECT&, float, float,
                                                     const ikit::igfx::IMouseMod&) { row.Redraw(); });
  // A double click on the 3D view: the oscillator's initial view, the
  // sliders at their centres.
  link.Window().Scene.ResetView = [this](Simple3D* scene) {
    scene->rotX = 17.0;
    scene->rotY = 45.0;
    scene->cameraZoom = 1.5;
    for (SliderUI* slider :
         {&link.Window().CopiesSlider, &link.Window().RSlider, &link.Window().GSlider, &link.Window().BSlider})
      slider->ResetToCenter();
    link.Window().View3D.Redraw();
  };
  // Above the HarmoMix lane, the last row.
  const int beforeLastLane = static_cast<int>(model.lanes.size());
  // The preview row has already moved the last two lanes down by one. With ten lanes they are now
  // at 9 and 10, so index 10, the plain lane count, falls just before the last lane.
  harmonicsRow = laneTable.AddVariable("OSC:OSC-Harmonics", harmonics.mini, beforeLastLane, nullptr, false);
  if (harmonicsRow) {
    harmonicsRow->Length = 3.0;
    harmonicsRow->TakesMouse = true;
  }
  // Both views ask for their rectangle through a callback, so they get the side panel's current
  // size; the window takes the upper part, the harmonics the lower.
  link.Window().GetBounds = [this] { return SidePanelPart(false); };
  harmonics.expandedRect = [this] { return SidePanelPart(true); };
  onSidePanelOpened = [this] {
    ikit::igfx::IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
    if (graphics == nullptr) return;
    const int z = manager.Screen.SidePanelZ();
    // Both just above the side panel's background.
    harmonics.Attach(graphics, z >= 0 ? z + 1 : -1);
    link.ApplyWaveTableEditorStyle(kOscillatorStyleKeys);
    link.Window().Attach(graphics, z >= 0 ? z + 1 : -1);
    link.Window().UpdateBounds();
    // Set only after both views are attached; the early return above leaves it unchanged when
    // there are no graphics.
    sidePanelAttached = true;
    rootNotePanel.UpdateBounds();
  };
  onSidePanelClosed = [this] {
    ikit::igfx::IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
    // The flag makes a close without a matching open, or a second close, do nothing.
    if (graphics == nullptr || !sidePanelAttached) return;
    link.Window().Detach(graphics);
    harmonics.Detach(graphics);
    sidePanelAttached = false;
    rootNotePanel.UpdateBounds();
  };
}

void OscillatorFrame::DrawPreviewRow(IGfx& g, const IRECT& r) {
  WaveTableEditorGUI& window = link.Window();
  const IColor base = window.BackgroundColor.GetColor();
  const auto fill = [&g, &r](const ikit::igfx::IPattern& pattern) {
    g.PathClear();
    g.AddRectToPath(r);
    g.PathFill(pattern);
  };
  fill(TwoColorGradient(base, ScaleColorBrightness(base, 1.3f), 90.f, r));
  if (window.RemoteWaveView.Hovered)
    fill(ikit::igfx::IPattern::MakeRadial(r.MW(), r.MH(), 0.8f * r.W(),
                                          {{IColor(128, 255, 255, 255), 0.f}, {IColor(0, 255, 255, 255), 1.f}}));
  // With the panel open the stop flag below is not set here, and the window's functions go on to
  // draw the wave. With it closed the thumbnail is the row's picture, and the flag keeps them from
  // drawing over it.
  if (device.viewState.SidePanelIsOpen) return;  // the window's own drawing shows the wave
  window.EnsureScene();
  window.Draw3D(g, r);
  window.RemoteWaveView.StopRemoteDrawFuncs = true;
}

// The callbacks get empty functions rather than null ones, so a late call does nothing instead of
// throwing. The one in the model matters most, as it does not belong to the frame. The rows go
// last, the harmonics row before the preview row.
OscillatorFrame::~OscillatorFrame() {
  model.rootNote.onRefresh = [] {};
  onSidePanelOpened = [] {};
  onSidePanelClosed = [] {};
  if (harmonicsRow) laneTable.RemoveVar(harmonicsRow, false);
  if (previewRow) laneTable.RemoveVar(previewRow, false);
}

// Each part is 90 % of the width right of a one-unit margin and 47.5 % of the height, which leaves
// a 5 % gap between them. For a panel 201 wide and 400 high at the origin with unit 1, both run
// from x = 11 to 191, the upper from y = 0 to 190, the lower from 210 to 400. An unselected device
// gets a tiny rectangle at negative coordinates, out of view.
IRECT OscillatorFrame::SidePanelPart(bool lower) const {
  if (!device.IsSelected()) return IRECT(-10.f, -10.f, -9.f, -9.f);
  const IRECT panel = sidePanelBackground.Rect();
  const float unit = manager.Screen.UIScaling;
  const float left = panel.L + unit;
  const float span = std::max(0.f, panel.R - left);
  const float centre = left + 0.5f * span;
  const float height = 0.475f * panel.H();
  const float top = lower ? panel.B - height : panel.T;
  return IRECT(centre - 0.45f * span, top, centre + 0.45f * span, top + height);
}

void OscillatorFrame::OnIdleGui() {
  // The lane is the source and the window follows; the comparison skips the call while the two
  // agree.
  if (model.morphLane != nullptr && model.morphLane->Value != link.Window().MorphPosition)
    link.Window().SetMorphPosition(model.morphLane->Value);
  // Runs with the side panel closed too, because the mini row stays in the controls table and the
  // list can be replaced at any time; the window's idle step below needs it attached.
  harmonics.OnIdle();
  if (sidePanelAttached) link.Window().OnIdle();
  pitchEditor.chain.OnIdle();
  pitchEditor.Sync();
  rootNotePanel.OnIdle();
  model.rootNote.CompleteLink();
  rootNotePanel.CollapseOnPressElsewhere();
  pitchEditor.SyncLink();
}

void OscillatorFrame::AttachPlanes(ikit::igfx::IGfx* graphics, int z) {
  pitchEditor.Attach(graphics, z);
  LinkKeyBoardSkin(manager.Screen, pitchEditor.keyboard.Settings, "Devices.OSC.KeyBoard.");
  manager.Screen.LinkSkin(pitchEditor.phaseStartBody, "Devices.OSC.PhaseAdjuster.BG");
  harmonics.LinkSkinColors();
  link.ApplyWaveTableEditorStyle(kOscillatorStyleKeys);  // the preview row shows them with the editor closed
  rootNotePanel.LinkSkinColors();
  // The panel goes above the pitch editor's base z, and its offset field one step above the panel.
  rootNotePanel.plane.Attach(graphics, z + 3);
  rootNotePanel.keyOffsetField.Attach(graphics, z + 4);
  rootNotePanel.keyOffsetField.Hide(true);  // the idle step shows it while the panel is wide
}

// The side panel's views are not removed here; the closed callback detaches those.
void OscillatorFrame::DetachPlanes(ikit::igfx::IGfx* graphics) {
  pitchEditor.Detach(graphics);
  rootNotePanel.plane.Remove(graphics);
  rootNotePanel.keyOffsetField.Remove(graphics);
}

void OscillatorFrame::UpdateBounds() {
  pitchEditor.UpdateBounds();
  rootNotePanel.UpdateBounds();
  // The window and the expanded harmonics have planes to place only between the opened and closed
  // callbacks.
  if (sidePanelAttached) {
    link.Window().UpdateBounds();
    harmonics.UpdateBounds();
  }
}

void OscillatorFrame::SetHidden(bool hide) {
  SetOpacity(hide ? 0.f : 1.f);
  rootNotePanel.plane.Hide(hide);
  // Hidden at once here, but not shown again on the way back: that is left to the idle step, which
  // knows whether the panel is wide.
  if (hide) rootNotePanel.keyOffsetField.Hide(true);
  pitchEditor.SetHidden(hide);
}

void OscillatorFrame::SetOpacity(float opacity) {
  pitchEditor.SetOpacity(opacity);
  rootNotePanel.plane.SetIgnoreMouse(true);
}

}  // namespace VELMOR
