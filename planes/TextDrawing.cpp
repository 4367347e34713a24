// Text measuring, fitting and DrawTextInRect.
// Thread: ui. Owns nothing beyond the layer each call begins and releases.
#include "planes/TextDrawing.h"

#include <algorithm>
#include <vector>

#include "foundation/StringUtils.h"
#include "foundation/TextDecoding.h"
#include "foundation/TextFit.h"
#include "graphics/IGfx.h"

namespace VELMOR {

using ikit::igfx::IGfx;
using ikit::igfx::IRECT;
using ikit::igfx::IText;

// Chooses font sizes by measuring a text once at a trial size and scaling the result to the
// rectangle, then draws at the chosen size. DrawTextInRect fits either one line, limited by the
// cap size, or several lines sharing the smallest fitted size, and paints them through a layer.
// Text is decoded both before measuring and before drawing, so the two see the same characters.
IText DefaultTextStyle() { return IText(14.f); }

IRECT MeasureText(IGfx& g, const std::string& text, const IText& style) {
  IRECT result;
  MeasureTextWithStyle(g, style, text, result);
  return result;
}

void MeasureTextWithStyle(IGfx& g, IText style, const std::string& text, IRECT& result) {
  if (style.mSize < 1.f) style.mSize = 1.f;
  const std::string normal = DecodeText(text);
  g.MeasureText(style, normal.c_str(), result);
}

IText FitTextToRect(IGfx& g, const IRECT& r, const std::string& text, const IText* style, float factor) {
  IText fitted = style != nullptr ? *style : DefaultTextStyle();
  const double w = r.W(), h = r.H();
  fitted.mSize = static_cast<float>(h);
  const IRECT m = MeasureText(g, text, fitted);
  if (m.W() <= 0.f || m.H() <= 0.f) {
    // Nothing measurable (an empty text): the height alone limits the size.
    fitted.mSize = static_cast<float>(h) * factor;
    return fitted;
  }
  // Assumes the extent grows in proportion to the size. In a 100 x 20 rectangle, a text measuring
  // 200 x 24 at size 20 gets ratio 0.5, so size 10 before the factor.
  double ratio = w / m.W();
  if (m.H() * ratio > h) ratio = h / m.H();
  fitted.mSize = static_cast<float>(h * ratio) * factor;
  return fitted;
}

namespace {

bool Drawable(IGfx& g, const IRECT& r) {
  if (r.W() < 1.f || r.H() < 1.f) return false;
  const float width = static_cast<float>(g.Width()), height = static_cast<float>(g.Height());
  if (r == IRECT(0.f, 0.f, width, height)) return true;
  return r.L < width && r.R > 0.f && r.T < height && r.B > 0.f;
}

}  // namespace

// Same fit as FitTextToRect, but for a fixed letter, so the limits built on it do not depend on
// the text drawn.
float CapSize(IGfx& g, const IRECT& r, IText style, float factor) {
  const double w = r.W(), h = r.H();
  style.mSize = static_cast<float>(h);
  const IRECT a = MeasureText(g, "A", style);
  if (a.W() <= 0.f || a.H() <= 0.f) return static_cast<float>(h) * factor;
  double ratio = w / a.W();
  if (a.H() * ratio > h) ratio = h / a.H();
  return static_cast<float>(h * ratio) * factor;
}

void DrawTextInRect(IGfx& g, const IRECT& r, const std::string& text, const IText& style,
                    const ikit::igfx::IBlend* blend, float sizeFactor, bool stackLines, const std::string& separator,
                    double minFactor, double maxFactor, bool clip, const void*, bool* truncated) {
  // `truncated` is written only in the one-line branch, so callers should initialise it: this
  // return and the several-line branch leave it as it was.
  if (!Drawable(g, r)) return;
  g.SaveTransform();
  IText drawn = style;
  std::string line = text;
  std::vector<std::string> lines;
  std::vector<IRECT> slices;
  float size = 0.f;
  if (!separator.empty()) {
    lines = Split(text, separator);
    // Keeps the line count at 1 or more, as it is a divisor below.
    if (lines.empty()) lines.push_back(text);
    const double n = static_cast<double>(lines.size());
    const double h = r.H();
    size = std::numeric_limits<float>::max();
    for (size_t i = 0; i < lines.size(); ++i) {
      const IRECT slice(r.L, static_cast<float>(r.T + i * h / n), r.R, static_cast<float>(r.T + (i + 1) * h / n));
      slices.push_back(slice);
      size = std::min(size, FitTextToRect(g, slice, lines[i], &style, sizeFactor).mSize);
    }
  } else {
    const float cap = CapSize(g, r, style, sizeFactor);
    const float fitted = FitTextToRect(g, r, text, &style, sizeFactor).mSize;
    const double low = cap * minFactor, high = cap * maxFactor;
    // std::clamp requires ordered limits, which a negative or swapped factor would break. With cap
    // 20 and factors 0.5 and 0.8 the range is 10..16, so a fitted 8 becomes 10.
    size = static_cast<float>(std::clamp(static_cast<double>(fitted), std::min(low, high), std::max(low, high)));
    // In that example the lower limit 10 exceeds the fitted 8, so the whole text would overflow
    // and is shortened.
    if (truncated != nullptr) {
      *truncated = cap * minFactor > fitted;
      if (*truncated) {
        IText measuring = style;
        measuring.mSize = std::max(size, 1.f);
        IRECT measured;
        int best = 0;
        FitTextWithEllipsis(text, g, measuring, measured, r, best, 0, static_cast<int>(text.size()));
        // The cut is made in the raw text; decoding follows when the line is drawn.
        line = text.substr(0, static_cast<size_t>(best)) + "...";
      }
    }
  }

  g.BeginLayer(nullptr, r, false);
  if (clip) g.SetClipRect(r);
  // Stacking below uses this limited size, not the fitted one.
  drawn.mSize = std::clamp(size, 1.f, 500.f);
  if (separator.empty()) {
    const std::string normal = DecodeText(line);
    if (!normal.empty()) g.BackendDrawText(drawn, normal.c_str(), r, blend);
  } else {
    float top = r.T;
    for (size_t i = 0; i < lines.size(); ++i) {
      IRECT slice = slices[i];
      if (stackLines) {
        // Lines become as high as the font: at size 12 from top 0 they take 0..12, 12..24 and so
        // on, leaving the rest of r empty.
        slice = IRECT(r.L, top, r.R, top + drawn.mSize);
        top = slice.B;
      }
      const std::string normal = DecodeText(lines[i]);
      // An empty line draws nothing but still takes up its slice.
      if (!normal.empty()) g.BackendDrawText(drawn, normal.c_str(), slice, blend);
    }
  }
  ikit::igfx::ILayerPtr layer = g.EndLayer();
  if (layer) g.PaintLayer(layer, nullptr);
  // Pairs with SaveTransform above; a return added in between would have to restore too.
  g.RestoreTransform();
}

}  // namespace VELMOR
