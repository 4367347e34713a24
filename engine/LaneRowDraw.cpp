// A lane's row drawn: the label (hidden while the pointer rests on the mode
// switch), the controls with the adjuster and the switch's preview of the
// other mode, and the automation icon.
// Thread: ui (inside a paint).
#include <algorithm>

#include "engine/DeviceAutomation.h"
#include "engine/DeviceFrame.h"
#include "engine/DeviceManager.h"
#include "render/ThumpkinDevice.h"
#include "graphics/IGfx.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IGfx;
using ikit::igfx::IRECT;

void DeviceAutomation::DrawLabel(IGfx& g, const IRECT& rect) {
  float px = 0.f;
  float py = 0.f;
  g.GetMouseLocation(px, py);
  const IRECT switchArea = SubRectByFraction(Rect(), LabelFraction, 1.0, 0.0, 0.0);
  // A drag of the value that left the switch, or one in the lane table.
  const bool dragging = (variable.MouseIsDown && !InsideInclusive(switchArea, variable.X, variable.Y)) ||
                        (frame != nullptr && frame->laneTable.Plane.MouseIsDown);
  if (HitTestSwitch(px, py) && !dragging) return;
  if (lane.Label.empty()) return;
  ikit::igfx::IText style = frame != nullptr ? frame->laneTable.Plane.Style.TextStyle : DefaultTextStyle();
  style.mAlign = ikit::igfx::kAlignNear;
  style.mFGColor = frame->manager.Screen.Skin.LaneLabel.GetColor();
  // The label keeps to the switch's part of the row, a little in from its edge.
  const float inset = 0.08f * rect.H();
  const IRECT area(rect.L + inset, rect.T, static_cast<float>(rect.L + LabelFraction * rect.W()), rect.B);
  DrawTextInRect(g, SubRectByFraction(area, 1.0, 0.75, 0.0, 0.5), lane.Label, style, nullptr, 1.f);
}

void DeviceAutomation::DrawControls(IGfx& g, const IRECT& rect) {
  if (!lane.UseValue) {
    const IRECT right(static_cast<float>(rect.R - (1.0 - LabelFraction) * rect.W()), rect.T, rect.R, rect.B);
    adjuster.Draw(g, right, NoRect());
  }
  float px = 0.f;
  float py = 0.f;
  g.GetMouseLocation(px, py);
  if (!HitTestSwitch(px, py)) return;
  // The switch previews the mode a click selects.
  IRECT area = SubRectByFraction(rect, LabelFraction, 1.0, 0.0, 0.0);
  area = ScaleRectAboutCentre(area, controls.MouseIsDown ? 0.95 : 1.0);
  const double shrink = 0.1 * area.H();
  area = SubRectBySize(area, -shrink, -shrink, 0.5, 0.5);
  if (lane.UseValue) {
    adjuster.Draw(g, adjuster.HitRect, area);  // drawn there, hit where it was
  } else {
    variable.Draw(&g, variable.Control, area);
  }
}

void DeviceAutomation::DrawAutomationIcon(IGfx& g, const IRECT& rect, const IBlend& blend) {
  const IRECT q = SquareInRect(rect, 0.5, 0.5);
  const float s = q.W();
  const float r = 0.1f * std::min(q.W(), q.H());
  const IColor color(255, 240, 240, 240);
  const float ax = q.L + s / 4.f;
  const float ay = q.B - s / 4.f;
  const float bx = q.R - s / 4.f;
  const float by = q.B - s / 2.f;
  const float cx = q.MW();
  const float cy = q.T + s / 4.f;
  g.DrawLine(color, ax, ay, cx, cy, &blend, r / 2.f);
  g.DrawLine(color, bx, by, cx, cy, &blend, r / 2.f);
  g.DrawCircle(color, ax, ay, r, &blend, r / 2.f);
  g.DrawCircle(color, bx, by, r, &blend, r / 2.f);
  g.DrawCircle(color, cx, cy, r, &blend, r / 2.f);
}

}  // namespace VELMOR
