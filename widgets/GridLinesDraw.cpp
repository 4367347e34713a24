// GridLines drawing: line weights, labels and the fly label.
// Thread: ui (inside the planes' draw callbacks). Owns nothing.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "planes/TextDrawing.h"
#include "widgets/DebugDraw.h"
#include "widgets/GridLines.h"
#include "widgets/ScaleTicks.h"

namespace VELMOR {

namespace {

using ikit::igfx::IColor;

bool IsWhole(double v) { return std::isfinite(v) && std::floor(v) == v; }

// Scales the alpha alone and truncates it: 255 at 0.9 is 229.5 and becomes 229. The clamp holds
// the result in 0..255 for larger factors.
IColor WithAlphaFactor(IColor c, double factor) {
  c.A = static_cast<int>(std::clamp(std::trunc(c.A * factor), 0.0, 255.0));
  return c;
}

}  // namespace

// Below a whole note the sixteenths decide: at unit 1/8, index 8 is sixteenth 16 and a bar, index
// 2 is sixteenth 4 and a beat, index 3 is sixteenth 6 and minor.
GridLines::Weight GridLines::LineWeight(const Line& line) const {
  if (GridUnit.Denominator > GridUnit.Numerator) {
    if (line.OnSixteenth && IsWhole(line.Sixteenths / 16.0)) return Weight::Bar;
    if (IsWhole(line.Sixteenths / 4.0)) return Weight::Beat;
    return Weight::Minor;
  }
  // For units of a whole note or longer, each fourth unit counts as a bar and the others as beats,
  // so Minor does not occur here.
  return IsWhole(std::floor(line.Absolute / UnitLength) / 4.0) ? Weight::Bar : Weight::Beat;
}

std::string GridLines::LineTimeText(double ms) const {
  const double t = std::round(ms * 10.0) / 10.0;
  if (UseTimeText) return MsToTimeText(t, LargestTimeUnit, SmallestTimeUnit);
  return FixedText(t, 0, false) + " ms";
}

// The time text gets the unrounded milliseconds, unlike LineTimeText, which rounds to a tenth for
// both forms.
std::string GridLines::FlyTimeText(double ms) const {
  if (UseTimeText) return MsToTimeText(ms, LargestTimeUnit, SmallestTimeUnit);
  return FixedText(std::round(ms * 10.0) / 10.0, 1, false) + " ms";
}

// Draws the lines as the last UpdateGrid left them and computes no positions, so a changed view
// needs UpdateGrid before the redraw.
void GridLines::Draw(ikit::igfx::IGfx& g) {
  if (!Enabled || Lines.empty() || Bridge == nullptr) return;
  const IRECT& plane = Bridge->Plane.Rect();
  for (const Line& line : Lines) {
    const Weight weight = LineWeight(line);
    const double factor = weight == Weight::Bar ? 0.9 : (weight == Weight::Beat ? 0.6 : 0.4);
    // Truncation turns the default 0.2 and 0.4 into 0 and leaves 1 for bars, so by default minor
    // lines and beats differ in alpha alone.
    const float thickness =
        std::trunc(weight == Weight::Bar ? BarThickness : (weight == Weight::Beat ? BeatThickness : MinorThickness));
    const IColor colour = WithAlphaFactor(LineColor, factor);
    const float x = static_cast<float>(line.X);
    // An unlabelled line starts below the label band; a labelled one is raised to the plane's top
    // so that it runs beside its text.
    float top = plane.T + LabelBand;
    if (line.Labelled) {
      const IColor text = DebugDrawSwitch ? RandomOpaqueColour() : LabelColor;
      const ikit::igfx::IText style(16.f, text, "Roboto-Regular", ikit::igfx::kAlignNear, ikit::igfx::kVAlignMiddle);
      const IRECT& r = line.LabelRect;
      const IRECT upper(r.L, r.T, r.R, r.MH());
      const IRECT lower(r.L, r.MH(), r.R, r.B);
      DrawTextInRect(g, upper, BarBeatText(line.Sixteenths), style, &LabelBlend);
      DrawTextInRect(g, lower, LineTimeText(SamplesToMs(line.Absolute)), style, &LabelBlend);
      top = plane.T;
    }
    g.DrawLine(colour, x, top, x, plane.B, &LineBlend, thickness);
  }
}

void GridLines::DrawFlyLabel(ikit::igfx::IGfx& g) {
  // Comes before the early returns, so the label's hidden state follows the grid plane even when
  // nothing is drawn.
  FlyLabel.Hide(GridPlane.Hidden);
  if (!Enabled || !FlyLabelEnabled || Bridge == nullptr || TimelineOffset == nullptr) return;
  float mx = 0.f, my = 0.f;
  g.GetMouseLocation(mx, my);
  const IRECT& grid = GridPlane.Rect();
  if (grid.L == 0.f && grid.T == 0.f && grid.R == 0.f && grid.B == 0.f) return;
  if (!(mx >= grid.L && mx < grid.R && my >= grid.T && my < grid.B)) return;

  // SampleAtPixel counts from the view's first sample, so the offset turns it into a timeline
  // position. Positions before the timeline's start show as 0.
  const double ms = SamplesToMs(std::max(0.0, SampleAtPixel(mx) + *TimelineOffset));
  const std::string text = FlyTimeText(ms);
  const ikit::igfx::IText style(LabelBand * 0.5f * 0.8f, FlyTextColor, "Roboto-Regular");
  // The extra 12 pixels are the horizontal padding around the text. The box takes the lower half
  // of the label band: with a band of 50 it is 25 high and the text size is 20.
  const float width = MeasureText(g, text, style).W() + 12.f;
  const float height = LabelBand / 2.f;
  const float top = grid.T + LabelBand / 2.f;
  float left = mx;
  // Near the right edge the box slides left: on a grid from 0 to 800, a box 90 wide at pointer 750
  // starts at 710. The left limit is applied last, so a box wider than the grid starts at the
  // grid's left edge.
  if (left + width > grid.R) left = grid.R - width;
  left = std::max(left, grid.L);
  const IRECT box(left, top, left + width, top + height);
  g.FillRoundRect(FlyBoxColor, box, 0.2f * std::min(box.W(), box.H()));
  if (box.W() > 3.f && box.H() > 3.f && !text.empty()) g.DrawMultiLineText(style, text.c_str(), box);
}

}  // namespace VELMOR
