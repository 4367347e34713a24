// Painting in the window-layer stand-in: update regions (InvalidateRect,
// ValidateRect, GetUpdateRgn), BeginPaint/EndPaint, UpdateWindow, the few DC
// colour attributes the edit box uses, and each window's presented pixels
// (what a swapchain or SwapBuffers last showed), which tests read back.
// Thread: any; the tables are under one lock. Owns update regions and pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/WinTypes.h"

constexpr UINT WM_PAINT = 0x000F;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// rect null: the whole client area. Rectangles are clipped to the client area.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
// Copies the update region into `region`; answers its kind.
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Sends WM_PAINT at once when the update region is not empty.
BOOL UpdateWindow(HWND window);

COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);

namespace standin::win {

// Pixels are 32-bit words 0xAARRGGBB (B, G, R, A bytes in memory).
struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint64_t presentCount = 0;  // how many times pixels were presented
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Shows a picture in the window (swapchain present, SwapBuffers); a window on
// an X11 display shows it there too (WinScreen.h).
void PresentWindowPixels(HWND window, int width, int height, const uint32_t* pixels, size_t rowBytes);
WindowPixels ReadWindowPixels(HWND window);
// A window with a non-empty update region, for the message pump's WM_PAINT
// (null when none). Windows are served in the order they were invalidated.
HWND NextWindowToPaint();
// True when the window's update region is not empty.
bool NeedsPaint(HWND window);
// Drops everything kept for the window (called when it is destroyed).
void ForgetWindowPaintState(HWND window);

struct DcColors {
  COLORREF background = 0xFFFFFF;
  COLORREF text = 0;
  COLORREF brush = 0xFFFFFF;
  int backgroundMode = OPAQUE;
};
DcColors ReadDcColors(HDC dc);

}  // namespace standin::win
