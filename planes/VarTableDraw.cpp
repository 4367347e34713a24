// VELMOR::VarTable: drawing of rows, names, nested-row backgrounds,
// connector lines, the dragged copy and the drop indicator.
// Thread: ui. Owns nothing beyond the table.
#include "planes/VarTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "planes/Variable.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::IGfx;
using ikit::igfx::IRECT;

namespace {

IColor Brighten(const IColor& c, float k) {
  // The clamp keeps a bright channel in range: 220 at 1.3 would be 286 and becomes 255. Alpha
  // passes through unchanged.
  auto channel = [k](int v) { return std::clamp(static_cast<int>(v * k), 0, 255); };
  return IColor(c.A, channel(c.R), channel(c.G), channel(c.B));
}

}  // namespace

void VarTable::DrawTable(IGfx& g, const IRECT& drawRect) {
  const Rows* top = GetVars();
  if (top == nullptr || top->empty()) return;
  // Layout comes first, because the name area, the rows and the drop indicator all read the row
  // rectangles. mDrawRect must also be set before the first DrawRow, as connectors and visibility
  // tests use it.
  UpdateVarRects();
  mDrawRect = drawRect;
  const RowPtr first = top->front();
  IRECT nameRect;
  if (first) {
    // The first row's name area stands in for those of all rows when the shared text size is
    // chosen.
    const double fraction = first->OwnNameFraction ? first->NameFraction : DefaultNameFraction;
    nameRect = SubRectByFraction(first->Rect, fraction, 1.0, 0.0, 0.5);
  }
  UpdateTextStyle(g, nameRect);
  for (size_t i = 0; i < top->size(); ++i) DrawRow(g, (*top)[i], static_cast<int>(i), false, 1.f);

  const RowPtr selected = Selected.lock();
  // The second pass comes after all rows, so the dragged copy lies on top. In the first pass
  // DrawRow leaves out the planes of dragged rows and shows only a faint band in their place.
  if (Config.DragToMove && Dragging && selected) {
    mDrawingDraggedCopy = true;
    DrawRow(g, selected, 0, false, 1.f);
    mDrawingDraggedCopy = false;
    const RowPtr target = DropTarget.lock();
    if (DropMode != 0 && target) {
      const IColor orange(255, 255, 127, 0);
      // Mode 2 marks the zone inside the target; otherwise a bar 3 pixels wide runs down the
      // middle of the target.
      if (DropMode == 2) {
        g.FillRoundRect(orange, DropZone(target), 5.f);
      } else {
        const float cx = target->Rect.MW();
        g.FillRoundRect(orange, IRECT(cx - 1.5f, target->Rect.T, cx + 1.5f, target->Rect.B), 1.5f);
      }
    }
  }
}

void VarTable::UpdateTextStyle(IGfx& g, const IRECT& nameRect) {
  NameText = Plane.Style.TextStyle;
  const IColor text = Plane.Style.TextColor.GetColor();
  // An all-zero colour counts as not set, and the colour that came with TextStyle stays.
  if (!(text.A == 0 && text.R == 0 && text.G == 0 && text.B == 0)) NameText.mFGColor = text;
  // The smallest fitting size wins, so names share one size and the longest still fits. Only
  // top-level rows are measured, though nested names use the result too. With no named row the
  // start value remains, which DrawRowPlane takes as a sign to draw no names.
  float size = std::numeric_limits<float>::max();
  const IRECT fit = ScaleRectAboutCentre(nameRect, 0.9);
  if (const Rows* top = GetVars()) {
    for (const RowPtr& row : *top) {
      if (!row || !row->Named || row->Hidden || row->PlusRow) continue;
      size = std::min(size, FitTextToRect(g, fit, row->Name, nullptr, 1.0).mSize);
    }
  }
  NameText.mSize = size;
}

bool VarTable::DraggedNow(const RowPtr& row, const RowPtr& selected) const {
  if (!Dragging || !selected) return false;
  if (row == selected) return true;
  const Rows* rows = selected->ActiveRows();
  if (rows == nullptr) return false;
  // The whole active subtree is gathered anew on each call, so the cost per drawn row grows with
  // the dragged subtree.
  Rows part;
  CollectVars(part, *rows);
  return std::find(part.begin(), part.end(), row) != part.end();
}

