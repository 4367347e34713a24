// Thread: ui (the frame path, under its lock).
#include "graphics/DeviceDamage.h"

#include <algorithm>

namespace ikit::igfx {
namespace {

bool Overlap(const DeviceRect& a, const DeviceRect& b)
{
  return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
}

DeviceRect Bounds(const DeviceRect& a, const DeviceRect& b)
{
  return {std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)};
}

}  // namespace

void DeviceDamage::Add(DeviceRect r)
{
  if (mWhole || r.Empty()) return;
  // Swallow every rectangle the new one overlaps; the grown one may overlap
  // others, so look again until none is left.
  for (bool merged = true; merged;)
  {
    merged = false;
    for (size_t i = 0; i < mRects.size(); ++i)
      if (Overlap(mRects[i], r))
      {
        r = Bounds(mRects[i], r);
        mRects.erase(mRects.begin() + std::ptrdiff_t(i));
        merged = true;
        break;
      }
  }
  mRects.push_back(r);
  if (mRects.size() > kMaxRects)
  {
    DeviceRect all = mRects[0];
    for (const DeviceRect& d : mRects) all = Bounds(all, d);
    mRects.assign(1, all);
  }
}

void DeviceDamage::Add(const DeviceDamage& other)
{
  if (other.mWhole) return SetWhole();
  for (const DeviceRect& r : other.mRects) Add(r);
}

std::vector<DeviceRect> DeviceDamage::Within(int32_t w, int32_t h) const
{
  if (mWhole) return w > 0 && h > 0 ? std::vector<DeviceRect>{{0, 0, w, h}} : std::vector<DeviceRect>{};
  std::vector<DeviceRect> out;
  for (const DeviceRect& d : mRects)
  {
    const DeviceRect c{std::max(d.l, 0), std::max(d.t, 0), std::min(d.r, w), std::min(d.b, h)};
    if (!c.Empty()) out.push_back(c);
  }
  return out;
}

}  // namespace ikit::igfx
