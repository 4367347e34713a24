// The curve labels: measuring, placing and drawing the owner's labels of the
// points and of the hovered point. Thread: ui (inside a paint); layers begun
// here are ended here.
#include "curves/CurveTagSystem.h"

#include <algorithm>
#include <cmath>

#include "curves/BezierChain.h"
#include "graphics/IGfx.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IRECT;
using ikit::igfx::IGfx;
using ikit::igfx::IText;

namespace {

// Points beyond this many draw no point labels (they would crowd the plane).
constexpr size_t kMaxLabelledPoints = 50;

IRECT SquareAround(double x, double y, double side)
{
  const double h = side / 2.0;
  return IRECT(static_cast<float>(x - h), static_cast<float>(y - h), static_cast<float>(x + h),
               static_cast<float>(y + h));
}

// The label style's text colour as it resolves now (a copy follows the
// style's link).
ikit::igfx::IColor TextInk(const PlaneStyle& label)
{
  VelmorColor ink = label.TextColor;
  return ink.GetColor();
}

// A cell's own style replaces the default one including its colour, but the label's size applies
// in both cases. Styles may be shorter than Texts.
IText CellStyle(const CurveTagSystem::Row& row, size_t cell, float size, const ikit::igfx::IColor& ink)
{
  IText style = DefaultTextStyle();
  if (cell < row.Styles.size() && row.Styles[cell])
    style = *row.Styles[cell];
  else
    style.mFGColor = ink;
  style.mSize = size;
  return style;
}

} // namespace

CurveTagSystem::CurveTagSystem() : LabelStyle(0.2f, ikit::igfx::IColor(210, 24, 20, 40)) {}

float CurveTagSystem::LabelUnit() const
{
  // Without a curve there is no size unit, so text sizes come out as zero.
  return Chain != nullptr ? Chain->SizeUnit() * TextScale : 0.f;
}

// The constants multiply to about 0.388: a label unit of 20 with factor 1 gives text of about 7.8.
float CurveTagSystem::TextSize(const Tag& tag) const { return 0.3f * 1.618f * 0.8f * LabelUnit() * tag.TextSizeFactor; }

// The width is that of the widest row and the height the sum of the rows, plus 0.3 of the text
// size each way. Rows 40 and 60 wide and 10 high at size 10 give a box of 63 by 23. DrawLabel
// insets by half that padding, so the two belong together.
IRECT CurveTagSystem::MeasureLabel(IGfx& g, const Tag& tag, const Point& at, bool forPlacement) const
{
  const float size = TextSize(tag);
  double width = 0.0, height = 0.0;
  for (const Row& row : tag.Rows) {
    double rowWidth = 0.0, rowHeight = size;
    for (size_t k = 0; k < row.Texts.size(); ++k) {
      // An empty or absent sizing text falls back to the cell's real text.
      const bool sizing = forPlacement && k < row.SizingTexts.size() && !row.SizingTexts[k].empty();
      const IText style = CellStyle(row, k, size, ikit::igfx::IColor());
      const IRECT m = MeasureText(g, sizing ? row.SizingTexts[k] : row.Texts[k], style);
      rowWidth += m.W();
      rowHeight = std::max(rowHeight, static_cast<double>(m.H()));
    }
    width = std::max(width, rowWidth);
    height += rowHeight;
  }
  width += 0.3 * size;
  height += 0.3 * size;
  return IRECT(static_cast<float>(at.x - width / 2), static_cast<float>(at.y - height / 2),
               static_cast<float>(at.x + width / 2), static_cast<float>(at.y + height / 2));
}

