// DataDrawer's drawing passes: the columns of the waveform, its segments and
// envelope paths, and the direct drawing of a sample vector.
// Thread: ui. Owns nothing beyond the drawer's column buffers.
#include <algorithm>
#include <cmath>

#include "graphics/IGfx.h"
#include "planes/DataPixelBridge.h"
#include "widgets/DataDrawer.h"

namespace VELMOR {

namespace {

using ikit::igfx::IStrokeStyle;

bool Finite(const ikit::igfx::IRECT& r) {
  return std::isfinite(r.L) && std::isfinite(r.T) && std::isfinite(r.R) && std::isfinite(r.B);
}

IStrokeStyle Stroke(int cap, int join) {
  IStrokeStyle s;
  s.mMiterLimit = 10.f;
  s.mCapOption = cap;
  s.mJoinOption = join;
  return s;
}

// Extremes of samples first..last (inclusive, within the data).
void Fold(const std::vector<double>& data, int64_t first, int64_t last, float& lo, float& hi) {
  // Starting from the first sample means that a range with last equal to first yields that one
  // sample as both extremes. The caller has to keep the indices within the data.
  lo = hi = static_cast<float>(data[static_cast<size_t>(first)]);
  for (int64_t i = first + 1; i <= last; ++i) {
    const float v = static_cast<float>(data[static_cast<size_t>(i)]);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
}

// Consecutive columns always touch: a column entirely above or below the
// previous one is stretched to reach it.
void Join(const DataDrawer::Column* previous, float& lo, float& hi) {
  // With a previous column of 0.1 to 0.3, a column of 0.5 to 0.7 becomes 0.3 to 0.7. The
  // comparison uses the neighbour's stored extremes, not its stretched ones, so the stretching
  // does not carry on from column to column.
  if (previous == nullptr) return;
  if (lo > previous->max) lo = previous->max;
  if (previous->min > hi) hi = previous->min;
}

}  // namespace

double DataDrawer::SamplesPerPixel() const {
  if (Bridge == nullptr || Bridge->Resolution == nullptr) return 0.0;
  const IRECT& plane = Bridge->Plane.Rect();
  const double extent = Bridge->Horizontal ? plane.W() : plane.H();
  // Resolution is the number of samples across the unzoomed extent: 96000 over 800 pixels at a Z
  // of 2 gives 60. A zero extent or zoom produces infinity or NaN, which is reported as 0, and
  // ComputeColumns then draws nothing.
  const double spp = (*Bridge->Resolution / extent) / Bridge->Current.Z;
  return std::isfinite(spp) && spp > 0.0 ? spp : 0.0;
}

float DataDrawer::ValueToY(double value, float centreY, const IRECT& clampTo) const {
  const double range = TopValue - BottomValue;
  // With the default top and bottom, a value of 0.5 gives a fraction of 0.75 and so lies a quarter
  // of Rect's height above centreY. Equal top and bottom values would divide by zero; they yield
  // fraction 0, half a height below the centre.
  const double fraction = range != 0.0 ? (value * Gain - BottomValue) / range : 0.0;
  const double y = centreY + (0.5 - fraction) * Rect.H();
  // Clamping happens in double before narrowing, and the limits come from clampTo although the
  // scale came from Rect. clampTo must have T no greater than B.
  return static_cast<float>(std::clamp(y, static_cast<double>(clampTo.T), static_cast<double>(clampTo.B)));
}

bool DataDrawer::ComputeColumns(const IRECT& drawRect) {
  WavePoints.clear();
  // SetData put this work off. The flag is cleared first so that the pyramid is built once per
  // SetData, not at every draw.
  if (mPyramidPending && Data != nullptr) {
    mPyramidPending = false;
    BuildPyramid(*Data);
  }
  if (Data == nullptr || Data->empty() || Bridge == nullptr || !Finite(drawRect)) return false;
  const std::vector<double>& data = *Data;
  const int64_t n = static_cast<int64_t>(data.size());
  const double spp = SamplesPerPixel();
  if (spp <= 0.0) return false;
  const double count = *Bridge->Resolution;
  // Columns lie 0.5 pixels apart, or 0.25 from 200 samples per pixel on. DrawWaveform repeats the
  // same threshold for its stroke width, so the two must change together.
  const int columnsPerPixel = spp >= 200.0 ? 4 : 2;
  const double step = 1.0 / columnsPerPixel;
  // The columns run from the first sample to the last, cut to drawRect. Data shorter than
  // Resolution therefore ends before the right end of the view instead of being stretched over it.
  const double startX = std::max(Bridge->DataToPixel(0.0), static_cast<double>(drawRect.L));
  const double endX = std::min(Bridge->DataToPixel(static_cast<double>(n - 1) / count), static_cast<double>(drawRect.R));
  if (!std::isfinite(startX) || !std::isfinite(endX) || endX < startX) return false;

  // A pyramid built from other data (an owner that changed its samples
  // without SetData) would draw the old waveform: fold directly instead.
  const bool pyramid = Pyramid.IsUsable() && Pyramid.Written() == n;
  // The mapping is linear along a horizontal axis: taken once, not per column.
  const IRECT dataRect = Bridge->GetDataRect(true);
  const bool linear = Bridge->Horizontal && dataRect.W() != 0.f;
  const auto sampleAt = [&](double x) {
    // Turns a pixel position into a fractional sample index. The linear form needs a data
    // rectangle with a width; otherwise the bridge is asked for each position.
    return count * (linear ? (x - dataRect.L) / dataRect.W() : Bridge->PixelToData(x));
  };
  // The extra one counts the column at startX itself: 10 pixels at a step of 0.5 make 21 columns.
  const int64_t columns = static_cast<int64_t>(std::floor((endX - startX) / step)) + 1;
  WavePoints.reserve(static_cast<size_t>(columns));
  for (int64_t k = 0; k < columns; ++k) {
    const double x = startX + static_cast<double>(k) * step;
    const int64_t first = std::clamp<int64_t>(static_cast<int64_t>(std::floor(sampleAt(x))), 0, n - 1);
    Column c;
    c.x = static_cast<float>(x);
    if (pyramid) {
      // The sample at the column's right end belongs to the next column: a span from 10.0 to 12.0
      // reads samples 10 and 11. The maximum below keeps at least one sample when rounding or
      // clamping would leave the range empty.
      int64_t last = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(sampleAt(x + step))) - 1, 0, n - 1);
      last = std::max(last, first);
      Pyramid.Query(first, last, &c.min, &c.max);
    } else {
      int64_t last = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(sampleAt(x + step))), 0, n - 1);
      // Up to one sample per pixel the span is shortened so that a column does not blend in its
      // neighbour: from 10 to 11, 10 + 0.33 * 1 truncates back to sample 10.
      if (spp <= 1.0) last = static_cast<int64_t>(std::trunc(first + ZoomedInSpan * std::abs(last - first)));
      last = std::clamp<int64_t>(last, first, n - 1);
      Fold(data, first, last, c.min, c.max);
    }
    WavePoints.push_back(c);
  }
  return !WavePoints.empty();
}

