// GainScale: the linear gain mapping, its tick lists and drawing.
// Thread: ui. Owns its tick lists.
#include "widgets/GainScale.h"

#include <algorithm>
#include <cmath>

#include "graphics/IGfx.h"
#include "planes/TextDrawing.h"

namespace VELMOR {

using ikit::igfx::IRECT;

namespace {
// Upper bound on the ticks of one side. With Range 10, Zoom 1000 and the edge extension, a side
// starts at 10000 dB in steps of 6 and would need over 1600 ticks; the loop then keeps the
// outermost 1000.
constexpr int kMostGainTicks = 1000;
}

float GainScale::SafeZoom() const {
  const float z = std::isfinite(Zoom) ? Zoom : 1.f;
  return std::max(z, 1e-8f);
}

// Pixels grow downwards, so positive gains lie above the zero line: with Rect 0..100, Range 10 and
// Zoom 1, 5 dB gives 50 - 50 * 5 / 10 = 25. PixelToGain is the inverse, and neither clamps to the
// rect.
float GainScale::GainToPixel(float dB) const {
  const float span = Range * SafeZoom();
  if (span == 0.f) return CentreY();
  return CentreY() - (Rect.H() / 2.f) * dB / span;
}

float GainScale::PixelToGain(float y) const {
  const float half = Rect.H() / 2.f;
  if (half == 0.f) return 0.f;
  return (CentreY() - y) / half * Range * SafeZoom();
}

// A quarter of the visible range, truncated, then rounded up to a multiple of 3 and clamped: 10 dB
// gives 2, then 3; 3 dB gives 0, then 1; 40 dB gives 12, then 6.
float GainScale::Step() const {
  const float s = std::ceil(std::trunc(Range * SafeZoom() * 0.25f) / 3.f) * 3.f;
  return std::clamp(s, 1.f, 6.f);
}

IRECT GainScale::LabelRect(float y) const {
  const float hl = ScaleLabelHeight(LabelWidth);
  return IRECT(Rect.R - 0.9f * LabelWidth, y - hl / 2.f, Rect.R, y + hl / 2.f);
}

void GainScale::UpdateTicks() {
  Upper.Clear();
  Lower.Clear();
  // Written as negated comparisons so that a NaN size also leaves both lists empty.
  if (!(Rect.W() > 1.f) || !(Rect.H() > 1.f)) return;
  const float s = Step();
  const float hl = ScaleLabelHeight(LabelWidth);
  const float cy = CentreY();

  float v = Range;
  if (ExtendToVisibleEdge) {
    const float top = std::ceil(PixelToGain(Rect.T));
    // Extends by whole steps, so the ticks stay in line with Range: at Range 10 and Zoom 2 the
    // step is 6 and the top 20, so v becomes 16 and the ticks run 16, 10, 4.
    if (top > v) v += s * std::trunc(std::ceil(top - v) / s);
  }
  // Ticks stop one label height short of the zero line, which leaves room for the "0" that Draw
  // writes there.
  const float upperLimit = PixelToGain(cy - hl);
  for (int n = 0; n < kMostGainTicks && v >= upperLimit; ++n, v -= s) Upper.Ticks.push_back({GainToPixel(v), v});
  Upper.Start = std::max(0, static_cast<int32_t>(Upper.Ticks.size()) - 1);

  v = -Range;
  if (ExtendToVisibleEdge) {
    const float bottom = std::floor(PixelToGain(Rect.B));
    if (bottom < v) v += s * std::trunc(std::floor(bottom - v) / s);
  }
  const float lowerLimit = PixelToGain(cy + hl);
  for (int n = 0; n < kMostGainTicks && lowerLimit >= v; ++n, v += s) Lower.Ticks.push_back({GainToPixel(v), v});
  Lower.Start = std::max(0, static_cast<int32_t>(Lower.Ticks.size()) - 1);
}

void GainScale::Draw(ikit::igfx::IGfx& g) {
  UpdateTicks();
  ScaleTickStyle s;
  s.TickColor = TickColor;
  s.ZeroColor = ZeroColor;
  s.TickThickness = TickThickness;
  s.ZeroThickness = ZeroThickness;
  s.TickBlend = TickBlend;
  s.ZeroBlend = ZeroBlend;
  s.LabelBlend = TickBlend;
  s.ZeroLabelBlend = ZeroBlend;
  s.Text = Text;
  s.VerticalOverlapOnly = true;
  s.Bounds = Rect;
  s.LineEndX = Rect.R - LabelWidth;
  s.LabelRect = [this](float y) { return LabelRect(y); };
  s.TextRect = [](const IRECT& label) { return label; };
  DrawScaleTicks(g, Upper, s);
  DrawScaleTicks(g, Lower, s);
  DrawTextInRect(g, LabelRect(CentreY()), "0", Text, &TickBlend, 1.f);
}

}  // namespace VELMOR