void CurveTagSystem::DrawLabel(IGfx& g, const Tag& tag, const IRECT& placed) const
{
  if (tag.Rows.empty() || Chain == nullptr) return;
  // The shift into the plane comes before the layer begins, because the layer takes the box as its
  // bounds.
  const IRECT box = KeepRectInside(Chain->ViewRect(), placed);
  const float size = TextSize(tag);
  const ikit::igfx::IColor ink = TextInk(LabelStyle);
  g.BeginLayer(nullptr, box, false);
  PlaneStyle style = LabelStyle;
  // Divides on a copy, so LabelStyle keeps its radius for the next label; the check for empty rows
  // above rules out a zero divisor.
  style.CornerRadius /= static_cast<float>(tag.Rows.size());
  style.Draw(g, box);
  float top = box.T + 0.15f * size;
  for (const Row& row : tag.Rows) {
    float rowHeight = size;
    // Every cell of a row is measured before the first is drawn, since all of them share the
    // height of the tallest. The real texts are measured here, so a box sized by longer sizing
    // texts keeps spare room at the right.
    std::vector<float> widths;
    for (size_t k = 0; k < row.Texts.size(); ++k) {
      const IRECT m = MeasureText(g, row.Texts[k], CellStyle(row, k, size, ink));
      widths.push_back(m.W());
      rowHeight = std::max(rowHeight, m.H());
    }
    float left = box.L + 0.15f * size;
    for (size_t k = 0; k < row.Texts.size(); ++k) {
      const IRECT cell(left, top, left + widths[k], top + rowHeight);
      if (!row.Texts[k].empty()) g.BackendDrawText(CellStyle(row, k, size, ink), row.Texts[k].c_str(), cell);
      left = cell.R;
    }
    top += rowHeight;
  }
  ikit::igfx::ILayerPtr layer = g.EndLayer();
  if (layer) g.PaintLayer(layer);
}

// Needs Chain to be set, which both callers check. Returns NoRect when no position is found, so
// the result must be tested before drawing.
IRECT CurveTagSystem::PlaceAround(const IRECT& anchor, const IRECT& label, const std::vector<IRECT>& avoid,
                                  double margin) const
{
  const double start = std::max(anchor.W(), anchor.H());
  const std::vector<IRECT> placed = PlaceLabelRects(Chain->ViewRect(), label, {anchor}, start, margin, PlacementX,
                                                    PlacementY, 0.5, 0.5, avoid);
  return placed.empty() ? NoRect() : placed.front();
}

// Has to run before DrawHoverLabel in a frame: it finds a place for the hovered point's label but
// leaves the drawing to that pass.
void CurveTagSystem::DrawPointLabels(IGfx& g)
{
  // Cleared ahead of the early returns, so the hover pass cannot pick up a box from an earlier
  // frame.
  mHoveredBox.reset();
  if (Chain == nullptr || !PointTag) return;
  const BezierChain& chain = *Chain;
  if (chain.Mode == kCurveModeBendDrag || chain.Mode == kCurveModeRubberBand) return;
  if (PointTagsVisible && !PointTagsVisible()) return;
  // A curve of exactly 50 points already draws none.
  if (chain.Points.size() >= kMaxLabelledPoints) return;

  const IRECT plane = chain.ViewRect();
  const double r = chain.NodeRadius();
  const double t = LabelUnit();
  // A trial label for the plane's middle sets the box size for every point, so positions don't
  // depend on each point's own text. If it has no rows, no point is labelled.
  const Tag probe = PointTag(Point{chain.XPercToPixel(0.5), chain.YPercToPixel(0.5)});
  if (probe.Rows.empty()) return;
  const IRECT probeBox = MeasureLabel(g, probe, Point{}, true);

  struct Anchor
  {
    const BezierChain::SplinePoint* point;
    IRECT square;
  };
  std::vector<Anchor> anchors;
  std::vector<IRECT> obstacles;
  for (const auto& p : chain.Points) {
    const IRECT square = SquareAround(chain.XPercToPixel(p->xperc), chain.YPercToPixel(p->yperc), 2.0 * r);
    // Nodes outside the plane get no label and don't block one.
    if (!RectsOverlap(square, plane)) continue;
    anchors.push_back({p.get(), square});
    obstacles.push_back(square);
  }
  if (anchors.empty()) return;
  // The curve is turned into a chain of small squares. At r = 8 they are 4 wide and 4 apart,
  // leaving no gap; the minimum of 1 bounds their number for tiny nodes.
  const double step = std::max(0.5 * r, 1.0);
  for (double x = plane.L; x <= plane.R; x += step) {
    const double value = BezierEvaluation::GetValueAt(chain.PixelToXPerc(static_cast<float>(x)), &chain.Points,
                                                      chain.SmoothingAllowed);
    obstacles.push_back(SquareAround(x, chain.YPercToPixel(value), 0.5 * r));
  }

  for (const Anchor& anchor : anchors) {
    const IRECT box = PlaceAround(anchor.square, probeBox, obstacles, 0.125 * t);
    if (IsNoRect(box) || box.W() <= 0.f) continue;
    // The room is reserved before the tests for temporary and hovered points, so the other labels
    // stay put when the hover moves. Earlier points choose first.
    obstacles.push_back(box);
    if (anchor.point->temp) continue;
    if (anchor.point == chain.Hovered) {
      mHoveredBox = box;
      continue;
    }
    DrawLabel(g, PointTag(Point{anchor.square.MW(), anchor.square.MH()}), box);
  }
}