void DataDrawer::DrawWaveform(IGfx& g, const IRECT& drawRect, bool filled, float centreY) {
  if (!ComputeColumns(drawRect)) return;
  // The test is for exactly -1, so other negative centre lines are used as given.
  const float cy = centreY != -1.f ? centreY : Rect.T + Rect.H() * CenterFraction;
  const double spp = SamplesPerPixel();
  // One and a half times the column spacing, 0.75 or 0.375 pixels, so that neighbouring strokes
  // overlap and leave no gaps.
  const float strokeWidth = 1.5f / (spp >= 200.0 ? 4.f : 2.f);
  if (spp <= 1.0 || spp >= 200.0) {
    DrawSegments(g, drawRect, cy, filled, strokeWidth);
  } else {
    DrawEnvelope(g, drawRect, cy, filled, strokeWidth);
  }
}

void DataDrawer::DrawSegments(IGfx& g, const IRECT& drawRect, float cy, bool filled, float strokeWidth) {
  g.PathClear();
  g.PathMoveTo(WavePoints.front().x, cy);
  for (size_t i = 0; i < WavePoints.size(); ++i) {
    const Column& c = WavePoints[i];
    float lo = c.min;
    float hi = c.max;
    // lo and hi are copies, so joining leaves WavePoints unchanged for the next column's
    // comparison.
    Join(i > 0 ? &WavePoints[i - 1] : nullptr, lo, hi);
    float yHi = ValueToY(hi, cy, drawRect);
    float yLo = ValueToY(lo, cy, drawRect);
    // Silence or a constant value would give a stroke of no length; it gets one pixel. This comes
    // after the clamping, so at the lower edge the stroke may reach past drawRect.
    if (yLo - yHi < 1.f) yLo = yHi + 1.f;
    if (filled) {
      yHi = std::min(yHi, cy);
      yLo = std::max(yLo, cy);
    }
    g.PathMoveTo(c.x, yHi);
    g.PathLineTo(c.x, yLo);
  }
  const IBlend full(ikit::igfx::kBlendDefault, 1.f);
  g.PathStroke(WaveColor.GetPattern(), strokeWidth, Stroke(0, 0), &full);
}