VarTable::Connector VarTable::ConnectorOf(const RowPtr& row, const RowPtr& parent) const {
  const float t = ConnectorThickness;
  Connector c;
  const Rows* siblings = parent->ActiveRows();
  float n = t;
  if (siblings != nullptr && !siblings->empty()) {
    // With t = 2, a first sibling starting at 100 and a last one ending at 400, the line runs from
    // 102 to 398.
    n = t + siblings->front()->Rect.L;
    c.end = siblings->back()->Rect.R - t;
  }
  const int at = LaidOutIndex(row);
  // The walk goes back through the laid-out rows until it meets the parent or the nearest row with
  // nested rows. If such a subtree ends at 250, the start moves to 252. A row that is not laid out
  // has index -1 and skips the loop.
  for (int i = at - 1; i >= 0; --i) {
    const RowPtr before = LaidOut[static_cast<size_t>(i)].Row.lock();
    if (!before) continue;
    if (before == parent) break;
    const Rows* rows = before->ActiveRows();
    if (rows == nullptr || rows->empty()) continue;
    n = rows->back()->Rect.R + t;
    c.followsSubtree = true;
    break;
  }
  // Only the start is held inside the draw rectangle; the end may lie beyond it.
  c.start = std::clamp(n, mDrawRect.L, mDrawRect.R);
  c.top = mDrawRect.T;
  return c;
}

void VarTable::DrawConnector(IGfx& g, const RowPtr& row, const RowPtr& parent, const RowPtr& selected,
                             const Connector& c, const IColor& color) {
  const float t = ConnectorThickness;
  const IRECT& own = row->Rect;
  const IBlend erase(6, 1.f);  // destination out: erases what lies under the mask
  // Siblings draw their lines over the same strip, so it is erased first to keep strokes from
  // piling up. It stops 1 pixel above the row and leaves the row's own plane untouched.
  g.FillRect(IColor(255, 0, 0, 0), IRECT(c.start - t, c.top - 10.f, c.end + t, own.T - 1.f), &erase);
  ikit::igfx::IPattern pattern(color);
  bool siblingSelected = false;
  if (const Rows* siblings = parent->ActiveRows()) {
    siblingSelected = selected && std::find(siblings->begin(), siblings->end(), selected) != siblings->end();
  }
  // The row itself is among the siblings, so selecting it recolours its line as well. A selected
  // sibling takes precedence over a selected parent.
  if (siblingSelected) pattern = ikit::igfx::IPattern(WebColor("#2a00ff"));
  else if (parent != Root && parent == selected) pattern = Config.SelectedParentConnectorColor.GetPattern();
  g.PathClear();
  // Without an earlier subtree the line is a bracket: up from the row, along the top and down at
  // the end. After a subtree the left leg is left out and the line starts at the top.
  if (!c.followsSubtree) {
    g.PathMoveTo(c.start, own.T - 4.f);
    g.PathLineTo(c.start, c.top + t);
  } else {
    g.PathMoveTo(c.start, c.top + t);
  }
  g.PathLineTo(c.end, c.top + t);
  g.PathLineTo(c.end, own.T - 4.f);
  ikit::igfx::IStrokeStyle stroke;
  stroke.mMiterLimit = 10.f;
  stroke.mCapOption = 1;   // round
  stroke.mJoinOption = 1;  // round
  g.PathStroke(pattern, t, stroke);
}

