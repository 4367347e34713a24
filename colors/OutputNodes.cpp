// The output nodes of the colour editor: geometry, drawing and gestures.
// Thread: ui. Owns its fields.
#include "colors/OutputNodes.h"

#include <algorithm>

#include "colors/EditorFields.h"
#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;

// Draws one output key as a node and turns gestures on it into link edits and connections. Each
// draw looks up the output and its link, copies the link's percentages into the bound doubles and
// draws the parts that GetGeometry lays out. Presses, drags and releases compute the same geometry
// again, with flags remembering which field was pressed. An edit goes through the field's callback
// into the link, after which the manager evaluates the outputs. The fields point at this object's
// own doubles and the callbacks hold its address, so it must stay in place while they are in use.
ColorManager::OutputNodePlane::OutputNodePlane(VELMOR::Hub* hub, ColorManager* manager, const std::string& key)
    : Manager(manager), OutputKey(key) {
  ConstructIn(hub, "OutputNodePlane", nullptr);
  auto changed = [this](bool saturation) {
    if (Manager == nullptr) return;
    Link* link = FindLink();
    // The link may be gone by the time a field reports a change; the edit is then dropped.
    if (link == nullptr) return;
    if (saturation)
      link->Saturation = static_cast<float>(SaturationValue);
    else
      link->Brightness = static_cast<float>(BrightnessValue);
    Manager->EvaluateOutputs();
    Redraw();
  };
  // The shared lambda is captured by copy because the field keeps its callback after the
  // constructor's local is gone.
  SetupPercentField(SaturationVar, hub, "V_Sat_" + key, "S", &SaturationValue, [changed] { changed(true); });
  SetupPercentField(BrightnessVar, hub, "V_Bri_" + key, "B", &BrightnessValue, [changed] { changed(false); });
  SetupRemotes();
}

ColorManager::OutputNodePlane::Geometry ColorManager::OutputNodePlane::GetGeometry(const IRECT& r, float u) {
  // For a rectangle of 300 by 100 at the origin and u = 40, the margin m is 5 and the name band
  // runs from y 5 to 27.5. The socket has radius 15 and its centre at (20, 61.25). The fields span
  // x 42 to 138, saturation from y 29.5 to 59.25 and brightness from 63.25 to 93, and the swatch
  // spans x 145 to 295.
  const float H = r.B - r.T;
  const float m = 0.05f * H;
  const float h = H - 2.f * m;
  Geometry geo;
  geo.NameBand = IRECT(r.L + m, r.T + m, r.R - m, r.T + m + 0.25f * h);
  const float y1 = r.T + m + 0.25f * h;
  const float yc = (y1 + r.B - m) / 2.f;
  const float hh = (r.B - m - y1) / 2.f;
  geo.SocketRadius = 0.15f * H;
  geo.SocketX = r.L + m + geo.SocketRadius;
  geo.SocketY = yc;
  const float x0 = r.L + 2.f * m + 2.f * geo.SocketRadius;
  const float x1 = x0 + 2.5f * u;
  geo.SaturationField = IRECT(x0 + 2.f, y1 + 2.f, x1 - 2.f, y1 + hh - 2.f);
  geo.BrightnessField = IRECT(x0 + 2.f, r.B - m - hh + 2.f, x1 - 2.f, r.B - m - 2.f);
  geo.Swatch = IRECT(x1 + m, y1, r.R - m, r.B - m);
  // Keeps the swatch at least 10 wide in a narrow node by moving its left edge back, even over the
  // fields. Presses there still reach the fields, since the swatch is not tested.
  if (geo.Swatch.W() < 10.f) geo.Swatch.L = r.R - m - 10.f;
  return geo;
}

ColorManager::Link* ColorManager::OutputNodePlane::FindLink() const {
  if (Manager == nullptr) return nullptr;
  // The result points into the manager's Links, so it is fetched anew for each use and must not be
  // kept across a change to them.
  for (Link& link : Manager->Links)
    if (link.Output == OutputKey) return &link;
  return nullptr;
}

