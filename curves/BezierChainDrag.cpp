// The curve editor's drag steps: moving a node or a segment's two ends,
// bending a segment, the rubber band, scaling and moving the selection by
// its frame, smoothing by the ring, and the end extension that keeps a curve
// with locked ends spanning x 0 to 1.
// Thread: ui.
#include "curves/BezierChain.h"

#include <algorithm>
#include <cmath>

#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "widgets/ContextMenu.h"

namespace VELMOR {

using ikit::igfx::IRECT;

namespace {

// The smallest side of a frame scaled by its zones, in pixels.
constexpr float kMinBoxSide = 0.001f;

} // namespace

// The open menu gets each step first. Node, segment, bend and ring drags add dX and dY to the
// current state, while the rubber band, zones and frame grips recompute from the press point and,
// for the last two, from the snapshot taken on press. The first kind depends on seeing each step
// once; the second lands on the same result however the steps were split. Early returns skip the
// redraw.
void BezierChain::HandleMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  if (mMenuGesture.Drag(Hub, x, y, dX, dY, mod)) return;
  if (mod.R) return;
  if (Mode == kCurveModeIdle) Mode = kCurveModeRubberBand;
  switch (Mode) {
    case kCurveModeNodeHovered:
      Mode = kCurveModeNodeDrag;  // the first step only starts the drag
      return;
    case kCurveModeNodeDrag:
    case kCurveModeGripX:
    case kCurveModeGripY:
      MoveHovered(dX, dY);
      break;
    case kCurveModeFlatSegment:
    case kCurveModeSteepSegment:
      MoveSegmentEnds(dX, dY);
      break;
    case kCurveModeBendDrag:
      BendSegment(dX, dY);
      break;
    case kCurveModeRubberBand: {
      const float px = mMenuGesture.PressX, py = mMenuGesture.PressY;
      // Sorting the corners keeps L <= R and T <= B whichever way the band is pulled: a press at
      // (100, 80) dragged to (40, 120) gives L 40, T 80, R 100, B 120.
      RubberBand = IRECT(std::min(px, x), std::min(py, y), std::max(px, x), std::max(py, y));
      SelectInRect(true);
      break;
    }
    case kCurveModeZone:
      DragZone(x, y, dY);
      // Zone 10 can change smoothing and return before TransformSelection, so the frame and the
      // end extension are brought up to date here for that path as well.
      UpdateSelectionRect(false);
      if (LockEndPointsX) ExtendEnds();
      break;
    case kCurveModeSelectionGripX:
    case kCurveModeSelectionGripY: {
      IRECT box = SnapshotBox;
      if (Mode == kCurveModeSelectionGripX) {
        // The offset is the whole distance from the press, applied to the snapshot's box: press
        // 200, pointer 260 and factor 0.5 shift the frame by 30 pixels.
        const float offset = (x - mMenuGesture.PressX) * DragFactor;
        box.L += offset;
        box.R += offset;
      } else {
        const float offset = (y - mMenuGesture.PressY) * DragFactor;
        box.T += offset;
        box.B += offset;
      }
      TransformSelection(box);
      break;
    }
    case kCurveModeSmoothRingDrag:
      if (Hovered != nullptr) {
        // Dragging down raises the smoothing, 0.001 per pixel: 0.1 becomes 0.15 after 50 pixels,
        // while 0.48 stops at 0.5.
        Hovered->smooth = std::clamp(Hovered->smooth + dY / 1000.0, 0.0, 0.5);
        UpdatePointLinks(Hovered, &Points);
        Changed = true;
      }
      break;
    default:
      return;
  }
  Redraw();
}

void BezierChain::MoveHovered(float dX, float dY)
{
  SplinePoint* hovered = Hovered;
  if (hovered == nullptr) return;
  // The locks are crossed on purpose: the vertical grip holds x still and the horizontal grip
  // holds y. A plain node drag locks neither.
  const bool lockX = Mode == kCurveModeGripY, lockY = Mode == kCurveModeGripX;
  const auto move = [&](SplinePoint* p) {
    SetPointFromPixel(p, XPercToPixel(p->xperc) + dX * DragFactor, YPercToPixel(p->yperc) + dY * DragFactor, lockX,
                      lockY);
  };
  move(hovered);
  for (SplinePoint* p : InsertNeighbours) {
    // The hovered node may be among the neighbours too; moving it again would double its step.
    if (p != hovered) move(p);
  }
  OrderPoints(true);
}