void VarTable::DrawRow(IGfx& g, const RowPtr& row, int index, bool nested, float depth) {
  if (!row) return;
  IRECT current = row->Rect;
  const bool hiddenAbove = AncestorsHidden(row);
  const RowPtr selected = Selected.lock();
  const bool dragged = DraggedNow(row, selected);
  float px = 0.f;
  float py = 0.f;
  g.GetMouseLocation(px, py);
  if (dragged && selected) {
    const float w = current.W();
    const float h = current.H();
    // The selected row hangs 20 pixels right of the pointer and is centred on it vertically: with
    // the pointer at (300, 200) and a height of 40, its left edge is 320 and its top 180.
    const float left = current.L - selected->Rect.L + px + 20.f;
    current = IRECT(left, py - h / 2.f, left + w, py + h / 2.f);
  }

  const RowPtr parent = row->Parent.lock();
  const bool connected = nested && !row->PlusRow && !row->Hidden && !hiddenAbove && parent;
  const Connector connector = connected ? ConnectorOf(row, parent) : Connector{};

  // Background, on the row's own rectangle without its top tenth.
  const IRECT& own = row->Rect;
  const IRECT band(own.L, own.T + 0.1f * own.H(), own.R, own.B);
  const float radius = 0.2f * std::min(band.W(), band.H());
  // Top-level rows have depth 1 and the first nested level has 2, where f is 1; each further level
  // loses 0.15, so depth 4 gives 0.7.
  const float f = 1.f - (depth - 2.f) * 0.15f;
  const IColor fill = ScaleColorBrightness(Config.NestedRowColor.GetColor(), f);
  // The order matters: a dragged row gets the faint band even when nested, and a plus row
  // containing the table plane's X and Y gets the highlight instead of the plain nested fill.
  // Other top-level rows have no background.
  if (dragged && !row->PlusRow && !mDrawingDraggedCopy) {
    const IBlend blend(ikit::igfx::kBlendDefault, 0.3f);
    g.FillRoundRect(ScaleColorBrightness(WebColor("#8759e2"), 0.3f), band, radius, &blend);
  } else if (row->PlusRow && own.Contains(Plane.X, Plane.Y)) {
    const IBlend blend(ikit::igfx::kBlendDefault, nested ? 0.35f : 0.1f);
    g.FillRoundRect(Brighten(fill, 1.3f), band, radius, &blend);
  } else if (nested) {
    g.FillRoundRect(fill, band, radius);
  }

  if (DrawRowPlanes && (!dragged || mDrawingDraggedCopy) && row->Plane) {
    row->Plane->Hub = Plane.Hub;
    DrawRowPlane(g, row, current);
  }

  if (connected && !dragged)
    DrawConnector(g, row, parent, selected, connector, ScaleColorBrightness(Config.ConnectorColor.GetColor(), f));

  // Nested rows are visited even below a hidden or dragged row, as each one tests its own state.
  if (const Rows* rows = row->ActiveRows()) {
    for (size_t i = 0; i < rows->size(); ++i) DrawRow(g, (*rows)[i], static_cast<int>(i), true, depth + 1.f);
  }
}

void VarTable::DrawRowPlane(IGfx& g, const RowPtr& row, const IRECT& rect) {
  VELMOR::Plane& plane = *row->Plane;
  // The style is copied only at this first draw, so a later change to the table's style does not
  // reach a plane already constructed. The caller has checked that Plane is set.
  if (!plane.Constructed) {
    plane.ConstructIn(Hub, row->Name, nullptr);
    plane.Style = Plane.Style;
  }
  plane.Hub = Hub;
  if (row->Variable) row->Variable->EntryOwner = Plane.Control;
  plane.Layout->SetRect(rect, true);
  plane.Cached = false;
  const bool visible = RectsOverlap(rect, mDrawRect);
  // Hidden value rows also take this branch and draw nothing. The layout rectangle was set above
  // even for rows outside the draw area.
  if (!row->ValueRow || row->Hidden) {
    if (visible && !row->Hidden) plane.Draw(&g, plane.Control, rect);
  } else {
    const bool action = row->Variable && row->Variable->Changer.Kind == VarChanger::Function;
    // The two shares add up to 1: a name fraction of 0.3 leaves 0.7 for the value. An action row
    // gives both the full rectangle, and its centred name is drawn over the plane.
    const double fraction = row->OwnNameFraction ? row->NameFraction : DefaultNameFraction;
    const IRECT nameArea = action ? rect : SubRectByFraction(rect, fraction, 1.0, 0.0, 0.5);
    const IRECT valueArea = action ? rect : SubRectByFraction(rect, 1.0 - fraction, 1.0, 1.0, 0.5);
    plane.DrawStyle = false;
    plane.Cached = false;
    // This replaces the full rectangle set above, so that the layout matches the area the plane is
    // drawn in.
    plane.Layout->SetRect(valueArea, true);
    if (RectsOverlap(valueArea, mDrawRect)) plane.Draw(&g, plane.Control, valueArea);
    // No named row leaves the largest float as the size: then no name shows.
    const bool sized = NameText.mSize >= 1.f && NameText.mSize < std::numeric_limits<float>::max();
    if (sized && !row->Name.empty()) {
      ikit::igfx::IText text = NameText;
      if (action) text.mAlign = ikit::igfx::kAlignCenter;
      g.BackendDrawText(text, row->Name.c_str(), nameArea);
    }
  }
  row->Rect = rect;
}

}  // namespace VELMOR
