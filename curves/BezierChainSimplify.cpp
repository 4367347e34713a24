// The simplification of a curve under its tolerance slider: a stretch of
// the curve (the selection, or all of it) is sampled once, and every slider
// position rebuilds the stretch from those samples with fewer points, so
// moving the slider back and forth never compounds. A press outside the
// slider applies the last position and ends it.
// Thread: ui.
#include "curves/BezierChain.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/StringUtils.h"
#include "graphics/IGfx.h"
#include "planes/RectHelpers.h"

namespace VELMOR {

using ikit::igfx::IRECT;

namespace {

// Above every ordinary plane (the largest int less ten).
constexpr int kSliderZIndex = INT_MAX - 10;
// Slider position v gives the tolerance min + (max - min) v^kToleranceCurve,
// so the middle of the slider is a gentle 2 % of the maximum.
constexpr double kToleranceCurve = 5.644;

} // namespace

void BezierChain::BuildSlider()
{
  Slider.Construct(Hub, Name + ":V_SimplifyTolerance", -1, nullptr, nullptr, nullptr, false);
  VarChanger& changer = Slider.Changer;
  changer.Kind = VarChanger::Double;
  changer.BoundDouble = &Simplify.SliderValue;
  changer.SetRange(
    0.0, 100.0, 50.0, 0, 200, [](double shown) { return shown / 100.0; }, [](double stored) { return stored * 100.0; });
  changer.CustomText = [](double shown) { return FixedText(shown, 2, false) + "%"; };
  changer.SetClickTarget(&mSliderEdited, true);
  changer.NotifyWhileDragging = true;  // the curve follows the slider live
  changer.OnChange = mSliderEdited;
  Slider.UnitText.clear();
  Slider.Style = MenuStyle;
  Slider.Style.TextColor = VelmorColor(ikit::igfx::IColor(255, 255, 255, 255));
  Slider.Style.AltTextColor = AccentColor;
  Slider.Style.Shade150 = AccentColor;  // the value bar
}

void BezierChain::StartSimplify()
{
  if (Selection.size() < 2) {
    Selection.clear();
    for (const auto& p : Points) Selection.push_back(p.get());
  }
  if (Points.size() < 2) return;
  int first = INT_MAX, last = -1;
  for (const SplinePoint* p : Selection) {
    const int i = IndexOf(p);
    if (i < 0) continue;
    first = std::min(first, i);
    last = std::max(last, i);
  }
  if (last < 0) return;
  Simplify.FirstIndex = first;
  Simplify.LastIndex = last;

  Simplify.Samples.clear();
  Simplify.SavedPoints.clear();
  for (int k = first; k <= last; ++k) {
    const SplinePoint& p = *Points[static_cast<size_t>(k)];
    Simplify.Samples.emplace_back(p.xperc, p.yperc);
    Simplify.SavedPoints.push_back(Points[static_cast<size_t>(k)]);
    if (k < last) {
      const double m = (p.xperc + Points[static_cast<size_t>(k) + 1]->xperc) / 2.0;
      Simplify.Samples.emplace_back(m, GetValueAt(m, &Points, true));
    }
  }

  // The largest useful tolerance: the smallest at which the stretch is a
  // single segment, found by halving. Whether a tolerance leaves one segment
  // is whether it reaches the stretch's single-segment tolerance, so that is
  // measured once instead of simplifying at every halving.
  Simplify.MinTolerance = 0.0;
  if (Simplify.Samples.size() >= 3) {
    const double single = SingleSegmentTolerance(Simplify.Samples);
    double lo = 0.0, hi = 1.0;
    for (int step = 0; step < 20; ++step) {
      const double mid = (lo + hi) / 2.0;
      if (single <= mid) hi = mid;
      else lo = mid;
    }
    Simplify.MaxTolerance = hi * 1.05;
  } else {
    Simplify.MaxTolerance = 0.1 * 1.05;
  }
  Simplify.Active = true;

  const IRECT plane = ViewRect();
  float px = plane.MW(), py = plane.MH();
  IGfx* g = Graphics();
  if (g != nullptr) g->GetMouseLocation(px, py);
  const float u = SizeUnit();
  const float w = 7.5f * u, h = 1.35f * u;
  const float left = px - w / 2.f, top = py + h;
  Simplify.SliderRect = KeepRectInside(plane, IRECT(left, top, left + w, top + h));
  Slider.Changer.SetValue(50.0, true);
  Slider.Layout->SetRect(Simplify.SliderRect, true);
  if (g != nullptr) Slider.Attach(g, kSliderZIndex);
  Redraw();
}

void BezierChain::ApplySimplify()
{
  if (!Simplify.Active || Simplify.Samples.size() < 3 || Simplify.SavedPoints.empty()) return;
  const double v = std::clamp(Simplify.SliderValue, 0.0, 1.0);
  const double tolerance =
    Simplify.MinTolerance + (Simplify.MaxTolerance - Simplify.MinTolerance) * std::pow(v, kToleranceCurve);

  // Take out what the stretch holds now (the last application's points).
  const size_t first = std::min(static_cast<size_t>(std::max<int64_t>(Simplify.FirstIndex, 0)), Points.size());
  const double lastX = Simplify.SavedPoints.back()->xperc + 1e-9;
  size_t n = 0;
  while (first + n < Points.size() && Points[first + n]->xperc <= lastX) ++n;
  size_t from = first, count = n;
  if (first == 0) {
    from = 1;  // the curve's first point stays
    count = n > 0 ? n - 1 : 0;
  } else if (first + n == Points.size() && count > 0) {
    --count;  // the curve's last point stays
  }
  for (size_t i = from; i < from + count; ++i) ForgetPoint(Points[i].get());
  Points.erase(Points.begin() + static_cast<std::ptrdiff_t>(from),
               Points.begin() + static_cast<std::ptrdiff_t>(from + count));

  const CurvePolyline line = RemoveClosePoints(SimplifyPolyline(Simplify.Samples, tolerance), 1e-12);
  Selection.clear();
  SplinePoint* keptFirst = first == 0 && !Points.empty() ? Points.front().get() : nullptr;
  for (size_t j = 0; j < line.size(); ++j) {
    const double x = line[j].real(), y = line[j].imag();
    double bxp = 0.5, byp = 0.5;
    if (j + 1 < line.size()) {
      const double nx = line[j + 1].real(), ny = line[j + 1].imag();
      CurvePolyline inner;
      for (const CurveVec& s : Simplify.Samples) {
        if (s.real() > x + 1e-9 && s.real() < nx - 1e-9) inner.push_back(s);
      }
      if (!inner.empty()) {
        const CurveVec c = FitQuadraticControlPoint(line[j], line[j + 1], inner);
        if (std::abs(nx - x) > 1e-9) bxp = std::clamp((c.real() - x) / (nx - x), 0.0, 1.0);
        const double high = std::max(y, ny), low = std::min(y, ny);
        if (std::abs(ny - y) > 1e-9) byp = std::clamp((c.imag() - high) / (low - high), 0.0, 1.0);
      }
    }
    auto point = std::make_shared<SplinePoint>(x, y, bxp, byp, false, false, true);
    point->smooth = 0.05;
    const size_t at = std::min(first + j, Points.size());
    Points.insert(Points.begin() + static_cast<std::ptrdiff_t>(at), point);
    Selection.push_back(point.get());
    if (j == 0 && keptFirst != nullptr) {
      // The kept first point ends up right after the new one (same x), so
      // it starts the stretch's first segment: it carries the fitted handle.
      keptFirst->bxp = bxp;
      keptFirst->byp = byp;
    }
  }

  CropToUnitRange(true);
  UpdatePointLinks(nullptr, &Points);
  OrderPoints(false);
  OnChange();
  Redraw();
}

void BezierChain::DeselectAll(bool apply)
{
  if (apply) {
    ApplySimplify();
    EditCommitted = true;
  }
  Simplify.Active = false;
  Simplify.RemoveSlider = true;
  Simplify.ValueChanged = false;
  Simplify.Samples.clear();
  Simplify.SavedPoints.clear();
  Hovered = nullptr;
  LastHovered = nullptr;
  SegmentPoint = nullptr;
  ClearSelection();
  Mode = kCurveModeIdle;
  Redraw();
}

} // namespace VELMOR