void BezierChain::MoveSegmentEnds(float dX, float dY)
{
  const auto move = [&](SplinePoint* p) {
    SetPointFromPixel(p, XPercToPixel(p->xperc) + dX * DragFactor, YPercToPixel(p->yperc) + dY * DragFactor, false,
                      false);
  };
  for (SplinePoint* p : InsertNeighbours) move(p);
  // The preview is drawn from TempPoint and not from the list, so it has to take the same step to
  // stay with its segment.
  if (InsertPreviewShown) move(&TempPoint);
  OrderPoints(true);
}

// The bend is stored as fractions of the segment's box. They are turned into pixels, moved, held
// inside the box and turned back: with L 100, width 200 and bxp 0.5, a step of 20 goes from 200 to
// 220 and stores 0.6.
void BezierChain::BendSegment(float dX, float dY)
{
  SplinePoint* p = SegmentPoint;
  const int i = IndexOf(p);
  if (i < 0) return;
  const IRECT box = GetSegmentBox(p);
  const double hx = std::clamp(box.L + box.W() * p->bxp + dX, static_cast<double>(box.L), static_cast<double>(box.R));
  const double hy = std::clamp(box.T + box.H() * p->byp + dY, static_cast<double>(box.T), static_cast<double>(box.B));
  // A box without width or height keeps its old fraction on that axis, which avoids a division by
  // zero.
  if (box.W() > 0.f) p->bxp = (hx - box.L) / box.W();
  if (box.H() > 0.f) p->byp = (hy - box.T) / box.H();
  UpdatePointLinks(p, &Points);
  if (i > 0) UpdatePointLinks(Points[static_cast<size_t>(i) - 1].get(), &Points);
  if (static_cast<size_t>(i) + 1 < Points.size()) UpdatePointLinks(Points[static_cast<size_t>(i) + 1].get(), &Points);
  Changed = true;
}

void BezierChain::DragZone(float x, float y, float)
{
  const float dx = x - mMenuGesture.PressX, dy = y - mMenuGesture.PressY;
  // The centre's ring smooths only where smoothing is available; otherwise zone 10 falls through
  // to the switch and moves the box like zone 5.
  if (Zone == 10 && SmoothingAllowed && !SmoothingRingOff) {
    const size_t n = std::min(Selection.size(), Snapshot.size());
    for (size_t i = 0; i < n; ++i) {
      // Based on the snapshot, so going back to the press height restores each point's own start
      // value: 0.2 becomes 0.3 at 100 pixels down and 0.2 again at 0.
      Selection[i]->smooth = std::clamp(Snapshot[i].smooth + dy / 1000.0, 0.0, 0.5);
      UpdatePointLinks(Selection[i], &Points);
    }
    Changed = true;
    return;
  }
  const IRECT s = SnapshotBox;
  IRECT box = s;
  // Each moving edge stops just short of the opposite one, so the box can't flip or reach zero
  // size. With edges at 100 and 300, a drag of 250 leaves L at about 299.999.
  const auto moveLeft = [&] { box.L = std::min(s.R - kMinBoxSide, s.L + dx); };
  const auto moveTop = [&] { box.T = std::min(s.B - kMinBoxSide, s.T + dy); };
  const auto moveRight = [&] { box.R = std::max(s.L + kMinBoxSide, s.R + dx); };
  const auto moveBottom = [&] { box.B = std::max(s.T + kMinBoxSide, s.B + dy); };
  switch (Zone) {
    case 1: moveLeft(); moveTop(); break;
    case 2: moveTop(); break;
    case 3: moveTop(); moveRight(); break;
    case 4: moveLeft(); break;
    case 6: moveRight(); break;
    case 7: moveLeft(); moveBottom(); break;
    case 8: moveBottom(); break;
    case 9: moveRight(); moveBottom(); break;
    case 5:
    case 10: box = IRECT(s.L + dx, s.T + dy, s.R + dx, s.B + dy); break;
    default: return;
  }
  TransformSelection(box);
}

