// VELMOR::VarTable: selection, keeping the selection in view, and the
// layout of the rows along the table's axis.
// Thread: ui. Owns nothing beyond the table.
#include "planes/VarTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VELMOR {

using ikit::igfx::IRECT;

// --- selection ---------------------------------------------------------------

void VarTable::Select(const RowPtr& row, bool notify) {
  // The old row is locked before Selected changes, so the comparison below sees the real
  // predecessor. Selecting null or the same row again sends no callback, yet PreviousSelection is
  // still overwritten.
  const RowPtr before = Selected.lock();
  PreviousSelection = Selected;
  Selected = row;
  if (row && row != before && notify) SelectCallback(row);
}

void VarTable::SelectRelative(int step, bool notify) {
  UpdateVarRects();
  const int count = static_cast<int>(LaidOut.size());
  if (count == 0) return;
  // In C++ the remainder keeps the sign of the dividend, hence the second step: with 5 rows, -1
  // gives (-1 + 5) % 5 = 4, the last row. The sum is formed in long long so that a large step
  // cannot overflow int.
  auto wrap = [count](long long i) { return static_cast<int>(((i % count) + count) % count); };
  auto isPlus = [this](int i) {
    const RowPtr row = LaidOut[static_cast<size_t>(i)].Row.lock();
    // An entry whose row is gone counts as a plus row, so it is passed over and never selected.
    return !row || row->PlusRow;
  };
  int index = wrap(static_cast<long long>(LaidOutIndex(Selected.lock())) + step);
  if (step != 0) {
    // Plus rows are passed over in the direction of the step, for at most
    // one pass: a table of only plus rows keeps its selection.
    const int direction = step > 0 ? 1 : -1;
    int visited = 0;
    // With rows A, plus, B and A selected, a step of 1 lands on the plus row and moves on to B; a
    // step of -1 wraps straight to B.
    while (isPlus(index) && visited < count) {
      index = wrap(static_cast<long long>(index) + direction);
      ++visited;
    }
    if (isPlus(index)) return;
  }
  Select(LaidOut[static_cast<size_t>(index)].Row.lock(), notify);
}

// Clearing Pressed also cuts off a drag in progress: OnTableMouseDrag finds no row to pass it to.
// SelectCallback is not called.
void VarTable::ClearSelection() {
  PreviousSelection.reset();
  Selected.reset();
  Hovered.reset();
  Pressed.reset();
  Redraw();
}

void VarTable::ReselectAfterRemove(const RowPtr& row) {
  UpdateVarRects();
  PreviousSelection.reset();
  if (row && HasRow(row)) {
    ScrollToSelected();
    return;
  }
  for (size_t i = 0; i + 1 < LaidOut.size(); ++i) {
    const RowPtr candidate = LaidOut[i].Row.lock();
    if (candidate && !candidate->PlusRow) {
      // Set directly and not through Select, so SelectCallback stays silent and PreviousSelection
      // stays empty.
      Selected = candidate;
      ScrollToSelected();
      return;
    }
  }
  Selected.reset();
}

void VarTable::ScrollToSelected() {
  const RowPtr row = Selected.lock();
  const Rows* top = GetVars();
  if (!row || top == nullptr || top->empty() || !HasRow(row)) return;
  // Row rects are only as fresh as the last layout, so they are renewed before being compared with
  // the window.
  UpdateVarRects();
  IRECT window = Plane.Layout->Rect;
  const IRECT bridgeRect = Bridge.Plane.Layout->Rect;
  if (Bridge.Horizontal) {
    window.L += Bridge.MarginStart * bridgeRect.W();
    window.R -= Bridge.MarginEnd * bridgeRect.W();
  } else {
    window.T += Bridge.MarginStart * bridgeRect.H();
    window.B -= Bridge.MarginEnd * bridgeRect.H();
  }
  const IRECT r = row->Rect;
  if (r.L >= window.L && r.R <= window.R && r.T >= window.T && r.B <= window.B) return;
  // A glide still running would carry the row away from the place it is scrolled to.
  Bridge.InertiaActive = false;
  float shift = 0.f;
  if (Bridge.Horizontal) {
    if (r.R > window.R) shift = window.R - r.R;
    else if (r.L < window.L) shift = window.L - r.L;
  } else {
    const IRECT plane = Plane.Layout->Rect;
    // Vertically the row's centre is brought inside the window by a margin plus half a row. With a
    // margin share of 30, a row height of 40 and window.T = 0, a centre at -60 gives a shift of
    // 110: the centre lands at 50 and the top edge at 30.
    const float margin = ScrollMargin * std::min(plane.W(), plane.H()) + r.H() / 2.f;
    const float centre = r.MH();
    if (centre < window.T) shift = window.T + margin - centre;
    else if (centre > window.B) shift = window.B - margin - centre;
  }
  Bridge.Scroll(shift, shift, true);
  Redraw();
}

// Without a chain it walks all SubChains of the row, not just the active one, and recurses to the
// leaves. ApplyDrop needs this because the moved copy shares its chains with the dragged row,
// whose children would otherwise still name the removed row as Parent.
void VarTable::RelinkParents(const RowPtr& row, const std::shared_ptr<SubChain>& chain) {
  if (!row) return;
  if (!chain) {
    for (const auto& sub : row->SubChains) {
      if (sub) RelinkParents(row, sub);
    }
    return;
  }
  for (const RowPtr& child : chain->Rows) {
    if (!child) continue;
    child->Parent = row;
    RelinkParents(child, nullptr);
  }
}

// --- layout ------------------------------------------------------------------

