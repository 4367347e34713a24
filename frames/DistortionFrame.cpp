// The distortion's frame. Thread: ui (see DistortionFrame.h).
#include "frames/DistortionFrame.h"

#include <algorithm>

#include "engine/DeviceManager.h"
#include "engine/ScreenHelpers.h"
#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

namespace {

// Shows the distortion's wave table in a preview row on the device and in an editor on the side
// panel, both drawn by the one window object that the link holds. A press on the row flips the
// expanded flag or toggles the side panel, whose open and close handlers attach and detach the
// editor. The idle call carries the morph lane's value into that window. The attached flag, set by
// the open handler, keeps the editor from being detached, idled or laid out while it is not on
// screen.
const IColor kDistortionPreviewLine(255, 0xff, 0x7f, 0x00);
// The skin keys of the wave-table editor's colours.
constexpr const char* kDistortionStyleKeys = "Devices.Distortion.WaveTable.";

}  // namespace

// The link member is a reference to the object heldLink points at, so heldLink must stay declared
// before it: members are initialised in the order of their declaration.
DistortionFrame::DistortionFrame(DistortionDevice& modelIn, DeviceManager& managerIn)
    : DeviceFrameFor(modelIn, managerIn),
      heldLink(LinkOf<DistortionWaveTableLink>(modelIn, managerIn)),
      link(*heldLink) {
  headerIcon = DrawDistortionIcon;
  link.Window().Strip.TransferShapes = true;
  link.Window().GetBounds = [this] { return EditorRect(); };

  preview = std::make_shared<Plane>();
  preview->Construct(manager.Hub, "DISTORT:WTE_RemoteWave", -1, nullptr, nullptr, nullptr, false);
  preview->DrawStyle = false;
  Plane::Append(preview->RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) DrawPreview(*g);
  });
  Plane::Append(preview->RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                      const IMouseMod&) { PressPreview(x, y); });
  Plane::Append(preview->RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                      const IMouseMod&) {
    const IRECT r = preview->Rect();
    const bool over = x >= r.L && x <= r.R && y >= r.T && y <= r.B;
    if (over) PointToolTip(manager.Hub, r, "Opens or closes advanced options");
    // Redraws when the pointer enters or leaves the row, not at each move inside it.
    if (over != hovered) {
      hovered = over;
      preview->Redraw();
    }
  });
  Plane::Append(preview->RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    hovered = false;
    preview->Redraw();
    Redraw();
  });
  // First of the device's own rows: before its two lanes.
  const int afterCommonLanes = static_cast<int>(model.lanes.size()) - 2;
  // The index counts back from the end of the lanes: with nine lanes the row goes in at 7.
  previewRow = laneTable.AddVariable("DISTORT:WTE_RemoteWave", preview, afterCommonLanes, nullptr, false);
  if (previewRow) previewRow->Length = 3.0;
  if (model.morphLane != nullptr) link.Window().SetMorphPosition(model.morphLane->Value);

  onSidePanelOpened = [this] {
    IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
    if (graphics == nullptr) return;
    const int z = manager.Screen.SidePanelZ();
    link.ApplyWaveTableEditorStyle(kDistortionStyleKeys);
    // The editor goes one step above the side panel, or gets -1 when the panel has no position.
    link.Window().Attach(graphics, z >= 0 ? z + 1 : -1);
    editorAttached = true;
    link.Window().UpdateBounds();
  };
  onSidePanelClosed = [this] {
    IGfx* graphics = manager.Hub != nullptr ? manager.Hub->Graphics() : nullptr;
    if (graphics == nullptr || !editorAttached) return;
    link.Window().Detach(graphics);
    editorAttached = false;
  };
}

DistortionFrame::~DistortionFrame() {
  // The row's plane and both handlers hold callbacks that use this frame's members, so the row is
  // taken out and the handlers are emptied before those members go.
  if (previewRow) laneTable.RemoveVar(previewRow, false);
  onSidePanelOpened = [] {};
  onSidePanelClosed = [] {};
}