void CurveTagSystem::DrawHoverLabel(IGfx& g)
{
  if (Chain == nullptr || !HoverTag) return;
  if (HoverTagVisible && !HoverTagVisible()) return;
  const BezierChain& chain = *Chain;
  const BezierChain::SplinePoint* hovered = chain.Hovered;
  const bool planeHovered = Hub != nullptr && Hub->HoveredPlane == &chain.Plane;
  // With several points selected no single position is meant, so no label is drawn.
  if (!(planeHovered || hovered != nullptr) || chain.Selection.size() > 1) return;
  if (hovered != nullptr && hovered->temp) return;

  Point at;
  // The label sits at the node only while nothing is selected; with one point selected it follows
  // the pointer, even over another node.
  if (hovered != nullptr && chain.Selection.empty()) {
    at = Point{chain.XPercToPixel(hovered->xperc), chain.YPercToPixel(hovered->yperc)};
  } else {
    if (chain.Plane.X == PlaneMembers::kLowest) return;
    at = Point{chain.Plane.X, chain.Plane.Y};
    // On a segment the label refers to the curve, so y is taken from the curve at the pointer's x.
    if (chain.Mode == kCurveModeOnSegment) {
      const double value = BezierEvaluation::GetValueAt(chain.PixelToXPerc(chain.Plane.X), &chain.Points,
                                                        chain.SmoothingAllowed);
      at.y = chain.YPercToPixel(value);
    }
  }
  const Tag tag = HoverTag(at);
  if (tag.Rows.empty()) return;
  const double t = LabelUnit();
  IRECT box;
  // Only the centre of the stored box is reused. Without one, for instance when no PointTag is
  // set, a place is searched around the position with no obstacles.
  if (mHoveredBox && hovered != nullptr && chain.Selection.empty()) {
    // Where the points pass placed the hovered point's label, at this label's size.
    box = MeasureLabel(g, tag, Point{mHoveredBox->MW(), mHoveredBox->MH()}, true);
  } else {
    const IRECT size = MeasureLabel(g, tag, Point{}, true);
    box = PlaceAround(SquareAround(at.x, at.y, 2.0 * chain.NodeRadius()), size, {}, t / 1.618);
    if (IsNoRect(box) || box.W() <= 0.f) return;
  }
  if (chain.Mode == kCurveModeOnSegment) {
    // Drawn before the label, so the box covers the line's end at its centre. Rounding down gives
    // whole pixels: a size unit of 35 makes it 3 thick.
    g.DrawLine(CurveEditorSettings::kOrange, static_cast<float>(at.x), static_cast<float>(at.y), box.MW(), box.MH(),
               nullptr, std::floor(0.1f * chain.SizeUnit()));
  }
  DrawLabel(g, tag, box);
}

} // namespace VELMOR
