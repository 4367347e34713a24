// Device-pixel rectangles of a picture that changed and are not yet written
// out: what a swapchain image, the OpenGL back buffer or the next present
// still lacks. The rectangles never overlap (a copy that swaps bytes in place
// may then run over each once); overlapping ones are kept as their bounding
// box, and more than kMaxRects become one bounding box.
// Thread: ui (the frame path, under its lock). Plain value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ikit::igfx {

struct DeviceRect
{
  int32_t l = 0, t = 0, r = 0, b = 0;
  bool Empty() const { return r <= l || b <= t; }
  bool operator==(const DeviceRect&) const = default;
};

class DeviceDamage
{
public:
  static constexpr size_t kMaxRects = 32;

  // Starts as the whole picture (nothing written yet).
  bool Whole() const { return mWhole; }
  bool Empty() const { return !mWhole && mRects.empty(); }
  const std::vector<DeviceRect>& Rects() const { return mRects; }

  void SetWhole()
  {
    mWhole = true;
    mRects.clear();
  }
  // Everything written: nothing stale.
  void Clear()
  {
    mWhole = false;
    mRects.clear();
  }
  void Add(DeviceRect r);
  void Add(const DeviceDamage& other);
  // The rectangles inside a w × h picture (all of it when whole).
  std::vector<DeviceRect> Within(int32_t w, int32_t h) const;

private:
  std::vector<DeviceRect> mRects;
  bool mWhole = true;
};

}  // namespace ikit::igfx
