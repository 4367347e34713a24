// The pitch device's frame: grid, grab line, key snap and icon. Thread: ui
// (see PitchFrame.h).
#include "frames/PitchFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/DeviceAutomation.h"
#include "engine/DeviceManager.h"
#include "foundation/ColorFunctions.h"
#include "frames/EffectFrameParts.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/Hub.h"
#include "planes/PlugMaster.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;

namespace {

constexpr double kRange = 12.0;  // semitones either way
const IColor kPitchCurve = WebColor("#d027a3");
const IColor kGridLine(255, 255, 255, 255);
const ikit::igfx::IText kGridLabel(12.f, IColor(255, 240, 240, 240), "Roboto-Regular", ikit::igfx::kAlignCenter,
                                   ikit::igfx::kVAlignMiddle);

float SizeUnit(const DeviceManager& manager) {
  return manager.Hub != nullptr && manager.Hub->Master != nullptr ? manager.Hub->Master->GetSizeUnit(1.f) : 20.f;
}

}  // namespace

// ---- The line planes ------------------------------------------------------------

void PitchLines::Construct(Hub* hub, const std::string& name, PitchFrame* owner, bool grabLine) {
  frame = owner;
  grab = grabLine;
  const IRECT none(0.f, 0.f, 1.f, 1.f);
  plane.Construct(hub, name + ":PL_PitchLines", -1, &none);
  plane.DrawStyle = false;
  plane.SetIgnoreMouse(true);
  // While the plane takes the mouse the wheel still zooms the work area.
  ForwardWheelToViewPort(plane, owner->manager);
  Plane::Append(plane.RemoteDrawFuncs, [this](IGfx* g, IControl*, Plane*, const IRECT&) {
    if (g != nullptr) Draw(*g);
  });
  Plane::Append(plane.RemoteMouseDownFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    dragging = InsideInclusive(handle, x, y);
  });
  Plane::Append(plane.RemoteMouseOverFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y, const IMouseMod&) {
    hovered = InsideInclusive(handle, x, y);
    plane.Redraw();
  });
  Plane::Append(plane.RemoteMouseOutFuncs, [this](IGfx*, IControl*, Plane*, const IRECT&) {
    hovered = false;
    plane.Redraw();
  });
  Plane::Append(plane.RemoteMouseUpFuncs, [this](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {
    dragging = false;
    plane.Redraw();
  });
  Plane::Append(plane.RemoteMouseDragFuncs, [this](IControl*, Plane*, const IRECT&, float, float, float, float dy,
                                                   const IMouseMod& mod) {
    const float height = area.B - area.T;
    if (!dragging || height <= 0.f) return;
    // Down lowers the pitch: the whole height is the whole range.
    double step = 2.0 * kRange * dy / height;
    if (mod.R) step /= 10.0;
    frame->SetValueSemitones(frame->ValueSemitones() - step);
    plane.Redraw();
  });
  Plane::Append(plane.RemoteMouseDoubleFuncs, [this](IControl*, Plane*, const IRECT&, float x, float y,
                                                     const IMouseMod&) {
    if (!InsideInclusive(handle, x, y)) return;
    frame->SetValueSemitones(0.0);
    plane.Redraw();
  });
}

void PitchLines::SetArea(const IRECT& rect) {
  area = rect;
  const float margin = 0.05f * rect.H();
  if (plane.Layout != nullptr) plane.Layout->SetRect(IRECT(rect.L, rect.T - margin, rect.R, rect.B + margin), true);
}

float PitchLines::SemitoneY(double semitones) const {
  return area.T + (area.B - area.T) * static_cast<float>((kRange - semitones) / (2.0 * kRange));
}

void PitchLines::Draw(IGfx& g) {
  // The curve editor below takes the mouse while the lane follows its curve.
  plane.SetIgnoreMouse(!frame->model.pitchLane->UseValue);
  if (grab) DrawGrabLine(g);
  else DrawGrid(g);
}