IRECT VarTable::GetContentRect() const {
  const IRECT plane = Plane.Layout->Rect;
  double radius = Plane.Style.CornerRadius;
  if (Plane.Style.RadiusRelative) radius *= std::min(plane.W(), plane.H());
  // The inset keeps rows clear of the rounded corners: a relative radius of 0.1 on a 300 by 200
  // plane gives 20 pixels, so about 6.4 on each side.
  const double inset = radius / std::numbers::pi;
  const IRECT data = Bridge.GetDataRect(true);
  float l = static_cast<float>(data.L + inset);
  float r = static_cast<float>(data.R - inset);
  float t = static_cast<float>(data.T + inset);
  float b = static_cast<float>(data.B - inset);
  // When the data rect is narrower than both insets the edges cross; swapping them keeps width and
  // height from going negative.
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return IRECT(l, t, r, b);
}

// Null entries must go before UnitLength is worked out, since top->size() would count them as
// rows.
void VarTable::DropEmptyEntries(Rows& chain) {
  chain.erase(std::remove(chain.begin(), chain.end(), nullptr), chain.end());
  for (const RowPtr& row : chain) {
    if (Rows* rows = row->ActiveRows()) DropEmptyEntries(*rows);
  }
}

// Places rows depth first: a row, then its active sub-rows, then its next sibling, with position
// carried through the recursion by reference. With UnitLength 40, Spacing 1.1 and Length 1, rows
// starting from 0 lie at 4 to 44 and 48 to 88. Hidden rows still get an entry in LaidOut, with
// zero length.
void VarTable::PlaceChain(const Rows& chain, const IRECT& content, double& position) {
  const bool horizontal = Bridge.Horizontal;
  for (const RowPtr& row : chain) {
    if (!row) continue;
    const double length = row->Hidden ? 0.0 : UnitLength * row->Length;
    // A hidden row takes no space, not even its gap.
    if (!row->Hidden) position += UnitLength * (Config.Spacing - 1.0);
    IRECT rect;
    if (horizontal) {
      rect = IRECT(static_cast<float>(position), content.T + content.H() * Config.CrossInset,
                   static_cast<float>(position + length), content.B);
    } else {
      rect = IRECT(content.L + content.W() * Config.CrossInset, static_cast<float>(position), content.R,
                   static_cast<float>(position + length));
    }
    LaidOut.push_back({rect, row});
    row->Rect = rect;
    position += length;
    if (const Rows* rows = row->ActiveRows()) PlaceChain(*rows, content, position);
  }
}

// Rebuilds LaidOut from scratch; the input handlers call it before hit tests because scrolling and
// edits make the old rects stale. LaidOutCallback runs at the end in either case, also for an
// empty table.
void VarTable::UpdateVarRects() {
  const IRECT content = GetContentRect();
  Rows* top = GetVars();
  if (top != nullptr) DropEmptyEntries(*top);
  LaidOut.clear();
  if (top == nullptr || top->empty()) {
    FitBridgeToRows();
    LaidOutCallback();
    return;
  }
  if (UnitLength == 0.f || Config.RecomputeUnit) {
    const double along = Bridge.Horizontal ? content.W() : content.H();
    // Only top-level rows share the length: 400 pixels and 8 rows give 50 each, and open sub-rows
    // extend beyond the content. Otherwise the unit is kept, so that the scaling done on resize
    // survives.
    UnitLength = static_cast<float>(along / static_cast<double>(top->size()));
  }
  double position = Bridge.Horizontal ? content.L : content.T;
  PlaceChain(*top, content, position);
  for (LaidOutRow& laid : LaidOut) {
    const RowPtr row = laid.Row.lock();
    IRECT& r = laid.Rect;
    const float w = static_cast<float>(r.W() * row->WidthScale);
    const float h = static_cast<float>(r.H() * row->HeightScale);
    const float cx = r.MW();
    const float cy = r.MH();
    // Scaling is about the row's own centre and comes after placement, so neighbours do not move.
    // The entry and the row must carry the same rect, since hit tests read one and resizing the
    // other.
    r = IRECT(cx - w / 2.f, cy - h / 2.f, cx + w / 2.f, cy + h / 2.f);
    row->Rect = r;
  }
  FitBridgeToRows();
  LaidOutCallback();
}

void VarTable::FitBridgeToRows() {
  if (LaidOut.empty() || Bridge.Resolution == nullptr) return;
  const IRECT plane = Plane.Layout->Rect;
  double radius = Plane.Style.CornerRadius;
  if (Plane.Style.RadiusRelative) radius *= std::min(plane.W(), plane.H());
  const IRECT first = LaidOut.front().Rect;
  const IRECT last = LaidOut.back().Rect;
  const double extent = Bridge.Horizontal ? last.R - first.L : last.B - first.T;
  const double start = Bridge.GetStartPixel();
  // The corner inset that GetContentRect takes off at both ends is added back, so the view spans
  // the rows plus their insets. The start pixel is kept, so fitting does not scroll the table.
  Bridge.SetViewFromPixels(0.0, *Bridge.Resolution, start, start + extent + 2.0 * radius / std::numbers::pi, false,
                           true);
  Bridge.InitialZoom = Bridge.Current.Z;
}

// The row itself is tested first, then its parents up to Root, whose own flag is not looked at. A
// null row gives false.
bool VarTable::AncestorsHidden(const RowPtr& row) const {
  for (RowPtr at = row; at && at != Root; at = at->Parent.lock()) {
    if (at->Hidden) return true;
  }
  return false;
}

}  // namespace VELMOR
