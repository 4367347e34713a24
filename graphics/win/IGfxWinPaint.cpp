// IGfxWin's paint pass (WM_PAINT) and display tick: the update region becomes
// design-unit rectangles drawn through the renderer on the GL context; the
// tick's frame check invalidates what changed.
// Thread: ui.
#include <cmath>

#include "graphics/IGfxEditorDelegate.h"
#include "graphics/win/IGfxWin.h"
#include "platform/gl/Wgl.h"

namespace ikit::igfx {

IRECT IGfxWin::DesignRect(const RECT& pixels, float totalScale)
{
  const float k = 1.f / totalScale;
  return IRECT(std::floor(float(pixels.left) * k), std::floor(float(pixels.top) * k),
               std::ceil(float(pixels.right) * k), std::ceil(float(pixels.bottom) * k));
}

void IGfxWin::Paint()
{
  const bool requested = mPaintPending.exchange(false);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetUpdateRgn(mWnd, region, FALSE);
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
      if (GetRegionData(region, sizeof(buffer), data))
      {
        const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
        for (DWORD i = 0; i < data->rdh.nCount; ++i) add(r[i]);
        listed = true;
      }
    }
    if (!listed)
    {
      RECT box{};
      GetRgnBox(region, &box);
      add(box);
    }

    PAINTSTRUCT paint;
    BeginPaint(mWnd, &paint);
    if (!mVulkan && mHGLRC)
    {
      ActivateGLContext();
      ContextScopeEnd scope(*this);
      if (rects.Size() > 0) Draw(rects);
      SwapBuffers(mGLDC);
    }
    EndPaint(mWnd, &paint);
  }
  ValidateRect(mWnd, nullptr);
  (void)requested;  // completes a paint request once the paint scheduler paces the window
  RunIdleTick();
  DeleteObject(region);
}

void IGfxWin::RunIdleTick()
{
  // The plug-in's idle tick is reached through the editor delegate once it
  // offers one; until then idle work runs on the plug-in's own timer only.
}

void IGfxWin::OnDisplayTick(WPARAM vblankCount, bool fromVBlank)
{
  if (ServeTextEntry()) return;
  IRECTList rects;
  if (!IsDirty(rects)) return;
  const float s = TotalScale();
  for (int i = 0; i < rects.Size(); ++i)
  {
    const IRECT& r = rects.Get(i);
    const RECT pixels{LONG(std::floor(r.L * s)), LONG(std::floor(r.T * s)), LONG(std::ceil(r.R * s)),
                      LONG(std::ceil(r.B * s))};
    InvalidateRect(mWnd, &pixels, FALSE);
  }
}

} // namespace ikit::igfx
