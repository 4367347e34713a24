// The sort bar: column headers with the sort arrows, header clicks that sort,
// column borders that are dragged to share two columns' width, and the scan
// progress strip.
// Thread: ui.
#include <algorithm>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"
#include "presets/FileBrowser.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IColor;
using ikit::igfx::IControl;
using ikit::igfx::IGfx;
using ikit::igfx::IMouseMod;
using P = VELMOR::Plane;

namespace {

// Wraps the callable in a shared_ptr and puts it at the front of the list, ahead of what the list
// already holds, where P::Append adds to the end.
template <class F, class Callable>
void PrependToSortBar(PlaneFuncList<F>& list, Callable&& callable) {
  list.insert(list.begin(), std::make_shared<F>(std::forward<Callable>(callable)));
}

}  // namespace

// Wires the bar's callbacks around shared drag state: a press sets DraggedBorder, BorderDragging
// and DraggedPairWidth, the drag reads them and the release clears them. Each lambda captures
// this, so the browser must stay at its address while SortBar can still call them.
void FileBrowser::ConstructSortBar(VELMOR::Hub* hub, const std::string& name, const PlaneStyle* style,
                                   LayoutManager::LayoutRect* parent) {
  SortBar.Construct(hub, name + "P:SortBar", -1, nullptr, style, parent, true);
  SortBar.DrawStyle = false;
  SortBar.SetLayerFunction([this](IGfx& g, const IRECT& r) {
    const float radius = SortBarRadiusFunc();
    g.PathClear();
    PathRoundedRect(g, r, radius, radius, 0.f, 0.f);
    g.PathFill(ikit::igfx::IPattern(IColor(255, 0, 0, 0)));
  });
  SortBar.SetDblAsSingleClick(true);
  PrependToSortBar(SortBar.RemotePreDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) {
    if (g != nullptr) DrawSortBarBackground(*g, r);
  });
  P::Append(SortBar.RemoteDrawFuncs, [this](IGfx* g, IControl*, P*, const IRECT& r) {
    if (g != nullptr) DrawSortBarHeaders(*g, r);
  });
  PrependToSortBar(
      SortBar.RemotePreMouseDownFuncs, [this](IControl*, P*, const IRECT&, float x, float, const IMouseMod&) {
        // Cleared before the lookup, so a press away from the borders leaves no marker behind.
        HoveredBorder = -1;
        const int k = BorderAt(x);
        if (k < 0) return;
        HoveredBorder = DraggedBorder = k;
        BorderDragging = true;
        // The pair's summed width is taken once, at the press; each drag step then splits this
        // same sum, so rounding does not build up. Indexing k + 1 relies on BorderAt returning
        // only borders with a column to their right.
        DraggedPairWidth = Columns[static_cast<size_t>(k)].Width + Columns[static_cast<size_t>(k) + 1].Width;
        // A press on a border must not also sort. SortByHeaderAt checks BorderDragging for the
        // same reason.
        SortBar.StopRemoteMouseDownFuncs = true;
        SortBar.Redraw();
      });
  P::Append(SortBar.RemoteMouseDownFuncs,
            [this](IControl*, P*, const IRECT&, float x, float y, const IMouseMod&) { SortByHeaderAt(x, y); });
  P::Append(SortBar.RemoteMouseOverFuncs, [this](IControl*, P*, const IRECT&, float x, float y, const IMouseMod&) {
    SortBarPointerX = x;
    SortBarPointerY = y;
    // During a drag no other border is looked up, so the marker stays with the dragged one even
    // when the pointer runs past a neighbour.
    const int k = BorderDragging ? -1 : BorderAt(x);
    if (!BorderDragging && k != HoveredBorder) {
      HoveredBorder = k;
      SortBar.Redraw();
      FileTable.Plane.Redraw();
    }
    SortBar.Redraw();
  });
  P::Append(SortBar.RemoteMouseDragFuncs,
            [this](IControl*, P*, const IRECT&, float x, float, float, float, const IMouseMod&) { DragBorderTo(x); });
  // HoveredBorder keeps the value set at the press, so the marker remains after the release until
  // the pointer moves off the border.
  P::Append(SortBar.RemoteMouseUpFuncs, [this](IControl*, P*, const IRECT&, float, float, const IMouseMod&) {
    if (!BorderDragging) return;
    BorderDragging = false;
    DraggedBorder = -1;
    DraggedPairWidth = 0.f;
    SortBar.Redraw();
    FileTable.Plane.Redraw();
  });
  P::Append(SortBar.RemoteMouseOutFuncs, [this](IGfx*, IControl*, P*, const IRECT&) {
    // A position far outside the bar, so the hover test in DrawSortBarHeaders matches no header.
    SortBarPointerX = SortBarPointerY = -1.e30f;
    if (BorderDragging || HoveredBorder == -1) return;
    HoveredBorder = -1;
    SortBar.Redraw();
  });
}

