// What the curve editor draws around its nodes: the handle and segment
// markers, the side grips and guide lines, the dashed selection frame with
// its zone arrows, and the spotlight that shows the plane's frame near the
// pointer.
// Thread: ui (inside a paint). Layers begun here are ended here.
#include "curves/BezierChain.h"

#include <algorithm>
#include <cmath>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "graphics/IGfxLayer.h"
#include "planes/DrawHelpers.h"
#include "planes/RectHelpers.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

// Draws the editing aids in two passes: the first paints the bend handle with its segment box,
// then the grips and guides, and the second paints the highlighted segment with a dot on the
// curve. What appears follows Mode, Hovered, SegmentPoint, Zone and Selection as the input
// handlers left them. Grips and the selection frame come from the same geometry methods that hit
// testing uses. DrawSpotlight stands apart from that state and needs only the mouse position, the
// plane and the node radius.
void BezierChain::DrawHandleMarkers(IGfx& g, bool secondPass)
{
  const int segment = IndexOf(SegmentPoint);
  const bool drawnSegment = segment >= 0 && !(HideEndPoints && (segment == 0 || segment + 1 == static_cast<int>(Points.size())));
  if (HandleMarkers && drawnSegment) {
    const SplinePoint& start = *SegmentPoint;
    if (!secondPass && Mode == kCurveModeBendDrag) {
      const IRECT handle = GetHandleRect(SegmentPoint);
      const float size = handle.W();
      g.DrawCircle(AccentColor.GetColor(), handle.MW(), handle.MH(), size / 2.f, nullptr, std::max(1.f, 0.15f * size));
      const float grow = 2.f * 1.618f * size;
      // Half the weight of the nodes, so the box stays a faint backdrop.
      const IBlend faint(0, NodeBlend.mWeight * 0.5f);
      g.FillRoundRect(HandleColor.GetColor(), SubRectBySize(GetSegmentBox(SegmentPoint), grow, grow, 0.5, 0.5), size,
                      &faint);
    } else if (secondPass && Mode == kCurveModeOnSegment && static_cast<size_t>(segment) + 1 < Points.size()) {
      const SplinePoint& next = *Points[static_cast<size_t>(segment) + 1];
      const IPattern pattern =
        SegmentHoverFromCurve ? ScalePatternBrightness(CurveColor, 1.5f) : SegmentHoverColor.GetPattern();
      DrawBezierLines(g, false, &pattern, LineThickness, XPercToPixel(start.xperc), XPercToPixel(next.xperc));
      const float x = Plane.X;
      // The pointer's x is converted to curve units, evaluated and converted back, so the dot sits
      // on the curve above or below the pointer rather than at the pointer.
      const double value = GetValueAt(PixelToXPerc(x), &Points, SmoothingAllowed);
      g.FillCircle(AccentColor.GetColor(), x, YPercToPixel(value), 0.25f * NodeRadius());
    }
  }
  // Outside the segment condition, so grips and guides are drawn even when no segment is marked.
  if (!secondPass) DrawGripsAndGuides(g);
}

void BezierChain::DrawGripsAndGuides(IGfx& g)
{
  if (!EdgeGrips || MenuOpen || Simplify.Active) return;
  IRECT rect;
  bool fixedX = false, fixedY = false;
  // In selection mode the frame gets the grips, even if a point is still hovered.
  const bool onNode = Hovered != nullptr && Mode != kCurveModeSelection;
  if (onNode) {
    rect = GetPointRect(Hovered);
    fixedX = Hovered->fixedx;
    fixedY = Hovered->fixedy;
  } else if (Selection.size() >= 2) {
    rect = SelectionFrame();
  } else {
    return;
  }
  const IRECT plane = ViewRect();
  const bool leftHeld = Plane.MouseIsDown && Plane.Mod.L;
  for (int side = 0; side < 4; ++side) {
    const bool horizontal = side == 1 || side == 3;
    // Mode records only the axis, so both opposite grips light up together.
    const bool active = horizontal ? (Mode == kCurveModeGripX || Mode == kCurveModeSelectionGripX)
                                   : (Mode == kCurveModeGripY || Mode == kCurveModeSelectionGripY);
    const IRECT grip = GetGripRect(rect, side, kDefaultGripGap);
    const float corner = std::min(grip.W(), grip.H()) * 0.5f / 1.618f;
    if (active && !(horizontal ? fixedX : fixedY)) {
      // The fill shows how strongly the drag will act: a DragFactor of 1 gives a weight of 0.5,
      // and 0.5 gives 0.25.
      const IBlend weight(0, 0.5f * DragFactor);
      g.FillRoundRect(HandleColor.GetColor(), grip, corner, &weight);
      g.DrawRoundRect(HandleColor.GetColor(), grip, corner);
    } else if (Selection.size() >= 2) {
      const IBlend weight(0, 0.2f);
      g.FillRoundRect(HandleColor.GetColor(), grip, corner, &weight);
    } else if (onNode && Mode != kCurveModeBendDrag && (Guides || (GuidesWhileDragging && leftHeld))) {
      const float cx = rect.MW(), cy = rect.MH();
      const IColor accent = AccentColor.GetColor();
      switch (side) {
        case 0: g.DrawLine(accent, cx, grip.T, cx, plane.T, &NodeBlend, GuideThickness); break;
        case 1: g.DrawLine(accent, grip.R, cy, plane.R, cy, &NodeBlend, GuideThickness); break;
        case 2: g.DrawLine(accent, cx, grip.B, cx, plane.B, &NodeBlend, GuideThickness); break;
        default: g.DrawLine(accent, grip.L, cy, plane.L, cy, &NodeBlend, GuideThickness); break;
      }
    }
  }
}

