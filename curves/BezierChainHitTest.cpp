// The curve editor's hit test: what lies under the pointer (node, side grip,
// selection zone or grip, segment) decides the mode; the insert preview on
// flat and steep segments; the rubber-band selection.
// Thread: ui.
#include "curves/BezierChain.h"

#include <cmath>

#include "planes/RectHelpers.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IRECT;

// Works out what a pointer position means and leaves the answer in shared state: Mode, Hovered,
// SegmentPoint, Zone and DragFactor. HitTest tries the hovered node first, then a selection of two
// or more, then the node under the pointer; a segment is considered only when no node, grip or
// zone claimed the position. The insert preview follows, because it turns an on-segment result
// into a hovered TempPoint. TempPoint is a member and not an entry of Points, so it is recognised
// by its address.
BezierChain::SplinePoint* BezierChain::NodeAt(float x, float y) const
{
  if (!NodesVisible) return nullptr;
  for (size_t i = 0; i < Points.size(); ++i) {
    if (HideEndPoints && (i == 0 || i + 1 == Points.size())) continue;
    SplinePoint* p = Points[i].get();
    if (InsideInclusive(GetPointRect(p), x, y)) return p;
  }
  return nullptr;
}

// Selection and Snapshot are parallel lists, pointers and copies of the same points in the same
// order, so they are emptied together.
void BezierChain::ClearSelection()
{
  Selection.clear();
  Snapshot.clear();
}

// Returns true only for a grip, and then leaves Hovered as it was. A grip on a fixed axis is
// passed over and the test goes on to the node itself.
bool BezierChain::HitHoveredNode(float x, float y, SplinePoint* under, bool held)
{
  Mode = kCurveModeNodeHovered;
  const int side = HitTestGrips(GetPointRect(Hovered), x, y, -1);
  if ((side == 0 || side == 2) && !Hovered->fixedy) {
    Mode = kCurveModeGripY;
    return true;
  }
  if ((side == 1 || side == 3) && !Hovered->fixedx) {
    Mode = kCurveModeGripX;
    return true;
  }
  // When the hover follows the pointer it moves to another node but survives leaving one.
  // Otherwise only a press changes it, and a press on empty space drops it.
  if (HoverFollowsPointer) {
    if (under != nullptr) Hovered = under;
  } else if (held) {
    Hovered = under;
  }
  if (Hovered != nullptr && Hovered == under) LastHovered = under;
  if (Hovered == nullptr) {
    Mode = kCurveModeIdle;
  } else if (SmoothingAllowed && !SmoothingRingOff && !IsEndPoint(Hovered)) {
    const IRECT node = GetPointRect(Hovered);
    // The ring is what remains of the node rectangle around this core: a 30 pixel node has a core
    // of about 20, leaving 5 pixels on each side.
    const IRECT core = ScaleRectAboutCentre(node, 0.666);
    if (InsideInclusive(node, x, y) && !InsideInclusive(core, x, y)) {
      Mode = held ? kCurveModeSmoothRingDrag : kCurveModeSmoothRing;
    }
  }
  return false;
}

bool BezierChain::HitSelectionFrame(float x, float y)
{
  Mode = kCurveModeSelection;
  const IRECT frame = SelectionFrame();
  const float grow = 2.f * SizeUnit(GripGapFactor);
  ZoneRect = GetRectZone(SubRectBySize(frame, grow, grow, 0.5, 0.5), x, y, 0.25, &Zone);
  if (Zone != 0) Mode = kCurveModeZone;
  // Tested after the zone so that a grip overrides the zone's mode; Zone itself keeps its value.
  const int side = HitTestGrips(frame, x, y, kDefaultGripGap);
  if (side == 0 || side == 2) {
    Mode = kCurveModeSelectionGripY;
    return true;
  }
  if (side == 1 || side == 3) {
    Mode = kCurveModeSelectionGripX;
    return true;
  }
  return false;
}

// Hovering only marks the segment. A press on it starts a bend and gives up the hovered point and
// the selection; a press away from the curve drops the hovered point.
void BezierChain::HitNearSegment(float x, float y, bool held)
{
  if (SplinePoint* segment = FindSegmentNear(x, y, NodeRadius())) {
    SegmentPoint = segment;
    Mode = kCurveModeOnSegment;
    if (held) {
      Hovered = nullptr;
      ClearSelection();
      Mode = kCurveModeBendDrag;
    }
  } else if (held) {
    Mode = kCurveModeIdle;
    Hovered = nullptr;
  }
}

