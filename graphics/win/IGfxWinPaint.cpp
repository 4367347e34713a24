// IGfxWin's paint pass (WM_PAINT) and display tick: the update region becomes
// design-unit rectangles drawn through the renderer on the GL context; the
// tick's frame check invalidates what changed.
// Thread: ui.
#include <algorithm>
#include <cmath>

#include "graphics/IGfxEditorDelegate.h"
#include "graphics/win/IGfxWin.h"
#include "platform/gl/Wgl.h"

namespace ikit::igfx {

// Rounds outwards, so a design-unit rectangle covers its pixels whole: at a scale of 1.5, pixels
// 10 to 20 become floor(6.67) = 6 to ceil(13.33) = 14. totalScale must not be zero.
IRECT IGfxWin::DesignRect(const RECT& pixels, float totalScale)
{
  const float k = 1.f / totalScale;
  return IRECT(std::floor(float(pixels.left) * k), std::floor(float(pixels.top) * k),
               std::ceil(float(pixels.right) * k), std::ceil(float(pixels.bottom) * k));
}

void IGfxWin::Paint()
{
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // The region has to be copied before BeginPaint, which empties the window's update region.
  const int kind = GetUpdateRgn(mWnd, region, FALSE);
  int32_t painted = 0;
  RECT bounds{0, 0, 0, 0};
  if (kind == SIMPLEREGION || kind == COMPLEXREGION)
  {
    IRECTList rects;
    const float scale = TotalScale();
    auto add = [&](const RECT& r) { rects.Add(DesignRect(r, scale)); };
    bool listed = false;
    if (kind == COMPLEXREGION)
    {
      // Region data beyond 1,024 bytes is painted through its bounding box.
      alignas(RGNDATA) char buffer[1024];
      auto* data = reinterpret_cast<RGNDATA*>(buffer);
      // The call returns 0 when the data does not fit. With a 32-byte header and 16 bytes a
      // rectangle, the buffer holds up to 62 rectangles.
      if (GetRegionData(region, sizeof(buffer), data))
      {
        const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
        for (DWORD i = 0; i < data->rdh.nCount; ++i) add(r[i]);
        bounds = data->rdh.rcBound;
        listed = true;
      }
    }
    if (!listed)
    {
      GetRgnBox(region, &bounds);
      add(bounds);
    }
    painted = std::max(1, rects.Size());

    PAINTSTRUCT paint;
    BeginPaint(mWnd, &paint);
    if (!mVulkan && mHGLRC)
    {
      ActivateGLContext();
      ContextScopeEnd scope(*this);
      if (rects.Size() > 0) Draw(rects);
      SwapBuffers(mGLDC);
    }
    else if (mVulkan && mVulkanContext.HasDeviceAndSwapchain() && rects.Size() > 0)
    {
      Draw(rects);
    }
    EndPaint(mWnd, &paint);
  }
  // Must come before CompletePaint: its deferred flush may invalidate a rectangle again, and
  // validating afterwards would cancel that request.
  ValidateRect(mWnd, nullptr);
  const int32_t w = painted ? std::max<int32_t>(0, bounds.right - bounds.left) : 0;
  const int32_t h = painted ? std::max<int32_t>(0, bounds.bottom - bounds.top) : 0;
  // Reported even when nothing was painted, since a pending flag left set would make the scheduler
  // defer instead of invalidate. The budget counts zero regions as one.
  mScheduler.CompletePaint(painted, w, h);
  RunIdleTick();
  DeleteObject(region);
}

void IGfxWin::RunIdleTick()
{
  if (IGfxEditorDelegate* delegate = GetDelegate()) delegate->OnTimer();
}

} // namespace ikit::igfx
