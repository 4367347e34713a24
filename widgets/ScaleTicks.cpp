// Drawing the tick lists of the scales.
// Thread: ui. Owns nothing.
#include "widgets/ScaleTicks.h"

#include <algorithm>

#include "foundation/RandomNumbers.h"
#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/TextDrawing.h"
#include "widgets/DebugDraw.h"

namespace VELMOR {

using ikit::igfx::IRECT;

namespace {

// Draws a scale's ticks in two passes outwards from the start tick. DrawScaleTicks hands DrawTick
// a shared index of the last accepted label, against which the next label is tested. Each pass
// sets that index anew, so the start tick and the one after it are not tested against each other.
// LabelRect and TextRect must be set, as calling an empty std::function throws.
bool Inside(const IRECT& inner, const IRECT& outer) {
  return inner.L >= outer.L && inner.T >= outer.T && inner.R <= outer.R && inner.B <= outer.B;
}

bool Overlaps(const IRECT& a, const IRECT& b, bool verticalOnly) {
  // Strict comparisons: labels that only touch, such as 0..10 and 10..20, do not overlap.
  const bool vertical = a.B > b.T && b.B > a.T;
  if (verticalOnly) return vertical;
  return vertical && a.R > b.L && b.R > a.L;
}

// One tick; `last` is the index of the last label drawn and follows it.
void DrawTick(ikit::igfx::IGfx& g, const ScaleTickList& list, int i, int& last, const ScaleTickStyle& s) {
  const int n = static_cast<int>(list.Ticks.size());
  if (i < 0 || i >= n || last < 0 || last >= n) return;
  const ScaleTick& tick = list.Ticks[static_cast<size_t>(i)];
  const IRECT label = s.LabelRect(tick.y);
  if (s.SkipOutside && !Inside(label, s.Bounds)) return;
  const bool zero = tick.dB == 0.f;
  const IRECT text = s.TextRect(label);
  if (s.Lines) {
    // Drawn before the overlap test, so a tick that loses its label keeps its line.
    g.DrawLine(zero ? s.ZeroColor : s.TickColor, s.Bounds.L, tick.y, s.LineEndX, tick.y,
               zero ? &s.ZeroBlend : &s.TickBlend, zero ? s.ZeroThickness : s.TickThickness);
  }
  // The first tick of a pass is itself the last one and must not be tested against its own label.
  if (i != last && Overlaps(s.LabelRect(list.Ticks[static_cast<size_t>(last)].y), label, s.VerticalOverlapOnly)) return;
  if (s.Labels) {
    DrawTextInRect(g, text, zero ? std::string("0") : FixedText(tick.dB, 2, false), s.Text,
                   zero ? &s.ZeroLabelBlend : &s.LabelBlend, zero ? 1.1f : 1.f);
  }
  last = i;
  if (DebugDrawSwitch) g.DrawRect(RandomOpaqueColour(), label);
}

}  // namespace

ikit::igfx::IColor RandomOpaqueColour() {
  const auto channel = [] { return static_cast<int>(RandomDouble(0.0, 255.0)); };
  return ikit::igfx::IColor(255, channel(), channel(), channel());
}

void DrawScaleTicks(ikit::igfx::IGfx& g, const ScaleTickList& list, const ScaleTickStyle& style) {
  const int n = static_cast<int>(list.Ticks.size());
  if (n == 0) return;
  const int start = list.Start;
  // Clamped so that a start outside the list still gives a valid index.
  int last = std::clamp(start, 0, n - 1);
  for (int i = start; i >= 0; --i) DrawTick(g, list, i, last, style);
  last = std::clamp(start + 1, 0, n - 1);
  for (int i = start + 1; i < n; ++i) DrawTick(g, list, i, last, style);
}

}  // namespace VELMOR