void BezierChain::DrawSelectionArea(IGfx& g)
{
  const bool rubberBand = Mode == kCurveModeRubberBand;
  if (!NodesVisible || Plane.Opacity != 1.f || !(Selection.size() >= 2 || rubberBand)) return;
  // Must come before SelectionFrame, which reads SelectionRect, or the outline would trail behind
  // points that have moved.
  UpdateSelectionRect(false);
  const float r = NodeRadius();
  const IRECT frame = rubberBand ? RubberBand : SelectionFrame();
  // Keeps the corners within half the shorter side: a band 6 by 40 with r = 8 gets a radius of 3,
  // and a band with no width gets 0.
  const float corner = rubberBand ? std::min(r, std::min(frame.W(), frame.H()) / 2.f) : r;
  ikit::igfx::IStrokeStyle dashed;
  dashed.mMiterLimit = 10.f;
  const float dash[1] = {2.f};
  dashed.mDash.Set(dash, 1);
  PathRoundedRect(g, frame, corner, corner, corner, corner);
  g.PathStroke(AccentColor.GetPattern(), 2.f, dashed);
  // While a selection grip is in use the arrows are hidden.
  const bool scaling = Mode != kCurveModeSelectionGripX && Mode != kCurveModeSelectionGripY;
  if (Selection.size() >= 2 && scaling && Zone != 0 && !MenuOpen) DrawZoneArrows(g, frame);
}

void BezierChain::DrawZoneArrows(IGfx& g, const IRECT& frame)
{
  const float w = 0.7f * SizeUnit(NodeSize);
  const IPattern accent(AccentColor.GetColor());
  const auto arrow = [&](float x, float y, float angle) {
    // The box is twice as high as wide and holds two triangles pointing away from each other, so
    // one angle turns the whole double arrow.
    const IRECT box(x - w / 2.f, y - w, x + w / 2.f, y + w);
    DrawRotated(
      g, box,
      [&accent](IGfx& gg, const IRECT& b) {
        DrawTriangleInRectV2(gg, IRECT(b.L, b.T, b.R, b.MH()), accent, nullptr, 0.f, 0.f);
        DrawTriangleInRectV2(gg, IRECT(b.L, b.MH(), b.R, b.B), accent, nullptr, 180.f, 0.f);
      },
      angle);
  };
  const float xs[3] = {frame.L, frame.MW(), frame.R};
  const float ys[3] = {frame.T, frame.MH(), frame.B};
  constexpr float kAngles[9] = {315.f, 0.f, 45.f, 270.f, 0.f, 90.f, 225.f, 180.f, 135.f};
  // The centre zones get two crossed arrows, one upright and one turned by 90 degrees.
  if (Zone == 5 || Zone == 10) {
    arrow(xs[1], ys[1], 0.f);
    arrow(xs[1], ys[1], 90.f);
  } else if (Zone >= 1 && Zone <= 9) {
    // Zones 1 to 9 run row by row from the top left. Zone 6 gives cell 5, so column 2 and row 1:
    // the middle of the right edge, with the arrow at 90 degrees.
    const int cell = Zone - 1;
    arrow(xs[cell % 3], ys[cell / 3], kAngles[cell]);
  }
}

void BezierChain::DrawSpotlight(IGfx& g)
{
  const IRECT plane = ViewRect();
  float x = 0.f, y = 0.f;
  g.GetMouseLocation(x, y);
  if (!InsideInclusive(plane, x, y)) return;
  const float reach = 4.f * NodeRadius();
  const IRECT square =
    IRECT(x - reach, y - reach, x + reach, y + reach).Intersect(SubRectBySize(plane, 2.f, 2.f, 0.5, 0.5));
  // Returns before a layer is begun, so none is left open.
  if (square.W() <= 0.f || square.H() <= 0.f) return;
  IColor frame = CurveColor.GetColor();
  frame.A = 75;
  // The outer layer holds the plane's frame, and the inner one begun below holds the fade that
  // masks it.
  g.BeginLayer(nullptr, square, false);
  g.DrawRect(frame, plane, nullptr, 0.07f * SizeUnit());
  g.BeginLayer(nullptr, square, false);
  // Opaque at the pointer and fully transparent at reach, so the frame fades out with distance.
  const IPattern fade = IPattern::MakeRadial(x, y, reach, {{IColor(255, 0, 0, 0), 0.f}, {IColor(0, 0, 0, 0), 1.f}});
  g.PathClear();
  g.AddCircleToPath(x, y, reach);
  g.PathFill(fade);
  // Ending the inner layer makes the outer one the target again, so the mask is blended with the
  // frame alone and not with what was painted earlier.
  ILayerPtr mask = g.EndLayer();
  if (mask) {
    const IBlend keep(5, 1.f);
    g.PaintLayer(mask, &keep);
  }
  // Ended whether or not there was a mask, since each BeginLayer needs its EndLayer.
  ILayerPtr lit = g.EndLayer();
  if (lit) g.PaintLayer(lit);
}

} // namespace VELMOR
