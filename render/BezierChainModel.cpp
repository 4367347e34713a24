// The curve model's point operations. Thread: ui.
#include "render/BezierChainModel.h"

#include "render/CurveText.h"
#include "render/SegmentRefit.h"

#include <algorithm>
#include <utility>

namespace VELMOR {
namespace {

// Smallest x gap that OrderPoints leaves between neighbours, so that points placed at the same x
// still form a segment with a width.
constexpr double kMinSpacing = 1e-8;

double Unit(double v) { return std::clamp(v, 0.0, 1.0); }

// Inclusive at both ends, and a and b may come in either order.
bool Between(float v, float a, float b) { return std::min(a, b) <= v && v <= std::max(a, b); }

} // namespace

// The hooks start as pass-throughs because the operations call them without testing them, and
// calling an empty std::function throws. KeyBoardSnap has no default on purpose: its emptiness is
// what SnapY and AddPoint test to learn that no keyboard is bound.
BezierChainModel::BezierChainModel()
  : OnChange([] {})
  , OnPointAdded([](SplinePoint* p) { return p; })
  , OnPointMoved([](SplinePoint* p) { return p; })
  , OnPointDeleted([](SplinePoint* p) { return p; })
  , OnPointsLoaded([](PointList* list) { return list; })
  , SnapValue([](double v) { return v; })
{
}

// A bound keyboard takes precedence over SnapValue.
double BezierChainModel::SnapY(double y) const { return KeyBoardSnap ? KeyBoardSnap(y) : SnapValue(y); }

BezierChainModel::SplinePoint* BezierChainModel::AddPoint(double x, double y, double bxp, double byp, bool fixedx,
                                                          bool fixedy, bool deleteable, std::vector<std::string> tags,
                                                          std::vector<double> dblattri, bool order)
{
  // Snapping comes before the clamp, so a key centre outside 0 to 1 still ends up inside the
  // range.
  if (KeySnap && KeyBoardSnap) y = KeyBoardSnap(y);
  auto point = std::make_shared<SplinePoint>(Unit(x), Unit(y), Unit(bxp), Unit(byp), fixedx, fixedy, deleteable);
  point->tags = std::move(tags);
  point->dblattri = std::move(dblattri);
  Points.push_back(point);
  // The hook runs when the point is already in Points but not yet sorted. Its return value, not
  // necessarily the new point, is what becomes hovered and goes back to the caller.
  SplinePoint* result = OnPointAdded(point.get());
  Hovered = result;
  LastHovered = result;
  if (order) OrderPoints(true);
  return result;
}

void BezierChainModel::OrderPoints(bool markChanged)
{
  // The stable sort keeps points of equal x in their previous order, so a vertical step does not
  // flip its direction.
  std::stable_sort(Points.begin(), Points.end(), [](const auto& a, const auto& b) { return a->xperc < b->xperc; });
  for (size_t i = 0; i + 1 < Points.size(); ++i) {
    SplinePoint& next = *Points[i + 1];
    const double x = Points[i]->xperc;
    // Works left to right on values already pushed apart, so runs of equal x spread out: 0.5, 0.5,
    // 0.5 becomes 0.5, 0.50000001, 0.50000002. At x 1 the clamp wins and the points stay together.
    if (x + kMinSpacing >= next.xperc) next.xperc = Unit(x + kMinSpacing);
  }
  // Corners depend on the positions of both neighbours, so they are computed only after the order
  // and spacing are final.
  UpdatePointLinks(nullptr, &Points);
  if (markChanged) Changed = true;
}

int BezierChainModel::IndexOf(const SplinePoint* p, int offset) const
{
  // Compared by identity only: p is never read, so a pointer to a point that
  // has left the list is simply not found.
  if (p == nullptr) return -1;
  for (size_t i = 0; i < Points.size(); ++i) {
    if (Points[i].get() == p) return static_cast<int>(i) + offset;
  }
  return -1;
}

// Has to run before the point is erased, since erasing may free it and leave these pointers
// dangling. Snapshot needs no care here because it holds copies.
void BezierChainModel::ForgetPoint(const SplinePoint* p)
{
  if (Hovered == p) Hovered = nullptr;
  if (LastHovered == p) LastHovered = nullptr;
  if (HandlePoint == p) HandlePoint = nullptr;
  if (SegmentPoint == p) SegmentPoint = nullptr;
  std::erase(Selection, p);
  std::erase(InsertNeighbours, p);
}

void BezierChainModel::ForgetAllPoints()
{
  Hovered = LastHovered = HandlePoint = SegmentPoint = nullptr;
  Selection.clear();
  Snapshot.clear();
  InsertNeighbours.clear();
  InsertPreviewShown = false;
}

void BezierChainModel::RemovePointAt(size_t index)
{
  SplinePoint* p = Points[index].get();
  // The owner hears of the deletion while the point is still alive and in Points; only then are
  // the pointers dropped and the entry erased.
  OnPointDeleted(p);
  ForgetPoint(p);
  Points.erase(Points.begin() + static_cast<std::ptrdiff_t>(index));
}

void BezierChainModel::DeletePoint(SplinePoint* p, bool force)
{
  // Membership first: p may be a stale pointer and is not read before.
  const int found = IndexOf(p);
  if (found < 0) return;
  if (p->temp || (!p->deleteable && !force)) return;
  const size_t index = static_cast<size_t>(found);

  const bool inner = index > 0 && index + 1 < Points.size();
  // The handle is refitted only when a single point is deleted with nothing selected. In a group
  // deletion the point being removed is itself still in Selection, so the test fails and the left
  // neighbour keeps its handle.
  if (inner && Selection.empty()) {
    SplinePoint& a = *Points[index - 1];
    SplinePoint& b = *Points[index + 1];
    const bool insideX = Between(XPercToPixel(p->xperc), XPercToPixel(a.xperc), XPercToPixel(b.xperc));
    const bool insideY = Between(YPercToPixel(p->yperc), YPercToPixel(a.yperc), YPercToPixel(b.yperc));
    // A segment's control point lies within the box of its two ends, so one segment cannot replace
    // a peak or dip. With neighbours at y 0.2 and 0.6, a point at 0.4 is merged into a refitted
    // segment, while one at 0.9 is simply removed below.
    if (insideX && insideY) {
      // Computed before the removal, which may free p. The references a and b stay valid through
      // the erase because they refer to the points themselves, not to the slots of the vector.
      const SegmentHandle handle = MergedSegmentHandle(a, *p, b);
      RemovePointAt(index);
      Points.shrink_to_fit();
      a.bxp = handle.bxp;
      a.byp = handle.byp;
      Changed = true;
      return;
    }
  }
  RemovePointAt(index);
  Changed = true;
}

void BezierChainModel::DeleteSelectedPoints()
{
  if (Selection.size() >= 2) {
    // Iterates over a copy because DeletePoint erases each removed point from Selection.
    const std::vector<SplinePoint*> selected = Selection;
    for (SplinePoint* p : selected) DeletePoint(p, false);
  } else if (Hovered != nullptr) {
    DeletePoint(Hovered, false);
  } else {
    return;
  }
  Selection.clear();
  Snapshot.clear();
  // Also drops a hover on a point that DeletePoint refused to remove.
  Hovered = nullptr;
  Mode = kCurveModeIdle;
}

BezierChainModel::SplinePoint* BezierChainModel::SplitSegment(SplinePoint* a, SplinePoint* b, float px)
{
  // The handle of a segment is stored in its left point, so a must be the left one.
  if (b->xperc < a->xperc) std::swap(a, b);
  const double x = PixelToXPerc(px);
  // Height comes from the curve rather than the pointer, so the new point sits on the drawn line,
  // corner rounding included.
  const double y = GetValueAt(x, &Points, true);
  const SplitHandles handles = SplitSegmentHandles(*a, *b, {x, y});
  a->bxp = handles.left.bxp;
  a->byp = handles.left.byp;
  // The left part's handle has gone to a; the new point carries the handle of the part running
  // from it to b.
  SplinePoint* added = AddPoint(x, y, handles.right.bxp, handles.right.byp, false, false, true, {}, {}, true);
  if (added != nullptr) added->smooth = 0.3;
  return added;
}

BezierChainModel::SplinePoint* BezierChainModel::InsertPoint(float px, float py)
{
  if (!InsertEnabled) return nullptr;
  const bool onFlatOrSteep = Mode == kCurveModeFlatSegment || Mode == kCurveModeSteepSegment;
  // The neighbours may be stale, so both are looked up in Points before SplitSegment reads them.
  if (onFlatOrSteep && InsertNeighbours.size() == 2 && IndexOf(InsertNeighbours[0]) >= 0 &&
      IndexOf(InsertNeighbours[1]) >= 0) {
    return SplitSegment(InsertNeighbours[0], InsertNeighbours[1], px);
  }
  if (Mode == kCurveModeOnSegment) {
    const int i = IndexOf(SegmentPoint);
    // The last point starts no segment, so a click there falls through to the free insert.
    if (i >= 0 && static_cast<size_t>(i) + 1 < Points.size()) {
      return SplitSegment(SegmentPoint, Points[static_cast<size_t>(i) + 1].get(), px);
    }
  }
  // Free insert: the new point takes the handle of the segment it falls in.
  const double x = PixelToXPerc(px);
  const double y = PixelToYPerc(py);
  SegmentHandle handle;
  // Left of the first point there is no segment and the default handle is kept.
  const int segment = FindSegment(x, false, &Points);
  if (segment >= 0) {
    handle.bxp = Points[static_cast<size_t>(segment)]->bxp;
    handle.byp = Points[static_cast<size_t>(segment)]->byp;
  }
  return AddPoint(x, y, handle.bxp, handle.byp, false, false, true, {}, {}, true);
}

void BezierChainModel::ResetPoints(bool startFixedY, bool endFixedY, bool hideEndPoints)
{
  HideEndPoints = hideEndPoints;
  // Both ends are added unordered and sorted once afterwards. They are fixed in x and not
  // deleteable, so the curve keeps spanning 0 to 1.
  AddPoint(0.0, 0.5, 0.5, 0.5, true, startFixedY, false, {}, {}, false);
  AddPoint(1.0, 0.5, 0.5, 0.5, true, endFixedY, false, {}, {}, false);
  OrderPoints(true);
}

BezierChainModel::PointList BezierChainModel::GetPointsCopy() const
{
  PointList copy;
  copy.reserve(Points.size());
  for (const auto& p : Points) {
    if (!p->temp) copy.push_back(std::make_shared<SplinePoint>(*p));
  }
  return copy;
}

bool BezierChainModel::PointsAreEqual(const PointList* other) const
{
  // The null and size tests come first because the loop indexes both lists together. Values are
  // compared exactly, without tolerance.
  if (other == nullptr || other->size() != Points.size()) return false;
  for (size_t i = 0; i < Points.size(); ++i) {
    const SplinePoint& a = *Points[i];
    const SplinePoint& b = *(*other)[i];
    if (a.xperc != b.xperc || a.yperc != b.yperc || a.bxp != b.bxp || a.byp != b.byp) return false;
    if (a.fixedx != b.fixedx || a.fixedy != b.fixedy || a.deleteable != b.deleteable) return false;
    if (a.tags != b.tags || a.dblattri != b.dblattri || a.ownerptr != b.ownerptr) return false;
  }
  return true;
}

double BezierChainModel::GetValueAtPixel(float px) const
{
  return GetValueAt(PixelToXPerc(px), &Points, SmoothingAllowed);
}

// Fixed or locked axes keep their value, but the move hook and Changed fire even if both are held.
// The points are not re-sorted here.
void BezierChainModel::SetPointFromPixel(SplinePoint* p, float px, float py, bool lockX, bool lockY)
{
  if (p == nullptr) return;
  if (!p->fixedx && !lockX) p->xperc = Unit(PixelToXPerc(px));
  if (!p->fixedy && !lockY) p->yperc = Unit(PixelToYPerc(py));
  OnPointMoved(p);
  Changed = true;
}

void BezierChainModel::CropToUnitRange(bool force)
{
  if (!AutoCrop && !force) return;
  // Sorting first lets the loop treat points below 0 as a prefix and points above 1 as a suffix;
  // it also refreshes the corners that GetValueAt reads.
  OrderPoints(false);
  for (const auto& p : Points) {
    p->fixedx = false;
    p->fixedy = false;
    p->deleteable = true;
  }
  std::optional<double> startValue, endValue;
  for (size_t i = 0; i < Points.size();) {
    SplinePoint& p = *Points[i];
    p.bxp = Unit(p.bxp);
    p.byp = Unit(p.byp);
    if (p.xperc < 0.0) {
      // The curve's value at 0 is taken at the last point left of 0, while that point still shapes
      // the crossing segment. The index does not advance after the erase, because the next point
      // has moved into this slot.
      if (i + 1 < Points.size() && Points[i + 1]->xperc >= 0.0) startValue = GetValueAt(0.0, &Points, true);
      ForgetPoint(&p);
      Points.erase(Points.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (p.xperc > 1.0) {
      // Same for the right edge: points at x 0 and 2 give the curve's value at 1 before the point
      // at 2 goes. Everything after it is further right, so the whole rest is dropped at once.
      if (i > 0 && Points[i - 1]->xperc <= 1.0) endValue = GetValueAt(1.0, &Points, true);
      for (size_t j = i; j < Points.size(); ++j) ForgetPoint(Points[j].get());
      Points.erase(Points.begin() + static_cast<std::ptrdiff_t>(i), Points.end());
      break;
    }
    ++i;
  }
  OrderPoints(false);
  if (Points.empty() || Points.front()->xperc > 0.0) {
    // Without a segment crossing 0, the first remaining point's height is extended to the edge, or
    // 0.5 is used when no point is left.
    const double y = startValue.value_or(Points.empty() ? 0.5 : Points.front()->yperc);
    Points.insert(Points.begin(), std::make_shared<SplinePoint>(0.0, y, 0.5, 0.5, true, false, false));
  }
  // Points cannot be empty here, since the step above inserts a start point in that case.
  if (Points.back()->xperc < 1.0) {
    const double y = endValue.value_or(Points.back()->yperc);
    Points.push_back(std::make_shared<SplinePoint>(1.0, y, 0.5, 0.5, true, false, false));
  }
  // All points were unpinned at the start; now only the two ends are pinned again, in x but not in
  // y.
  for (SplinePoint* end : {Points.front().get(), Points.back().get()}) {
    end->fixedx = true;
    end->fixedy = false;
    end->deleteable = false;
  }
  Hovered = nullptr;
  UpdatePointLinks(nullptr, &Points);
}

void BezierChainModel::ScaleTime(double factor)
{
  // CropToUnitRange(false) returns at once without AutoCrop, so it is switched on, and it stays
  // on. Factor 0.5 turns ends at 0 and 1 into 0 and 0.5, and the crop adds a point at 1 with the
  // height of the one at 0.5.
  AutoCrop = true;
  for (const auto& p : Points) p->xperc *= factor;
  CropToUnitRange(false);
}

void BezierChainModel::CopyStateFrom(const BezierChainModel& source)
{
  // Copying onto itself would clear the very points about to be read.
  if (&source == this) return;
  ForgetAllPoints();
  Mode = kCurveModeIdle;
  Points.clear();

  KeySnap = source.KeySnap;
  InsertEnabled = source.InsertEnabled;
  MaxYPin = source.MaxYPin;
  SmoothingAllowed = source.SmoothingAllowed;
  LogScaleSwitchable = source.LogScaleSwitchable;
  LogScale = source.LogScale;
  HideEndPoints = source.HideEndPoints;
  AutoCrop = source.AutoCrop;

  Points.reserve(source.Points.size());
  for (const auto& p : source.Points) {
    auto copy = std::make_shared<SplinePoint>(*p);
    // The copies do not take over the source's owner pointer. Name, the hooks and Changed of this
    // chain are likewise left as they are.
    copy->ownerptr = nullptr;
    Points.push_back(std::move(copy));
  }
}

// Returns whether a height changed; setting Changed is left to the caller. A hovered point takes
// precedence over the selection, and takes the insert neighbours along while the preview is shown.
bool BezierChainModel::SnapToKeys(bool force)
{
  if (!KeySnap && !force) return false;
  bool changed = false;
  const auto snap = [&](SplinePoint* p) {
    const double snapped = SnapY(p->yperc);
    if (snapped != p->yperc) {
      p->yperc = snapped;
      changed = true;
    }
  };
  if (Hovered != nullptr) {
    snap(Hovered);
    if (InsertPreviewShown) {
      for (SplinePoint* p : InsertNeighbours) snap(p);
    }
  } else {
    for (SplinePoint* p : Selection) snap(p);
    UpdateSelectionRect(false);
  }
  return changed;
}

void BezierChainModel::AdjustSmoothing(float delta)
{
  SmoothingFeedback = false;
  // A copy, so adding the hovered point does not alter the selection. The order of preference is
  // selection, hovered point, then the whole chain.
  std::vector<SplinePoint*> targets = Selection;
  if (targets.empty() && Hovered != nullptr) targets.push_back(Hovered);
  if (targets.empty()) {
    for (const auto& p : Points) targets.push_back(p.get());
  }
  const double step = delta / 1000.f;
  for (SplinePoint* p : targets) {
    // A delta of 100 adds 0.1, so 0.2 becomes 0.3 while 0.45 stops at 0.5.
    p->smooth = std::clamp(p->smooth + step, 0.0, 0.5);
    // Updating this one point is enough, since a corner uses its own smoothing and only the
    // positions of its neighbours.
    UpdatePointLinks(p, &Points);
    Changed = true;
    SmoothingFeedback = true;
  }
}

void BezierChainModel::MoveSelectedPoints(double dx, double dy)
{
  // Each point is clamped on its own, so a selection pushed against an edge changes shape, unlike
  // in ShiftSelectionY.
  for (SplinePoint* p : Selection) {
    SetPointFromPixel(p, XPercToPixel(p->xperc + dx), YPercToPixel(p->yperc + dy), false, false);
  }
  UpdateSelectionRect(false);
  UpdateSelectionSnapshot(false);
  Changed = true;
}

// Moves the selection as a block so that its lowest point reaches target, limited by its highest.
// With heights 0.2 and 0.7 and target 0.6, the wanted shift of 0.4 is cut to 0.3, giving 0.5 and
// 1.0.
void BezierChainModel::ShiftSelectionY(double target)
{
  if (Selection.size() < 2) return;
  target = Unit(target);
  const auto [low, high] = std::minmax_element(Selection.begin(), Selection.end(),
                                               [](const SplinePoint* a, const SplinePoint* b) { return a->yperc < b->yperc; });
  const double lo = (*low)->yperc;
  const double hi = (*high)->yperc;
  // No selected point may leave 0 to 1.
  const double d = std::min(std::max(target - lo, -lo), 1.0 - hi);
  if (d == 0.0) return;
  // The snapshot is rebuilt from the moved points, so its box and any running scale drag start
  // afresh from the new heights.
  Snapshot.clear();
  for (SplinePoint* p : Selection) {
    if (!p->fixedy) p->yperc = Unit(p->yperc + d);
    OnPointMoved(p);
    Changed = true;
    Snapshot.push_back(*p);
  }
  UpdateSelectionRect(false);
  UpdateSnapshotBox();
  ScaleDrag = EndExtension{};
}

void BezierChainModel::UpdateSelectionSnapshot(bool clear)
{
  Snapshot.clear();
  if (!Selection.empty() && !clear) {
    for (const SplinePoint* p : Selection) Snapshot.push_back(*p);
  } else {
    // Reached with clear set or with nothing selected; clearing thus empties the selection as well
    // as the snapshot.
    Selection.clear();
  }
}

namespace {

// Pixel bounding box of the points' positions; `margin` grows each point into
// a square of twice that side.
template <class Points, class Position>
ikit::igfx::IRECT PixelBounds(const Points& points, Position position, float margin)
{
  ikit::igfx::IRECT box;
  bool first = true;
  for (const auto& p : points) {
    const auto [x, y] = position(p);
    // The first point sets the box outright, so its initial values never count. Points (10, 20)
    // and (30, 5) with margin 0.5 give L 9.5, T 4.5, R 30.5, B 20.5.
    box.L = first ? x - margin : std::min(box.L, x - margin);
    box.T = first ? y - margin : std::min(box.T, y - margin);
    box.R = first ? x + margin : std::max(box.R, x + margin);
    box.B = first ? y + margin : std::max(box.B, y + margin);
    first = false;
  }
  return box;
}

} // namespace

void BezierChainModel::UpdateSelectionRect(bool force)
{
  // Below two points the previous frame is left untouched, and during a rubber-band drag only
  // force updates it.
  if (Selection.size() < 2 || (Mode == kCurveModeRubberBand && !force)) return;
  SelectionRect = PixelBounds(
    Selection, [this](const SplinePoint* p) { return std::pair{XPercToPixel(p->xperc), YPercToPixel(p->yperc)}; },
    0.5f);
}

void BezierChainModel::UpdateSnapshotBox()
{
  if (Snapshot.empty() || Selection.size() < 2) return;
  ikit::igfx::IRECT box = PixelBounds(
    Snapshot, [this](const SplinePoint& p) { return std::pair{XPercToPixel(p.xperc), YPercToPixel(p.yperc)}; }, 0.f);
  constexpr float kMinSide = 0.001f;
  // Points sharing an x or y would give a side of zero, so it is widened around its centre: x 40
  // becomes 39.9995 to 40.0005.
  if (box.W() < kMinSide) {
    const float c = (box.L + box.R) * 0.5f;
    box.L = c - kMinSide * 0.5f;
    box.R = c + kMinSide * 0.5f;
  }
  if (box.H() < kMinSide) {
    const float c = (box.T + box.B) * 0.5f;
    box.T = c - kMinSide * 0.5f;
    box.B = c + kMinSide * 0.5f;
  }
  SnapshotBox = box;
}

// The text format lives in CurveText and these members only forward to it.
std::string BezierChainModel::ChainToString() const { return CurveText::ChainToString(*this); }

std::string BezierChainModel::PointToString(const SplinePoint& p) const { return CurveText::PointToString(p); }

std::optional<BezierChainModel::SplinePoint> BezierChainModel::StringToPoint(const std::string& content) const
{
  return CurveText::StringToPoint(content);
}

bool BezierChainModel::StringToChain(std::string text, bool notify, bool crop)
{
  return CurveText::StringToChain(*this, text, notify, crop);
}

} // namespace VELMOR
