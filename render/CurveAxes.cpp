// Pixel mappings of a curve. Thread: ui.
#include "render/CurveAxes.h"

#include <algorithm>
#include <cmath>

namespace VELMOR {

// A null `bridge` switches the pixel mappings of x to ViewRect; the range is stored all the same
// but has no effect until a bridge is bound again.
void CurveAxes::SetDataBridge(const CurveDataBridge* bridge, float start, float end)
{
  mBridge = bridge;
  DataRangeStart = start;
  DataRangeEnd = end;
}

// Two nested exponential steps stretch the low end of the axis: 0.5 gives u = 0.240 and lands at
// about 0.918, while 0 and 1 stay where they are.
double CurveAxes::WarpX(double x)
{
  const double u = (std::pow(10.0, 1.0 - x) - 1.0) / 9.0;
  return 1.0 - (std::pow(10.0, u) - 1.0) / 9.0;
}

// The steps of WarpX are undone in reverse order, the outer one first, so changing a constant in
// one function means changing the other too.
double CurveAxes::UnwarpX(double t)
{
  const double u = std::log10(9.0 * (1.0 - t) + 1.0);
  return 1.0 - std::log10(9.0 * u + 1.0);
}

float CurveAxes::XPercToPixel(double x) const
{
  const double axis = Warped() ? WarpX(x) : x;
  if (mBridge != nullptr) {
    // The axis share is placed inside the curve's part of the data: with a range of 0.2 to 0.6,
    // axis 0.5 asks the bridge for position 0.4.
    return static_cast<float>(mBridge->DataToPixel(DataRangeStart + (DataRangeEnd - DataRangeStart) * axis));
  }
  const ikit::igfx::IRECT r = ViewRect();
  return static_cast<float>(r.L + (static_cast<double>(r.R) - r.L) * axis);
}

double CurveAxes::PixelToAxis(float px, bool clampToData) const
{
  if (mBridge == nullptr) {
    const ikit::igfx::IRECT r = ViewRect();
    // A rectangle without width has no inverse mapping, so 0 is returned instead of dividing by
    // zero.
    if (r.L == r.R) return 0.0;
    return (static_cast<double>(px) - r.L) / (static_cast<double>(r.R) - r.L);
  }
  double d = mBridge->PixelToData(px);
  if (clampToData) {
    const int n = mBridge->DataSizeSamples();
    d = n == 0 ? 0.0 : std::clamp(d, static_cast<double>(std::min(0, n)), static_cast<double>(std::max(0, n)));
  }
  if (DataRangeEnd == DataRangeStart) return 0.0;
  return (d - DataRangeStart) / (DataRangeEnd - DataRangeStart);
}

double CurveAxes::PixelToXPerc(float px) const
{
  const double t = PixelToAxis(px, true);
  return Warped() ? UnwarpX(t) : t;
}

double CurveAxes::PixelToChainX(float px) const { return PixelToAxis(px, false); }

float CurveAxes::YPercToPixel(double y) const
{
  const ikit::igfx::IRECT r = ViewRect();
  // Pixels grow downwards, hence the 1 minus. With a view range of 0.5 to 1 and a rectangle from 0
  // to 100, y 0 lands at pixel 50 and y 1 at pixel 0.
  return static_cast<float>(r.T + (1.0 - (ViewMinY + (ViewMaxY - ViewMinY) * y)) * (static_cast<double>(r.B) - r.T));
}

double CurveAxes::PixelToYPerc(float py) const
{
  const ikit::igfx::IRECT r = ViewRect();
  const double e = r.T == r.B ? 0.0 : (static_cast<double>(py) - r.T) / (static_cast<double>(r.B) - r.T);
  if (ViewMaxY == ViewMinY) return 0.0;
  const double rounded = static_cast<float>(1.0 - e);
  return static_cast<float>((rounded - ViewMinY) / (ViewMaxY - ViewMinY));
}

} // namespace VELMOR
