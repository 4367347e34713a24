// The work-area size through the system's parameters and the screen's DPI.
// Thread: ui. Owns nothing (the screen DC is released at once).
#include "planes/WorkArea.h"

#include "platform/win/Windows.h"

namespace VELMOR {

void GetWorkAreaSize(int& width, int& height, float scale) {
  if (scale <= 0.f) {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    scale = static_cast<float>(dpi) / 96.f;
    if (scale <= 0.f) scale = 1.f;
  }
  RECT area{0, 0, 0, 0};
  const bool known = SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) != FALSE;
  long w = known ? static_cast<long>(area.right) - area.left : 0;
  long h = known ? static_cast<long>(area.bottom) - area.top : 0;
  if (w <= 0 || h <= 0) {
    // No display or no answer: a common screen rather than a zero limit.
    w = 1920;
    h = 1080;
  }
  width = static_cast<int>(static_cast<float>(w) / scale);
  height = static_cast<int>(static_cast<float>(h) / scale);
}

}  // namespace VELMOR
