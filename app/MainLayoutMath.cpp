// The main window's layout arithmetic (see MainLayout.h).
// Thread: any (pure).
#include <algorithm>
#include <limits>

#include "app/MainLayout.h"
#include "foundation/StringUtils.h"
#include "planes/RectHelpers.h"

namespace VELMOR::MainLayout {

// Turns the window's rectangles and scaling factors into the places of its parts, each computed
// afresh from the arguments with no state kept between calls. The unit from here is the margin
// that callers pass on to the split area, the output panel and the backdrop. It equals the smaller
// of width / 16.18 and height / 68.54, so a 1600 x 900 content gives about 13.13.
double Unit(const IRECT& content) {
  const double phi4 = kPhi * kPhi * kPhi * kPhi;
  const IRECT fitted = FitRectInRect(content, IRECT(0.f, 0.f, 1.618034f, static_cast<float>(phi4)));
  return fitted.W() / 16.18033988749895;
}

// The fitted shape is four times as high as wide, so a wide content 900 high gets a column of 225.
IRECT SidePanel(const IRECT& content) {
  const IRECT fitted = FitRectInRect(content, IRECT(0.f, 0.f, 1.618034f, 6.472136f));
  return IRECT(content.L, content.T, content.L + fitted.W(), content.B);
}

IRECT MasterArea(const IRECT& content, float uiScaling) {
  // At scaling 1 the product 0.8 is raised to 1 and the top moves down 12 %; at 2 it is 19.2 %,
  // and from 2.5 on it stays at 24 %.
  const float k = std::clamp(kMasterScale * uiScaling, 1.f, 2.f);
  IRECT r = content;
  r.T = content.T + content.H() * kMasterShare * k;
  return r;
}

IRECT SplitDeviceArea(const IRECT& work, float sideWidth, float factor, float u) {
  // Written as negated comparisons so that a NaN also ends in the empty rectangle.
  if (!(factor > 0.f) || !(sideWidth > 0.f)) return IRECT();
  // The work area keeps at least a quarter of its width beside it.
  const float width = std::min(factor * sideWidth - u, 0.75f * work.W());
  if (!(width > 0.f)) return IRECT();
  return IRECT(work.L, work.T, work.L + width, work.B);
}

// A 1000 x 600 window loses 45 at the bottom, leaving 555.
IRECT MasterBounds(float w, float h) {
  return SubRectBySize(IRECT(0.f, 0.f, w, h), 0.0, -0.075 * std::min(w, h), 0.5, 0.0);
}

OutputPanel LayOutOutputPanel(const IRECT& root, double u, double s, float uiScaling) {
  OutputPanel o;
  const double k = std::clamp(0.8 * uiScaling, 1.0, 2.0);
  const double top = root.T + u;
  // Uses the same share and clamp as MasterArea, so the panel's bottom follows the work area's
  // top, 0.2 s above it when root and content coincide. Change both together.
  const double bottom = root.T + kMasterShare * k * root.H() - 0.2 * s;
  const double right = root.R - u;
  // The width follows from the height, three to one, growing leftwards from the fixed right edge.
  const double left = right - 3.0 * (bottom - top);
  o.Panel = IRECT(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                  static_cast<float>(bottom));
  const IRECT inner = ScaleRectAboutCentre(o.Panel, 0.9);
  const IRECT leftColumn(inner.L, inner.T, inner.L + 0.4f * inner.W(), inner.B);
  const IRECT rightColumn(inner.R - 0.5f * inner.W(), inner.T, inner.R, inner.B);
  const IRECT fourToOne(0.f, 0.f, 4.f, 1.f);
  const float h = rightColumn.H();
  o.Velocity = FitRectInRect(IRECT(rightColumn.L, rightColumn.T, rightColumn.R, rightColumn.T + 0.3f * h), fourToOne,
                             1.0, 0.5);
  IRECT env = FitRectInRect(
      IRECT(rightColumn.L, rightColumn.T + 0.35f * h, rightColumn.R, rightColumn.T + 0.59f * h), fourToOne, 1.0, 0.5);
  // Widens the switch to the left only: a width of 40 becomes 68 with the right edge unmoved.
  env.L -= 0.7f * env.W();
  o.EnvelopeSwitch = env;
  const IRECT third(rightColumn.L, rightColumn.B - h / 3.f, rightColumn.R, rightColumn.B);
  const IRECT fitted = FitRectInRect(third, fourToOne, 0.5, 0.5);
  const float x = fitted.L, w = fitted.W();
  o.Gain = IRECT(x, fitted.T, x + 0.63f * w, fitted.B);
  o.Readout = IRECT(x + 0.75f * w, fitted.T, x + 1.05f * w, fitted.B);
  o.StrokeFill = FitRectInRect(leftColumn, IRECT(0.f, 0.f, 2.5f, 1.f), 0.5, 0.5);
  const float gap = o.Panel.B - o.StrokeFill.B;
  // The view control takes 80 % of the space under the stroke and fill part, centred: a gap of 10
  // gives a band of 8 with 1 above and below.
  const float band = 0.8f * gap;
  const float bandTop = o.StrokeFill.B + 0.5f * (gap - band);
  o.ViewControl = IRECT(o.StrokeFill.L, bandTop, o.StrokeFill.R, bandTop + band);
  return o;
}

IRECT BackdropShape(const IRECT& r, bool optionsOpen, double u) {
  if (!optionsOpen) return r;
  const float d = static_cast<float>(u);
  return IRECT(r.L + d, r.T + d, r.R, r.B - d);
}

IRECT AboutSquare(const IRECT& area) {
  // An area of 1000 x 600 gives a side of 420.
  const float side = 0.7f * std::min(area.W(), area.H());
  const float l = area.MW() - 0.5f * side, t = area.MH() - 0.5f * side;
  return IRECT(l, t, l + side, t + side);
}

IRECT CreditsBand(const IRECT& square) {
  return IRECT(square.L + 0.2f * square.W(), square.T + 0.8f * square.H(), square.L + 0.8f * square.W(),
               square.T + 0.98f * square.H());
}

Tabs PageTabs(const IRECT& logo, float x) {
  // The space between logo and tabs is reused as the space between the two tabs. With a logo 80
  // high and a gap of 10, both tabs are 50 wide and about 156.8 high.
  const double g = x - logo.R;
  const double t = logo.T;
  const double h = 2.5 * kPhi * (logo.B - logo.T);
  const double w = h / 6.47213595499958;
  Tabs tabs;
  tabs.Presets = IRECT(x, static_cast<float>(t), static_cast<float>(x + w), static_cast<float>(t + h / 2 - g / 2));
  tabs.Config = IRECT(x, static_cast<float>(t + h / 2 + g / 2), static_cast<float>(x + w), static_cast<float>(t + h));
  return tabs;
}

ikit::igfx::IPattern AccentGradient(const IRECT& c) {
  using ikit::igfx::IColor;
  using ikit::igfx::IColorStop;
  const IColor edge(255, 0x00, 0x7d, 0x8f), middle(255, 0x00, 0xfa, 0xb8);
  // Both end points share one x, which makes the gradient vertical; they come from this rectangle,
  // so a changed content needs a new pattern.
  return ikit::igfx::IPattern::MakeLinear(c.MW(), c.T, c.MW(), c.B,
                                          {IColorStop(edge, 0.f), IColorStop(middle, 0.5f), IColorStop(edge, 1.f)});
}

std::string ShortestRenderLengthText(const std::vector<SamplerRange>& ranges) {
  if (ranges.empty()) return "-";
  // Infinity loses to the first finite length, and the empty list has already returned. A range
  // 100 to 299 at speed 2 gives 200 x 2 + 100 - 0.5 = 499.5.
  double shortest = std::numeric_limits<double>::infinity();
  for (const SamplerRange& r : ranges)
    shortest = std::min(shortest, (r.Last - r.First + 1.0) * r.Speed + r.First - 0.5);
  return FixedText(shortest, 2, false);
}

}  // namespace VELMOR::MainLayout