void PitchLines::DrawGrid(IGfx& g) {
  const IRECT overlay = WorkAreaOverlayStrip(frame->manager.Screen);
  const float u = SizeUnit(frame->manager);
  const ikit::igfx::IBlend faint(0, 0.2f);
  for (int semitone = -static_cast<int>(kRange); semitone <= static_cast<int>(kRange); ++semitone) {
    const float y = SemitoneY(semitone);
    g.DrawLine(kGridLine, overlay.R, y, area.R, y, &faint, 0.025f * u);
    const std::string label = (semitone > 0 ? "+" : "") + std::to_string(semitone);
    DrawTextInRect(g, IRECT(overlay.L, y - 0.25f * u, overlay.R, y + 0.25f * u), label, kGridLabel);
  }
}

void PitchLines::DrawGrabLine(IGfx& g) {
  handle = IRECT();
  if (!frame->StaticValueShown()) return;
  const IRECT overlay = WorkAreaOverlayStrip(frame->manager.Screen);
  const float u = SizeUnit(frame->manager);
  const float y = SemitoneY(frame->ValueSemitones());
  handle = IRECT(overlay.R, y - 0.2f * u, area.R, y + 0.2f * u);
  DeviceAutomation* row = frame->PitchRow();
  const IColor color = row != nullptr ? row->LaneColor.GetColor() : kPitchCurve;
  g.DrawLine(color, handle.L, y, handle.R, y, nullptr, (dragging || hovered ? 0.1f : 0.05f) * u);
}

// ---- The frame ---------------------------------------------------------------------

PitchFrame::PitchFrame(PitchDevice& modelIn, DeviceManager& managerIn) : DeviceFrameFor(modelIn, managerIn) {
  headerIcon = DrawIcon;
  grid.Construct(manager.Hub, Name() + ":PIL", this, false);
  grabLine.Construct(manager.Hub, Name() + ":PILGRAB", this, true);
  pitchRow = RowOf(model.pitchLane);
  DeviceAutomation* row = pitchRow;
  if (row == nullptr) return;
  // The curve in its own colour (the points brighter), the lane's controls
  // in the lane colour.
  BezierChain& curve = row->curve;
  curve.CurveColor = VelmorColor(kPitchCurve);
  curve.NodeColor = VelmorColor(ScaleColorBrightness(kPitchCurve, 2.f));
  curve.HandleColor = VelmorColor(kPitchCurve);
  curve.KeySnap = true;  // the filter itself follows the main window's key snap
  curve.SnapValue = [this](double y) { return SnapToSemitone(y, manager.Screen.KeySnap()); };
  row->variable.Changer.SnapDecimals = 0;  // whole semitones
  row->variable.Changer.SnapOnDrag = true;
}

PitchFrame::~PitchFrame() {
  // The curve goes back to the lane without the filter, which reads this
  // frame. The row is the common frame's and still here; the model may be
  // gone already (a device destroys its frame last).
  if (pitchRow != nullptr) {
    pitchRow->curve.KeySnap = false;
    pitchRow->curve.SnapValue = [](double y) { return y; };
  }
}

DeviceAutomation* PitchFrame::PitchRow() const { return pitchRow; }

bool PitchFrame::StaticValueShown() const {
  const LaneModel* lane = model.pitchLane;
  return lane != nullptr && lane->UseValue && lane->state != nullptr && lane->state->useValue;
}

double PitchFrame::ValueSemitones() const {
  const LaneModel* lane = model.pitchLane;
  return lane != nullptr ? lane->ToDisplay(lane->Value) : 0.0;
}

void PitchFrame::SetValueSemitones(double semitones) {
  LaneModel* lane = model.pitchLane;
  if (lane == nullptr) return;
  lane->SetShownValue(std::clamp(semitones, -kRange, kRange));
  model.needsUpdate = true;
  model.interacted = true;
  if (DeviceAutomation* row = PitchRow()) row->variable.Redraw();
}