IRECT DistortionFrame::EditorRect() const {
  if (!device.IsSelected()) return IRECT(-10.f, -10.f, -9.f, -9.f);
  const DeviceScreen& screen = manager.Screen;
  const IRECT panel = sidePanelBackground.Rect();
  const float unit = screen.UIScaling;
  const float left = panel.L + unit;
  const float span = std::max(0.f, panel.R - left);
  const float centre = left + 0.5f * span;
  // A panel from 0 to 201 across and 0 to 400 down, with a unit of 1, leaves a span of 200 about
  // 101: the editor reaches from 11 to 191 and down to 200.
  return IRECT(centre - 0.45f * span, panel.T, centre + 0.45f * span, panel.T + 0.5f * panel.H());
}

IRECT DistortionFrame::PreviewRect() const {
  const IRECT r = preview->Rect();
  const float side = std::min(r.W(), r.H());
  // The square sits at the row's right end: a row 300 wide and 60 high gives its last 60.
  return IRECT(r.R - side, r.T, r.R, r.B);
}

void DistortionFrame::PressPreview(float x, float y) {
  const IRECT square = PreviewRect();
  if (x >= square.L && x <= square.R && y >= square.T && y <= square.B) {
    expanded = !expanded;
    link.Window().UpdateWaveTable();
  } else {
    SetSidePanel(!device.viewState.SidePanelIsOpen, -1.f);
  }
  preview->Redraw();
}

void DistortionFrame::DrawPreview(IGfx& g) {
  const IRECT r = preview->Rect();
  if (r.W() < 1.f || r.H() < 1.f) return;
  // The expanded editor's background, brightened.
  g.FillRoundRect(ScaleColorBrightness(link.Window().BackgroundColor.GetColor(), 1.1f), r,
                  0.1f * std::min(r.W(), r.H()));
  if (hovered) {
    // A soft glow about the centre while the pointer is over the row.
    const ikit::igfx::IBlend glow(0, 0.08f);
    // Five circles, with k from 1 down to 0.2, shrink from 0.4 to 0.08 of the row's width; their
    // faint layers add up towards the centre.
    for (float k = 1.f; k > 0.15f; k -= 0.2f)
      g.FillCircle(link.Window().Strip.WaveLineColor.GetColor(), r.MW(), r.MH(), 0.8f * r.W() * k * 0.5f, &glow);
  }
  if (device.viewState.SidePanelIsOpen) {
    const IRECT wave(r.MW() - 0.4f * r.W(), r.MH() - 0.4f * r.H(), r.MW() + 0.4f * r.W(), r.MH() + 0.4f * r.H());
    link.Window().DrawRemoteWave(g, wave, &kDistortionPreviewLine);
  } else {
    link.Window().Draw3D(g, r);  // the whole table while the editor is closed
  }
  const IRECT square = PreviewRect();
  g.DrawRoundRect(kDistortionPreviewLine, square, 0.2f * square.W(), nullptr, expanded ? 2.f : 1.f);
}

void DistortionFrame::OnIdleGui() {
  // The lane is polled, so a new value reaches the preview whoever set it, and an unchanged one
  // costs no redraw.
  if (model.morphLane != nullptr && model.morphLane->Value != link.Window().MorphPosition) {
    link.Window().SetMorphPosition(model.morphLane->Value);
    preview->Redraw();
  }
  if (editorAttached) link.Window().OnIdle();
}

void DistortionFrame::UpdateBounds() {
  if (editorAttached) link.Window().UpdateBounds();
}

void DistortionFrame::AttachPlanes(IGfx*, int) { link.ApplyWaveTableEditorStyle(kDistortionStyleKeys); }

void DistortionFrame::DetachPlanes(IGfx* graphics) {
  // The side panel's close handler may have detached the window already; clearing the flag here
  // also stops that handler from doing it a second time.
  if (editorAttached) {
    link.Window().Detach(graphics);
    editorAttached = false;
  }
}

}  // namespace VELMOR
