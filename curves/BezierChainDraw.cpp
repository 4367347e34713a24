// The curve editor's frame: the order of its passes, the curve line (one
// sample per pixel column, no table) and the nodes in their states. Nothing
// is cached between frames: each is drawn from the model and the
// interaction state.
// Thread: ui (inside a paint). Layers begun here are ended here.
#include "curves/BezierChain.h"

#include <algorithm>
#include <cmath>

#include "foundation/ColorFunctions.h"
#include "graphics/IGfx.h"
#include "graphics/IGfxLayer.h"
#include "planes/DrawHelpers.h"
#include "planes/Hub.h"
#include "planes/RectHelpers.h"
#include "widgets/WidgetGeometry.h"

namespace VELMOR {

using ikit::igfx::IBlend;
using ikit::igfx::IColor;
using ikit::igfx::ILayerPtr;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

namespace {

// The soft dark glow under the curve and the nodes.
ikit::igfx::IDropShadow GlowShadow(float unit, bool keepForeground)
{
  // Blur grows with the size unit (unit 20 gives 5 pixels) and zero offsets spread it evenly. With
  // keepForeground the layer keeps its content and gains the glow; without it only the glow is
  // left, which DrawNode needs for its halo.
  ikit::igfx::IDropShadow shadow;
  shadow.mPattern = IPattern(WebColor("#16113f"));
  shadow.mBlurSize = 0.25f * unit;
  shadow.mXOffset = 0.f;
  shadow.mYOffset = 0.f;
  shadow.mOpacity = 0.5f;
  shadow.mDrawForeground = keepForeground;
  return shadow;
}

} // namespace

// Nodes and the first marker pass go straight to the canvas. Everything after them shares one
// layer, so the curve lies over the nodes and the glow is applied once to the combined picture.
void BezierChain::DrawEditor(IGfx& g)
{
  SyncKeyBoard();
  const IRECT plane = ViewRect();
  const bool selecting = Mode >= kCurveModeRubberBand && Mode <= kCurveModeSelectionGripY;
  if (ReleaseHoverOutside && !selecting && Selection.empty() && !MenuOpen && Hovered != nullptr) {
    float mx = 0.f, my = 0.f;
    g.GetMouseLocation(mx, my);
    // A held button keeps the hover when the pointer leaves the plane, but not when the hub
    // reports another plane as hovered.
    const bool away = !InsideInclusive(plane, mx, my) && !Plane.MouseIsDown;
    if (away || (Hub != nullptr && Hub->HoveredPlane != &Plane)) ResetSelection();
  }

  DrawHandleMarkers(g, false);
  if (!SmoothingDrag) DrawNodes(g);

  const IRECT area(std::max(plane.L, 0.f), std::max(plane.T, 0.f), std::min(plane.R, static_cast<float>(g.Width())),
                   std::min(plane.B, static_cast<float>(g.Height())));
  // Leaves before the layer is begun, so each BeginLayer here still meets its EndLayer.
  if (area.W() <= 0.f || area.H() <= 0.f) return;
  g.BeginLayer(nullptr, area, false);
  if (!Simplify.Active) {
    DrawSelectionArea(g);
    Labels.DrawPointLabels(g);
  }
  if (DrawCurve) DrawBezierLines(g, false);
  DrawHandleMarkers(g, true);
  if (!Simplify.Active) {
    DrawSpotlight(g);
    Labels.DrawHoverLabel(g);
  }
  ILayerPtr layer = g.EndLayer();
  if (!layer) return;
  g.ApplyLayerShadow(layer, GlowShadow(SizeUnit(), true));
  g.PaintLayer(layer);
}

// Heights are collected first and stroked afterwards, because the layer's size depends on the
// lowest and highest sample. Without rect, columns go through the plane's own axis mapping; with
// rect, they are mapped linearly and smoothing is always applied.
void BezierChain::DrawBezierLines(IGfx& g, bool, const IPattern* pattern, float thickness, double xStart,
                                  double xEnd, const IRECT* rect)
{
  if (Points.empty()) return;
  const IRECT area = rect != nullptr ? *rect : ViewRect();
  if (area.W() <= 0.f || area.H() <= 0.f) return;
  if (rect == nullptr) {
    const IRECT content = ContentRectOf(Hub);
    if (!(area == content || RectsOverlap(area, content))) return;
  } else {
    UpdatePointLinks(nullptr, &Points);
  }

  const bool whole = xStart == std::numeric_limits<double>::lowest() && xEnd == std::numeric_limits<double>::max();
  double start = whole ? area.L : xStart, end = whole ? area.R : xEnd;
  // With a data bridge the curve may span only part of the plane, so the columns are cut to where
  // x 0 and 1 fall.
  if (rect == nullptr && DataBridge() != nullptr) {
    start = std::max(start, static_cast<double>(XPercToPixel(0.0)));
    end = std::min(end, static_cast<double>(XPercToPixel(1.0)));
  }
  // Rounding outward includes partly covered columns: 10.4 to 20.2 samples 10 to 21, twelve in
  // all. The clamp comes before the cast because converting a double outside int's range, such as
  // the sentinels, is undefined.
  const int first = static_cast<int>(std::clamp(std::floor(start), 0.0, static_cast<double>(g.Width())));
  const int last = static_cast<int>(std::clamp(std::ceil(end), 0.0, static_cast<double>(g.Width())));
  // Past this check there is at least one sample, which reading the minimum and maximum below
  // relies on.
  if (last < first) return;

  const float stroke = thickness >= 0.f ? thickness : LineThickness;
  std::vector<float> ys;
  ys.reserve(static_cast<size_t>(last - first + 1));
  for (int column = first; column <= last; ++column) {
    if (rect != nullptr) {
      const double value = std::clamp(GetValueAt((column - static_cast<double>(area.L)) / area.W(), &Points, true), 0.0, 1.0);
      // Pixel y grows downward, so the value is taken off the bottom: B 200, height 100 and value
      // 0.25 give 175.
      ys.push_back(static_cast<float>(area.B - value * area.H()));
    } else {
      const double value =
        std::clamp(GetValueAt(PixelToXPerc(static_cast<float>(column)), &Points, SmoothingAllowed), 0.0, 1.0);
      ys.push_back(YPercToPixel(value));
    }
  }
  // The layer covers the stroke only: a flat curve or a short stretch of it
  // costs a small layer, not one of the whole plane.
  const auto [low, high] = std::minmax_element(ys.begin(), ys.end());
  g.BeginLayer(nullptr, IRECT(first - stroke, *low - stroke, last + stroke, *high + stroke), false);
  g.PathClear();
  for (size_t i = 0; i < ys.size(); ++i) {
    const float x = static_cast<float>(first + static_cast<int>(i));
    if (i == 0) g.PathMoveTo(x, ys[i]);
    g.PathLineTo(x, ys[i]);
  }
  ikit::igfx::IStrokeStyle style;
  style.mMiterLimit = 10.f;
  g.PathStroke(pattern != nullptr ? *pattern : CurveColor.GetPattern(), stroke, style);
  ILayerPtr layer = g.EndLayer();
  if (layer) g.PaintLayer(layer);
}

IColor BezierChain::NodeColorOf(const SplinePoint* p)
{
  // The first tag in list order wins when several are pinned to one point.
  for (const Tag& tag : Tags) {
    if (tag.Point == p) return tag.Color;
  }
  return NodeColor.GetColor();
}

void BezierChain::DrawNodes(IGfx& g)
{
  if (!NodesVisible) return;
  if (AutoNodeScale && NodeScale > 0.f) {
    const double spacing = MinNodeDistance();
    const double unit = SizeUnit();
    // This rewrites NodeSize, so it must run before any node rectangle is computed. The size
    // follows a quarter of the smallest spacing, between half and full NodeScale: scale 1, unit 20
    // and spacing 60 give 0.75, spacing 200 gives 1. With fewer than two nodes the spacing is huge
    // and the full size results.
    if (unit > 0.0) NodeSize = NodeScale * static_cast<float>(std::clamp(spacing * 0.25 / NodeScale / unit, 0.5, 1.0));
  }

  std::vector<SplinePoint*> drawn;
  const size_t n = Points.size();
  // Hidden ends drop the first and last index, so four points draw 1 and 2. The insert preview is
  // added last and lies on top.
  for (size_t i = HideEndPoints ? 1 : 0; i < n && !(HideEndPoints && i + 1 == n); ++i) drawn.push_back(Points[i].get());
  if (InsertPreviewShown) drawn.push_back(&TempPoint);

  const IRECT plane = ViewRect();
  const IBlend opaque(0, 1.f);
  const float half = LineThickness * 0.5f;
  for (SplinePoint* p : drawn) {
    const IRECT rect = GetPointRect(p);
    // The hovered node takes the accent colour even if it is tagged. When it lies outside the
    // plane it falls through to the ordinary drawing below.
    if (p == Hovered && RectsOverlap(rect, plane)) {
      const float thickness = LineThickness * (Mode == kCurveModeSmoothRing ? 2.f : 1.f);
      if (SmoothingAllowed && !SmoothingRingOff && Mode == kCurveModeSmoothRing && FeatherIcon != nullptr) {
        FeatherIcon->Draw(g, rect, nullptr, 0.5f, 0.5f, 0.5f);
      }
      DrawNode(g, *p, AccentColor.GetColor(), thickness, NodeBlend, FillNodes, 1.f);
      if (NodeOutline) {
        DrawNode(g, *p, ScaleColorBrightness(NodeColor.GetColor(), 0.2f), half, opaque, false, NodeDrawScale);
      }
      continue;
    }
    const IColor color = NodeColorOf(p);
    if (FillNodes) DrawNode(g, *p, color, half, NodeBlend, true, NodeDrawScale);
    else DrawNode(g, *p, color, half, opaque, false, 1.f);
    if (NodeOutline) DrawNode(g, *p, ScaleColorBrightness(color, 0.2f), half, opaque, false, NodeDrawScale);
  }

  const bool leftHeld = Plane.MouseIsDown && Plane.Mod.L;
  // While the rubber band is pulled even a single caught node is marked; otherwise it takes two,
  // and the marks vanish while the left button is down.
  const bool showSelected = Mode == kCurveModeRubberBand || (Selection.size() >= 2 && !leftHeld);
  if (SmoothingDrag || Simplify.Active || Plane.Opacity != 1.f || !showSelected) return;
  // Up to ten selected nodes get a full-size accent outline; from eleven on, each gets a dot a
  // fifth of its node's size.
  const bool dots = Selection.size() > 10;
  for (SplinePoint* p : Selection) {
    DrawNode(g, *p, AccentColor.GetColor(), LineThickness, opaque, dots, dots ? 0.2f : 1.f);
  }
}

// The shape is drawn into three layers: the node itself, an opaque silhouette and a copy that
// becomes the glow. The silhouette is cut out of the glow before the node goes on top, so a
// translucent node doesn't show its own glow through.
void BezierChain::DrawNode(IGfx& g, const SplinePoint& p, const IColor& color, float thickness, const IBlend& blend,
                           bool fill, float scale)
{
  const IRECT rect = GetPointRect(&p);
  // Twice the node's size leaves room for stroke and glow: a 20 pixel node gets 10 pixels on each
  // side.
  const IRECT bounds = ScaleRectAboutCentre(rect, 2.0);
  const IRECT shape = ScaleRectAboutCentre(rect, scale);
  const bool circle = !p.fixedx && !p.fixedy;
  // On a switchable log scale, free nodes become thick rings, overriding both fill and thickness.
  // Nodes fixed on an axis keep their rectangle.
  const bool ring = circle && LogScale && LogScaleSwitchable;
  const float radius = NodeRadius();
  const auto drawShape = [&](const IColor& c) {
    g.PathClear();
    if (circle) {
      g.AddCircleToPath(shape.MW(), shape.MH(), std::min(shape.W(), shape.H()) / 2.f);
    } else {
      // A fixed axis shrinks that side to three quarters, so the shape shows how the node can
      // move: a 20 by 20 node fixed in x becomes 15 by 20 with corners of 5.
      const IRECT s = SubRectByFraction(shape, p.fixedx ? 0.75 : 1.0, p.fixedy ? 0.75 : 1.0, 0.5, 0.5);
      const float corner = std::min(s.W(), s.H()) / 3.f;
      PathRoundedRect(g, s, corner, corner, corner, corner);
    }
    ikit::igfx::IStrokeStyle style;
    style.mMiterLimit = 10.f;
    if (ring) g.PathStroke(IPattern(c), 0.3f * radius, style);
    else if (fill) g.PathFill(IPattern(c));
    else g.PathStroke(IPattern(c), thickness, style);
  };

  g.BeginLayer(nullptr, bounds, false);
  drawShape(color);
  ILayerPtr node = g.EndLayer();
  g.BeginLayer(nullptr, bounds, false);
  // Full alpha here, whatever the alpha of color, so the cut removes the shape completely.
  drawShape(IColor(255, 0, 0, 0));
  ILayerPtr silhouette = g.EndLayer();
  g.BeginLayer(nullptr, bounds, false);
  drawShape(color);
  ILayerPtr glow = g.EndLayer();
  if (glow && silhouette) {
    // The glow around the node without the node itself.
    g.ApplyLayerShadow(glow, GlowShadow(SizeUnit(), false));
    g.BeginLayer(nullptr, bounds, false);
    g.PaintLayer(glow);
    const IBlend cut(6, 1.f);
    g.PaintLayer(silhouette, &cut);
    ILayerPtr halo = g.EndLayer();
    if (halo) g.PaintLayer(halo);
  }
  if (node) g.PaintLayer(node, &blend);

  if (p.temp) {
    // The arrows sit in the four side cells of a 3 x 3 grid over the unscaled rectangle, so the
    // draw scale doesn't shrink them.
    const float w = rect.W() / 3.f, h = rect.H() / 3.f;
    const IPattern pattern(color);
    const struct
    {
      IRECT cell;
      float angle;
    } arrows[4] = {
      {IRECT(rect.L + w, rect.T, rect.L + 2.f * w, rect.T + h), 0.f},
      {IRECT(rect.L, rect.T + h, rect.L + w, rect.T + 2.f * h), 270.f},
      {IRECT(rect.L + 2.f * w, rect.T + h, rect.R, rect.T + 2.f * h), 90.f},
      {IRECT(rect.L + w, rect.T + 2.f * h, rect.L + 2.f * w, rect.B), 180.f},
    };
    for (const auto& arrow : arrows) DrawTriangleInRectV2(g, arrow.cell, pattern, nullptr, arrow.angle, 0.f);
  }
}

} // namespace VELMOR