void BezierChain::HitTest(float x, float y, const IMouseMod& mod)
{
  const bool held = mod.L;
  // A press outside the selection clears it and tests once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SplinePoint* under = NodeAt(x, y);
    // Reset on each attempt, so the second one does not inherit the mode or zone of the first.
    SegmentPoint = nullptr;
    DragFactor = 1.f;
    Mode = kCurveModeIdle;
    Zone = 0;
    ZoneRect = IRECT();
    bool gripHit = false;

    if (Hovered != nullptr) {
      gripHit = HitHoveredNode(x, y, under, held);
    } else if (Selection.size() >= 2) {
      gripHit = HitSelectionFrame(x, y);
      if (held && !gripHit && Zone == 0) {
        // With the selection empty and Hovered null, the second attempt cannot come back to this
        // branch, and the same press can pick up a node or segment.
        ClearSelection();
        Hovered = nullptr;
        continue;
      }
    } else if (under != nullptr && (HoverFollowsPointer || SelectOnPress || held)) {
      Hovered = under;
      LastHovered = under;
      ClearSelection();
      Mode = kCurveModeNodeHovered;
    }

    if (under == nullptr && !gripHit && Zone == 0) HitNearSegment(x, y, held);

    ShowInsertPreview();
    if (InsertPreviewShown && Hovered != &TempPoint && Mode != kCurveModeFlatSegment &&
        Mode != kCurveModeSteepSegment) {
      RemoveTempPoint();
    }
    // Comes after the preview because the factor takes its rectangle from Hovered, which the
    // preview may change.
    if (gripHit) UpdateGripDragFactor(x, y);
    return;
  }
}

void BezierChain::ShowInsertPreview()
{
  if (!InsertPreview) return;
  if (Mode != kCurveModeOnSegment && !(Mode == kCurveModeBendDrag && InsertPreviewShown)) return;
  const int s = IndexOf(SegmentPoint);
  if (s < 0 || Selection.size() > 1) return;
  SplinePoint* start = Points[static_cast<size_t>(s)].get();
  SplinePoint* next = nullptr;
  for (size_t i = static_cast<size_t>(s) + 1; i < Points.size() && next == nullptr; ++i) {
    // Temporary points are skipped, so the preview lies between two real points.
    if (!Points[i]->temp) next = Points[i].get();
  }
  if (next == nullptr) return;
  const float limit = 0.2f * SizeUnit();
  // Judged in pixels: with a size unit of 20 the limit is 4, so ends at y = 100 and y = 103 count
  // as flat.
  const bool flat = std::abs(YPercToPixel(start->yperc) - YPercToPixel(next->yperc)) <= limit;
  const bool steep = std::abs(XPercToPixel(start->xperc) - XPercToPixel(next->xperc)) <= limit;
  if (!flat && !steep) return;
  TempPoint.xperc = (start->xperc + next->xperc) / 2.0;
  TempPoint.yperc = (start->yperc + next->yperc) / 2.0;
  InsertNeighbours = {start, next};
  InsertPreviewShown = true;
  Hovered = &TempPoint;
  SegmentPoint = nullptr;
  // Steep wins when the ends are close on both axes.
  Mode = steep ? kCurveModeSteepSegment : kCurveModeFlatSegment;
}

// Mode is left alone, so a caller that needs another mode sets it itself.
void BezierChain::RemoveTempPoint()
{
  InsertNeighbours.clear();
  InsertPreviewShown = false;
  if (Hovered == &TempPoint) Hovered = nullptr;
}

// With keep set, the selection is rebuilt from the band on each call and Mode stays as it is.
// Without it, an existing selection is not collected again, only settled and its snapshot updated.
void BezierChain::SelectInRect(bool keep)
{
  // After the selection is known (not while the band is dragged): none
  // leaves nothing, one point becomes the hovered point, more a selection.
  const auto settle = [this] {
    if (Selection.empty()) {
      Snapshot.clear();
      Mode = kCurveModeIdle;
    } else if (Selection.size() == 1) {
      // The point is read before ClearSelection empties the list it comes from.
      Hovered = LastHovered = Selection.front();
      ClearSelection();
      Mode = kCurveModeNodeHovered;
    } else {
      Mode = kCurveModeSelection;
    }
  };
  if (!Selection.empty() && !keep) {
    settle();
    UpdateSelectionSnapshot(false);
    return;
  }
  ClearSelection();
  if (Mode == kCurveModeRubberBand) {
    for (size_t i = 0; i < Points.size(); ++i) {
      if (HideEndPoints && (i == 0 || i + 1 == Points.size())) continue;
      SplinePoint* p = Points[i].get();
      if (!RectsOverlap(GetPointRect(p), RubberBand)) continue;
      Selection.push_back(p);
      Snapshot.push_back(*p);
    }
  }
  if (!keep) settle();
}

// Takes in the end points too, even when HideEndPoints is set.
void BezierChain::SelectAll()
{
  ClearSelection();
  Hovered = nullptr;
  for (const auto& p : Points) {
    Snapshot.push_back(*p);
    Selection.push_back(p.get());
  }
  Mode = kCurveModeSelection;
  UpdateSelectionRect(false);
}

} // namespace VELMOR