void ColorManager::OutputNodePlane::DrawNode(IGfx& g, IControl* control, const IRECT& r) {
  // Drawn before the checks, so a node whose output is not found still shows as an empty tile.
  g.FillRoundRect(IColor(255, 35, 35, 35), r, 5.f);
  if (Manager == nullptr) return;
  const Output* output = Manager->FindOutput(OutputKey);
  if (output == nullptr) return;
  const Geometry geo = GetGeometry(r, Manager->UnitSize());
  DrawTextInRect(g, geo.NameBand, OutputKey,
                 ikit::igfx::IText(0.6f * geo.NameBand.H(), IColor(255, 255, 255, 255), "Roboto-Regular"));
  // Without a link there are no percentages to show, so the fields are left out; the press handler
  // refuses presses in the same case.
  if (const Link* link = FindLink()) {
    SaturationValue = link->Saturation;
    BrightnessValue = link->Brightness;
    DrawField(SaturationVar, &g, control, geo.SaturationField);
    DrawField(BrightnessVar, &g, control, geo.BrightnessField);
  }
  const IRECT& sw = geo.Swatch;
  DrawPatternSwatch(g, sw, OrientPattern(output->Color, sw, output->Color.Angle, false));
  g.FillCircle(IColor(255, 127, 127, 127), geo.SocketX, geo.SocketY, geo.SocketRadius);
  g.DrawCircle(IColor(255, 0, 0, 0), geo.SocketX, geo.SocketY, geo.SocketRadius);
}

void ColorManager::OutputNodePlane::SetupRemotes() {
  Append(RemoteDrawFuncs, [this](IGfx* g, IControl* c, Plane*, const IRECT& r) {
    if (g != nullptr) DrawNode(*g, c, r);
  });
  Append(RemoteMouseDownFuncs, [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& mod) {
    if (Manager == nullptr || FindLink() == nullptr) return;
    const Geometry geo = GetGeometry(r, Manager->UnitSize());
    // The text entry goes over the output list's control, not over the control passed to this
    // handler.
    IControl* owner = Manager->OutputList.Plane.Control;
    if (FieldContains(geo.SaturationField, x, y)) {
      SaturationActive = true;
      PressField(SaturationVar, c, geo.SaturationField, x, y, mod, owner);
      Redraw();
    } else if (FieldContains(geo.BrightnessField, x, y)) {
      BrightnessActive = true;
      PressField(BrightnessVar, c, geo.BrightnessField, x, y, mod, owner);
      Redraw();
    }
  });
  Append(RemoteMouseDragFuncs,
         [this](IControl* c, Plane*, const IRECT& r, float x, float y, float dx, float dy, const IMouseMod& mod) {
           if (Manager == nullptr || (!SaturationActive && !BrightnessActive)) return;
           // Computed from the current rectangle and unit at every step, so a layout change during
           // the drag is followed.
           const Geometry geo = GetGeometry(r, Manager->UnitSize());
           if (SaturationActive) DragField(SaturationVar, c, geo.SaturationField, x, y, dx, dy, mod);
           if (BrightnessActive) DragField(BrightnessVar, c, geo.BrightnessField, x, y, dx, dy, mod);
           Redraw();
         });
  Append(RemoteMouseUpFuncs, [this](IControl* c, Plane*, const IRECT& r, float x, float y, const IMouseMod& mod) {
    if (Manager == nullptr) return;
    if (SaturationActive || BrightnessActive) {
      const Geometry geo = GetGeometry(r, Manager->UnitSize());
      if (SaturationActive) ReleaseField(SaturationVar, c, geo.SaturationField, x, y, mod);
      if (BrightnessActive) ReleaseField(BrightnessVar, c, geo.BrightnessField, x, y, mod);
    }
    SaturationActive = false;
    BrightnessActive = false;
    // Needs neither an earlier press on this node nor an existing link, so a key without links can
    // receive its first one.
    if (Manager->PendingLink) Manager->ConnectOutput(OutputKey);
  });
  Append(RemoteMouseDoubleFuncs, [](IControl*, Plane*, const IRECT&, float, float, const IMouseMod&) {});
}

}  // namespace VELMOR
