// The headless display of the window-layer stand-in as seen from outside the
// plug-in library: a host (or a test host) that loaded the bundle finds the
// editor window embedded in its own (foreign, X11-style) parent window, sends
// it input, lets the layer run, and reads the window's pixels. A C table,
// because the bundle hides every C++ symbol.
// Thread: any; input is sent under the layer's user-interface lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/WinTypes.h"

extern "C" {

struct ThumpkinStandInDisplay {
  uint32_t version;  // 1
  // The editor window embedded in the foreign parent (its first child), or null.
  void* (*FindEmbeddedWindow)(uint64_t foreignParent);
  // Sends a window message to a window of the layer; answers its result.
  intptr_t (*SendInput)(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Lets the layer run for about `milliseconds`: pumps the calling thread's
  // queue unless the layer's message thread runs, and paints invalid windows.
  void (*Pump)(uint32_t milliseconds);
  // Copies the window's last presented picture (0xAARRGGBB, rows top-down)
  // when `capacity` pixels suffice; answers the pixel count (0 when none).
  size_t (*ReadPixels)(void* window, int32_t* width, int32_t* height, uint32_t* pixels, size_t capacity);
  // The window's rectangle on the (headless) screen.
  int32_t (*WindowRect)(void* window, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
  // The display DPI of the host window with that id (96 = 100 %); windows
  // embedded in it take it. Call before attaching the editor.
  void (*SetHostDpi)(uint64_t foreignParent, uint32_t dpi);
};

// The table of this library's window layer.
const ThumpkinStandInDisplay* ThumpkinGetStandInDisplay();

}  // extern "C"

namespace standin::win {

// The layer's own window standing for a host window it does not know (an X11
// window id given as the editor's parent): a top-level window, made once per
// id and kept until destroyed. A window of the layer is answered as it is.
// When the id is a window of a reachable X11 display, the windows made inside
// the stand-in show in it (WinScreen.h), and the stand-in takes the display's
// Xft.dpi unless the host gave a DPI.
HWND AdoptForeignWindow(void* parent);
// The display DPI the host gives for its window (from its content scale;
// 96 = 100 %): the adopted stand-in and the windows inside it take it.
HWND SetHostWindowDpi(void* parent, UINT dpi);
// The foreign id a window stands for (0 for the layer's own windows).
uint64_t ForeignIdOf(HWND window);

}  // namespace standin::win
