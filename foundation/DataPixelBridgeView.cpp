// Tag text of a data-to-pixel view and the view a bridge resets to.
// Thread: any. Owns nothing.
#include "foundation/DataPixelBridgeView.h"

#include <cmath>
#include <limits>

#include "foundation/StringUtils.h"

namespace VELMOR {

// Writes a view as tagged numbers, reads it back with validation, and computes the view that
// leaves margins around the data. Resetting starts from a default view, turns the margins into
// pixel positions, has BridgeViewFromPixels solve for the matching view, and then pulls the result
// back into sight. PSP and PEP place the data's start and end as fractions of the plane, measured
// upward from the bottom on an inverted vertical axis. Views with non-finite numbers are refused
// on reading and replaced by the default on resetting.
std::string BridgeViewToText(const DataPixelBridgeView& view) {
  return Tag("Z", ToStringFixed(view.Z)) + Tag("PSP", ToStringFixed(view.PSP)) + Tag("PEP", ToStringFixed(view.PEP)) +
         Tag("DS", ToStringFixed(view.DS)) + Tag("DE", ToStringFixed(view.DE));
}

std::optional<DataPixelBridgeView> BridgeViewFromText(const StorageItem& node, std::string_view text,
                                                      const DataPixelBridgeView& previous) {
  // Separates two cases: an absent tag takes its fallback, while a tag without a usable number
  // yields NaN and makes the whole view fail below.
  constexpr double kInvalid = std::numeric_limits<double>::quiet_NaN();
  auto read = [&](std::string_view name, double missing) {
    const StorageItem* item = node.Find(name);
    return item == nullptr ? missing : item->GetFiniteDouble(text, kInvalid);
  };
  DataPixelBridgeView view;
  // A missing zoom becomes 1 instead of the previous zoom, unlike the other four fields.
  view.Z = read("Z", 1.0);
  view.PSP = read("PSP", previous.PSP);
  view.PEP = read("PEP", previous.PEP);
  view.DS = read("DS", previous.DS);
  view.DE = read("DE", previous.DE);
  for (double v : {view.Z, view.PSP, view.PEP, view.DS, view.DE}) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  // The text keeps 16 decimals: a zoom or a span smaller than this would be
  // written as 0 (or its ends as one number) and the view would not read back.
  constexpr double kSmallestSpan = 1e-12;
  // Also refuses a reversed view, where PEP lies before PSP.
  if (!(view.PEP - view.PSP >= kSmallestSpan) || !(view.Z >= kSmallestSpan)) return std::nullopt;
  return view;
}

namespace {

using ikit::igfx::IRECT;

bool Finite(const DataPixelBridgeView& v) {
  return std::isfinite(v.Z) && std::isfinite(v.PSP) && std::isfinite(v.PEP) && std::isfinite(v.DS) &&
         std::isfinite(v.DE);
}

// The data's rectangle on the plane (unclamped), as the bridge gives it.
IRECT DataRect(const BridgeAxis& axis, const DataPixelBridgeView& view) {
  const IRECT& p = axis.Plane;
  const auto pixel = [&](double u) -> double {
    if (axis.Horizontal) return p.L + p.W() * u;
    return axis.Inverted ? p.B - p.H() * u : p.T + p.H() * u;
  };
  const double start = pixel(view.PSP);
  const double end = pixel(view.PEP);
  if (axis.Horizontal) return IRECT(static_cast<float>(start), p.T, static_cast<float>(end), p.B);
  // On an inverted axis the end lies above the start, so the two swap to keep top above bottom:
  // with T = 0 and B = 100, PSP = 0 and PEP = 0.5 give 50 to 100.
  if (axis.Inverted) return IRECT(p.L, static_cast<float>(end), p.R, static_cast<float>(start));
  return IRECT(p.L, static_cast<float>(start), p.R, static_cast<float>(end));
}

}  // namespace

void KeepBridgeViewVisible(DataPixelBridgeView& view, double minVisible) {
  // The span is preserved in each branch; the view is shifted, never resized.
  const double d = view.PEP - view.PSP;
  const double m = minVisible;
  // Data wider than the minimum must keep m inside the plane: with m = 0.1, a view from 0.95 to
  // 1.95 moves to 0.9 to 1.9.
  if (d > m) {
    if (view.PSP > 1.0 - m) {
      view.PSP = 1.0 - m;
      view.PEP = 1.0 - m + d;
    } else if (view.PEP < m) {
      view.PEP = m;
      view.PSP = m - d;
    }
  } else {
    // Data no wider than the minimum keeps half its own span inside: d = 0.04 at PSP = 0.99 moves
    // to 0.98.
    if (view.PSP > 1.0 - d / 2.0) {
      view.PSP = 1.0 - d / 2.0;
      view.PEP = view.PSP + d;
    } else if (view.PEP < d / 2.0) {
      view.PEP = d / 2.0;
      view.PSP = d / 2.0 - d;
    }
  }
}

DataPixelBridgeView BridgeViewFromPixels(const IRECT& p, bool horizontal, bool inverted, double extent, double n,
                                         double a, double b, double c, double d, const DataPixelBridgeView& current) {
  // Pixel distance along the axis direction; inverted pixels decrease from c to d, so the operands
  // swap to keep it positive.
  const double s = (!horizontal && inverted) ? c - d : d - c;
  DataPixelBridgeView v = current;
  // Pixels per step relative to the unzoomed extent / n: 10 steps on 100 pixels, mapped to 10 ...
  // 90, give 8 / 10 = 0.8.
  v.Z = s / (b - a) / (extent / n);
  const double k = (n / extent) * (1.0 / v.Z);
  const double start = c - a / k;
  const double end = (n - b) / k + d;
  if (horizontal) {
    v.PSP = (start - p.L) / p.W();
    v.PEP = (end - p.L) / p.W();
    // The plane's edges as fractions of the data span: with the plane at 0 ... 100 and data at 10
    // ... 90, DS = -0.125 and DE = 1.125.
    v.DS = (p.L - start) / (end - start);
    v.DE = (p.R - start) / (end - start);
  } else if (inverted) {
    v.PSP = (p.B - start) / p.H();
    v.PEP = (p.B - end) / p.H();
    v.DS = (start - p.B) / (start - end);
    v.DE = (start - p.T) / (start - end);
  } else {
    v.PSP = (start - p.T) / p.H();
    v.PEP = (end - p.T) / p.H();
    v.DS = (p.B - start) / (end - start);
    v.DE = (p.T - start) / (end - start);
  }
  return v;
}

DataPixelBridgeView ResetBridgeView(const BridgeAxis& axis, int32_t steps,
                                    const std::function<void(DataPixelBridgeView&)>& adjust) {
  const DataPixelBridgeView current{};
  const IRECT& p = axis.Plane;
  const double extent = axis.Horizontal ? p.W() : p.H();
  // The scroll by the margins, in float pixels as the bridge scrolls.
  const float a = static_cast<float>(extent * axis.MarginStart);
  // Negative, since the end margin moves the data's end back toward its start.
  const float b = static_cast<float>(-extent * axis.MarginEnd);
  if (a == 0.f && b == 0.f) return current;
  const IRECT d = DataRect(axis, current);
  double c0;
  double c1;
  if (axis.Horizontal) {
    c0 = d.L + a;
    c1 = d.R + b;
  } else if (axis.Inverted) {
    // The start is at the bottom here, so both signs flip: B = 100 with a = 10 gives 90, T = 0
    // with b = -10 gives 10.
    c0 = d.B - a;
    c1 = d.T - b;
  } else {
    c0 = d.T + a;
    c1 = d.B + b;
  }
  // The view that maps data steps 0 ... steps onto pixels c0 ... c1.
  DataPixelBridgeView v =
      BridgeViewFromPixels(p, axis.Horizontal, axis.Inverted, extent, steps, 0.0, steps, c0, c1, current);
  // Catches, for example, zero steps, where the divisions yield NaN.
  if (!Finite(v)) return current;
  KeepBridgeViewVisible(v, axis.MinVisible);
  // Runs after the visibility step, so its changes get no second pass through that; only
  // finiteness is checked again.
  if (adjust) adjust(v);
  return Finite(v) ? v : current;
}

}  // namespace VELMOR