double PitchFrame::SnapToSemitone(double y, bool snap) {
  if (!snap || !(y >= 0.0 && y <= 1.0)) return y;
  const double steps = 2.0 * kRange * y;
  const double lower = std::floor(steps);
  // Nearest step; at an exact midpoint the lower one.
  return (steps - lower > 0.5 ? lower + 1.0 : lower) / (2.0 * kRange);
}

void PitchFrame::AttachPlanes(IGfx* graphics, int z) {
  if (DeviceAutomation* row = PitchRow()) manager.Screen.LinkSkin(row->LaneColor, "Devices.Pitch.Automation");
  grid.plane.Attach(graphics, z);
  // In the work area's layer, where the lane's open curve editor goes too.
  const int workArea = manager.Links.WorkAreaZIndex();
  grabLine.plane.Attach(graphics, workArea >= 0 ? workArea : z + 1);
  UpdateBounds();
}

void PitchFrame::DetachPlanes(IGfx* graphics) {
  grid.plane.Remove(graphics);
  grabLine.plane.Remove(graphics);
}

void PitchFrame::UpdateBounds() {
  DeviceAutomation* row = PitchRow();
  if (row == nullptr) return;
  const IRECT curve = row->curve.Plane.Rect();
  const IRECT area(WorkAreaOverlayStrip(manager.Screen).L, curve.T, curve.R, curve.B);
  grid.SetArea(area);
  grabLine.SetArea(area);
  // Only what lies inside the device's drawing rectangle shows.
  row->curve.Plane.SetLayerFunction([this](IGfx& g, const IRECT&) {
    g.FillRect(IColor(255, 0, 0, 0), GetDrawRect(true, true, false, false));
  });
  grid.plane.Redraw();
  grabLine.plane.Redraw();
}

void PitchFrame::OnIdleGui() {
  // The grab line follows the value and shows once the render copy holds it.
  const bool shown = StaticValueShown();
  const double value = ValueSemitones();
  if (shown == shownStatic && value == shownValue) return;
  shownStatic = shown;
  shownValue = value;
  grid.plane.Redraw();
  grabLine.plane.Redraw();
}

void PitchFrame::SetOpacity(float opacity) {
  for (Plane* p : {&grid.plane, &grabLine.plane}) {
    if (opacity == 1.f) p->SetActive(true, 1.f);
    else p->SetActive(false, opacity);
  }
}

void PitchFrame::DrawIcon(IGfx& g, const IRECT& r) {
  // A 440 x 350 drawing: a note (head, stem, flag) with a plus above a minus.
  const float scale = std::min(r.W() / 440.f, r.H() / 350.f);
  if (scale <= 0.f) return;
  const float x0 = r.MW() - 220.f * scale, y0 = r.MH() - 175.f * scale;
  const auto X = [&](float x) { return x0 + x * scale; };
  const auto Y = [&](float y) { return y0 + y * scale; };
  const IColor white(255, 255, 255, 255);
  g.FillEllipse(white, X(130.f), Y(285.f), 62.f * scale, 44.f * scale, -20.f);
  const float stem = 22.f * scale;
  g.FillRect(white, IRECT(X(170.f), Y(30.f), X(170.f) + stem, Y(280.f)));
  g.PathClear();
  g.PathMoveTo(X(170.f), Y(30.f));
  g.PathCubicBezierTo(X(200.f), Y(90.f), X(290.f), Y(100.f), X(270.f), Y(200.f));
  g.PathCubicBezierTo(X(265.f), Y(140.f), X(230.f), Y(120.f), X(180.f), Y(110.f));
  g.PathClose();
  g.PathFill(white);
  const float bar = 24.f * scale;
  g.FillRect(white, IRECT(X(320.f), Y(95.f) - 0.5f * bar, X(420.f), Y(95.f) + 0.5f * bar));  // plus
  g.FillRect(white, IRECT(X(370.f) - 0.5f * bar, Y(45.f), X(370.f) + 0.5f * bar, Y(145.f)));
  g.FillRect(white, IRECT(X(320.f), Y(255.f) - 0.5f * bar, X(420.f), Y(255.f) + 0.5f * bar));  // minus
}

}  // namespace VELMOR