// Only records the new order and sets ResortPending; the rows are not sorted here. A click on
// another column starts ascending, and a further click on the same one flips the direction.
void FileBrowser::SortByHeaderAt(float x, float y) {
  if (BorderDragging || DraggedBorder >= 0) return;
  const std::vector<IRECT> rects = GetColumnRects(SortBar.Rect());
  for (size_t i = 0; i < rects.size() && i < Columns.size(); ++i) {
    const IRECT& k = rects[i];
    // Right and bottom edges are excluded: if one column ends at 100 and the next starts there, x
    // = 100 sorts by the next. Collapsed columns cannot be hit.
    if (k.W() <= 0.f || k.H() <= 0.f || x < k.L || x >= k.R || y < k.T || y >= k.B) continue;
    if (Columns[i].Name != SortColumn) {
      SortColumn = Columns[i].Name;
      SortAscending = true;
    } else {
      SortAscending = !SortAscending;
    }
    ResortPending = true;
    SortBar.Redraw();
    return;
  }
}

// Turns the pointer position into a split of DraggedPairWidth; the other columns keep their
// widths. With the pair spanning 100 to 300 and a minimum of 40, x = 280 is held at 260, so f =
// 0.8, and a pair width of 0.5 becomes 0.4 and 0.1.
void FileBrowser::DragBorderTo(float x) {
  if (!BorderDragging || DraggedBorder < 0 || static_cast<size_t>(DraggedBorder) + 1 >= Columns.size()) return;
  const size_t k = static_cast<size_t>(DraggedBorder);
  const std::vector<IRECT> rects = GetColumnRects(SortBar.Rect());
  if (k + 1 >= rects.size()) return;
  const float a = rects[k].L, b = rects[k + 1].R;
  const float w = std::max(1.f, MinColumnWidth);
  float lo = a + w, hi = b - w;
  // The pair is too narrow for two minimum widths, so the border is pinned to the middle: a span
  // of 0 to 60 with a minimum of 40 gives 40 and 20, hence 30.
  if (lo > hi) lo = hi = 0.5f * (a + b);
  const float p = x < lo ? lo : std::min(hi, x);
  // Must come before the division: a pair without any width on screen has no fraction to compute.
  if (b - a <= 0.f) return;
  const float f = (p - a) / (b - a);
  Columns[k].Width = f * DraggedPairWidth;
  Columns[k + 1].Width = (1.f - f) * DraggedPairWidth;
  SortBar.Redraw();
  FileTable.Plane.Redraw();
}