void DataDrawer::DrawEnvelope(IGfx& g, const IRECT& drawRect, float cy, bool filled, float strokeWidth) {
  const auto clampY = [&](float y) { return std::clamp(y, drawRect.T, drawRect.B); };
  // The smaller y is looked up rather than taken from max, because a negative gain or swapped top
  // and bottom values turn the order round. When filled, the edge also stays at least half a pixel
  // above the centre line, which with the matching bottom edge leaves a visible line in silence.
  const auto top = [&](const Column& c) {
    const float ya = ValueToY(c.min, cy, drawRect), yb = ValueToY(c.max, cy, drawRect);
    return filled ? clampY(std::min({ya, yb, cy - 0.5f})) : std::min(ya, yb);
  };
  const auto bottom = [&](const Column& c) {
    const float ya = ValueToY(c.min, cy, drawRect), yb = ValueToY(c.max, cy, drawRect);
    return filled ? clampY(std::max({ya, yb, cy + 0.5f})) : std::max(ya, yb);
  };
  g.PathClear();
  g.PathMoveTo(WavePoints.front().x, top(WavePoints.front()));
  for (size_t i = 1; i < WavePoints.size(); ++i) g.PathLineTo(WavePoints[i].x, top(WavePoints[i]));
  // The outline went along the tops from left to right and comes back along the bottoms, so that
  // closing it gives one simple band. The condition decrements the unsigned index before use,
  // which lets the loop include 0 without wrapping.
  for (size_t i = WavePoints.size(); i-- > 0;) g.PathLineTo(WavePoints[i].x, bottom(WavePoints[i]));
  g.PathClose();
  const ikit::igfx::IPattern pattern = WaveColor.GetPattern();
  g.PathFill(pattern);
  if (filled) return;
  g.PathClear();
  // In outline mode the band has no thickness where a column's extremes are equal, so a line
  // through the middles is stroked over it to keep the waveform visible there.
  for (size_t i = 0; i < WavePoints.size(); ++i) {
    const Column& c = WavePoints[i];
    const float middle = (ValueToY(c.min, cy, drawRect) + ValueToY(c.max, cy, drawRect)) * 0.5f;
    if (i == 0) {
      g.PathMoveTo(c.x, middle);
    } else {
      g.PathLineTo(c.x, middle);
    }
  }
  const IBlend full(ikit::igfx::kBlendDefault, 1.f);
  g.PathStroke(pattern, strokeWidth, Stroke(1, 1), &full);
}

void DataDrawer::DrawData(IGfx& g, const IRECT& rect, const std::vector<double>& samples,
                          const ikit::igfx::IPattern& pattern, const IBlend& blend) {
  if (samples.empty() || !Finite(rect) || !(rect.W() > 0.f) || !(rect.H() > 0.f)) return;
  const float cy = (rect.T + rect.B) * 0.5f;
  const int64_t n = static_cast<int64_t>(samples.size());
  const double width = rect.R - rect.L;
  const auto indexAt = [&](double x) {
    const double fraction = width != 0.0 ? (x - rect.L) / width : 0.0;
    // Five samples across 100 pixels: x at 60 gives 4 * 0.6 = 2.4, hence sample 2. Positions past
    // the right edge clamp to the last sample.
    return static_cast<int64_t>(std::trunc(std::clamp((n - 1) * fraction, 0.0, static_cast<double>(n - 1))));
  };
  DataPoints.clear();
  const double right = std::ceil(rect.R);
  for (int64_t k = 0;; ++k) {
    // Computed from k instead of summed up, so no rounding error builds up over a wide rectangle.
    // The first x is rect.L, which is below the limit, so DataPoints has at least one column for
    // front() below.
    const double x = rect.L + 0.25 * static_cast<double>(k);
    if (x > right) break;
    Column c;
    c.x = static_cast<float>(x);
    Fold(samples, indexAt(x), std::max(indexAt(x), indexAt(x + 0.25)), c.min, c.max);
    DataPoints.push_back(c);
  }

  // +1 at the top edge, -1 at the bottom edge, as in every other waveform.
  const auto height = [&](float v) {
    return std::clamp(rect.T + (rect.B - rect.T) * (1.f - v) * 0.5f, rect.T, rect.B);
  };
  // Of the caller's blend only the weight is used. It is applied to the strokes, and the finished
  // layer is painted without a blend, so the weight does not count twice.
  const IBlend strokeBlend(ikit::igfx::kBlendDefault, blend.mWeight);
  const IStrokeStyle style = Stroke(0, 0);
  g.BeginLayer(nullptr, rect, true, 2);
  g.PathClear();
  g.PathMoveTo(DataPoints.front().x, cy);
  int batch = 0;
  for (size_t i = 0; i < DataPoints.size(); ++i) {
    const Column& c = DataPoints[i];
    float lo = c.min;
    float hi = c.max;
    Join(i > 0 ? &DataPoints[i - 1] : nullptr, lo, hi);
    const float yTop = height(hi);
    float yBottom = height(lo);
    if (yBottom - yTop < 1.f) yBottom = yTop + 1.f;
    g.PathMoveTo(c.x, std::min(cy, yTop));
    g.PathLineTo(c.x, std::max(cy, yBottom));
    // Strokes go out in batches so that one path never grows long.
    if (batch > 50) {
      g.PathStroke(pattern, 0.45f, style, &strokeBlend);
      g.PathClear();
      batch = 0;
    }
    ++batch;
  }
  // Strokes the columns added since the last full batch.
  g.PathStroke(pattern, 0.45f, style, &strokeBlend);
  ikit::igfx::ILayerPtr layer = g.EndLayer();
  if (layer) g.PaintLayer(layer, nullptr);
}

}  // namespace VELMOR