// Each point is placed from its snapshot position, not its current one, so rounding and clipping
// don't add up over a drag. Selection and Snapshot are paired by index and must keep the same
// order until the drag ends.
void BezierChain::TransformSelection(IRECT box)
{
  const IRECT plane = ViewRect();
  // The edges are clipped one by one, so a box pushed over the border gets narrower: 700 to 900 in
  // a plane ending at 800 becomes 700 to 800.
  box = IRECT(std::max(box.L, plane.L), std::max(box.T, plane.T), std::min(box.R, plane.R), std::min(box.B, plane.B));
  const size_t n = std::min(Selection.size(), Snapshot.size());
  for (size_t i = 0; i < n; ++i) {
    SplinePoint* p = Selection[i];
    const SplinePoint& was = Snapshot[i];
    const float sx = XPercToPixel(was.xperc), sy = YPercToPixel(was.yperc);
    const IRECT to = MapRectBetween(SnapshotBox, box, IRECT(sx, sy, sx, sy));
    // With locked end points the ends move with the selection; the
    // extension puts new ends at x 0 and 1.
    const bool fixedX = p->fixedx;
    // The flag is lifted only while the point is set and put back right after.
    if (LockEndPointsX) p->fixedx = false;
    SetPointFromPixel(p, to.L, to.T, !LockEndPointsX && was.fixedx, was.fixedy);
    p->fixedx = fixedX;
  }
  UpdateSelectionRect(false);
  OrderPoints(true);
  if (LockEndPointsX) ExtendEnds();
  Changed = true;
}

void BezierChain::ExtendEnds()
{
  // Runs on every step of a frame drag, so it must be repeatable: an added end is inserted once,
  // then only follows its neighbour's height, and is removed when the real end is back at the
  // border.
  if (Points.size() < 2) return;
  constexpr double kLeftStart = 1e-7, kLeftEnd = 0.9999999;
  const auto inList = [this](const SplinePoint* p) { return p != nullptr && IndexOf(p) >= 0; };
  const auto remember = [this](SplinePoint* p) {
    if (std::find(mMovedEnds.begin(), mMovedEnds.end(), p) == mMovedEnds.end()) mMovedEnds.push_back(p);
  };
  const auto remove = [this](SplinePoint*& added) {
    const int i = IndexOf(added);
    if (i >= 0) {
      // The point must be forgotten while it still exists, since erasing it drops the list's
      // ownership and could leave other pointers to it dangling.
      ForgetPoint(added);
      Points.erase(Points.begin() + i);
    }
    added = nullptr;
  };
  // An added point may have left the list since the last call; its pointer is dropped before
  // anything is written through it.
  if (!inList(mAddedStart)) mAddedStart = nullptr;
  if (!inList(mAddedEnd)) mAddedEnd = nullptr;

  // The start: a point at x 0 while the curve's former first point is away
  // from it, at the height of the point after it (the curve starts flat).
  SplinePoint* first = Points.front().get() == mAddedStart && Points.size() > 1 ? Points[1].get() : Points.front().get();
  // A first point at x 0.2 and height 0.6 gets a new start at (0, 0.6). The tiny threshold keeps
  // rounding near 0 from counting as a move.
  if (first->xperc > kLeftStart) {
    if (mAddedStart == nullptr) {
      ScaleDrag.startRunning = true;
      remember(first);
      auto p = std::make_shared<SplinePoint>(0.0, first->yperc, 0.5, 0.5, true, false, false);
      Points.insert(Points.begin(), p);
      mAddedStart = p.get();
    }
    mAddedStart->yperc = first->yperc;
  } else if (mAddedStart != nullptr) {
    remove(mAddedStart);
  }

  // Looked up only now, because the start step may have inserted or erased a point. The rest
  // mirrors the start at x 1.
  SplinePoint* last = Points.back().get() == mAddedEnd && Points.size() > 1 ? Points[Points.size() - 2].get()
                                                                             : Points.back().get();
  if (last->xperc < kLeftEnd) {
    if (mAddedEnd == nullptr) {
      ScaleDrag.endRunning = true;
      remember(last);
      auto p = std::make_shared<SplinePoint>(1.0, last->yperc, 0.5, 0.5, true, false, false);
      Points.push_back(p);
      mAddedEnd = p.get();
    }
    mAddedEnd->yperc = last->yperc;
  } else if (mAddedEnd != nullptr) {
    remove(mAddedEnd);
  }
  OrderPoints(true);
}

} // namespace VELMOR