void FileBrowser::DrawSortBarBackground(IGfx& g, const IRECT& s) {
  VelmorColor& fill = Colors[kSortBarBG];
  g.PathClear();
  g.PathMoveTo(s.L, s.T);
  g.PathLineTo(s.R, s.T);
  g.PathLineTo(s.R, s.B);
  g.PathLineTo(s.L, s.B);
  g.PathClose();
  g.PathFill(OrientedColor(fill, s, true));
  g.DrawRect(Colors[kSortBarBorder].GetColor(), s, nullptr, 1.f);
  // Read once, so the test and the strip's width use the same value even if it changes meanwhile.
  // At 0.25 a bar 400 wide gets a strip of 100; from 1 on there is none, and a negative value
  // counts as 0.
  const float progress = Progress.load();
  if (progress < 1.f) {
    const IRECT strip(s.L, s.T, s.L + std::max(0.f, progress) * s.W(), s.B);
    if (strip.W() <= 0.f) return;
    ikit::igfx::IPattern brighter = fill.GetPattern();
    // At most the first two stops are brightened; the min also covers a pattern with fewer.
    for (int i = 0; i < std::min(2, brighter.mNStops); ++i)
      brighter.mStops[i].mColor = ScaleColorBrightness(brighter.mStops[i].mColor, 1.2f);
    VelmorColor shaded(brighter);
    // The strip takes the angle of the fill as drawn, so its gradient runs in the same direction
    // as the background's.
    shaded.Angle = fill.Drawn()->Angle;
    g.PathClear();
    g.PathMoveTo(strip.L, strip.T);
    g.PathLineTo(strip.R, strip.T);
    g.PathLineTo(strip.R, strip.B);
    g.PathLineTo(strip.L, strip.B);
    g.PathClose();
    g.PathFill(OrientPattern(shaded, strip, shaded.Angle, true));
  }
}

void FileBrowser::DrawSortBarHeaders(IGfx& g, const IRECT& s) {
  const float h = s.H();
  ikit::igfx::IText text = OwnStyle.TextStyle;
  text.mFGColor = Colors[kSortBarText].GetColor();
  text.mSize = 0.6f * SizeUnitFunc();
  text.mAlign = ikit::igfx::kAlignNear;
  const std::vector<IRECT> rects = GetColumnRects(s);
  for (size_t i = 0; i < rects.size() && i < Columns.size(); ++i) {
    const Column& column = Columns[i];
    const IRECT& k = rects[i];
    const IRECT measured = MeasureText(g, column.Name, text);
    // The height is never below the font size, so an empty name still gets a box in which its
    // arrow can be placed.
    const float w = measured.W(), t = std::max(measured.H(), text.mSize);
    const IRECT box(k.L, k.MH() - t / 2.f, k.L + w, k.MH() + t / 2.f);
    const bool hovered =
        !BorderDragging && DraggedBorder < 0 && SortBar.Hovered && InsideInclusive(k, SortBarPointerX, SortBarPointerY);
    const bool sorted = column.Name == SortColumn;
    if (sorted || hovered) {
      const IColor ink = sorted ? IColor(255, 255, 255, 255) : IColor(255, 255, 127, 0);
      // Descending puts the arrow above the name at 0 degrees; ascending, and a header that is
      // merely hovered, puts it below at 180. With w = 50 and t = 20 the arrow is 10 wide and 2
      // high, centred on the name.
      const bool up = sorted && !SortAscending;
      const IRECT arrow = up ? IRECT(box.L + 0.4f * w, box.T, box.L + 0.6f * w, box.T + 0.1f * t)
                             : IRECT(box.L + 0.4f * w, box.T + 0.9f * t, box.L + 0.6f * w, box.B);
      DrawTriangleInRectV2(g, arrow, ikit::igfx::IPattern(ink), nullptr, up ? 0.f : 180.f, 0.f);
    }
    if (!column.Name.empty()) {
      ikit::igfx::IText small = text;
      small.mSize = 0.8f * text.mSize;
      small.mVAlign = ikit::igfx::kVAlignMiddle;
      // The smaller text sits in the middle 80% of the box's height, leaving the outer tenths to
      // the arrows. It may extend to the column's right edge.
      g.BackendDrawText(small, column.Name.c_str(), IRECT(box.L, box.T + 0.1f * t, k.R, box.T + 0.9f * t));
    }
  }
  // A border being dragged takes precedence over a hovered one. The last column is ruled out
  // below, having no neighbour to share width with.
  const int k = DraggedBorder >= 0 ? DraggedBorder : HoveredBorder;
  if (k >= 0 && static_cast<size_t>(k) + 1 < rects.size()) {
    const float x = rects[static_cast<size_t>(k)].R - ColumnBorderInsetFunc();
    const IRECT marker(x - 1.f, s.T + 0.15f * h, x + 1.f, s.B - 0.15f * h);
    g.FillRoundRect(IColor(255, 255, 255, 255), marker, 0.15f * ShorterSide(marker));
  }
}

}  // namespace VELMOR
