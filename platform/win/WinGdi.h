// GDI device contexts and object handles of the Win32 stand-in: screen and
// memory DCs, selecting objects into them, deleting objects, stock objects.
// Fonts are defined in WinFonts.h; other object kinds (regions) register a
// deleter here. Thread: any (one lock guards the DC table).
#pragma once

#include "platform/win/WinTypes.h"

constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;

// A DC of the window (null: the screen). Released with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// Device capabilities: LOGPIXELSX and LOGPIXELSY give the system DPI (96
// unless a test set another); other indices 0.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(HDC dc, int index);
// A memory DC (the argument is ignored: every DC is compatible here).
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a font into the DC and returns the previously selected one (the
// stock system font at first); other objects are accepted and returned as is.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a font or an object of a registered kind; stock objects are kept.
BOOL DeleteObject(HGDIOBJ object);
// Fonts: copies up to `size` bytes of the font's LOGFONTW; returns the bytes copied.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
HGDIOBJ GetStockObject(int which);
// The window a DC was made for (null for memory and screen DCs).
HWND WindowFromDC(HDC dc);

namespace standin::win {

// A deleter for one kind of GDI object: returns true when it owned and deleted it.
using GdiDeleter = bool (*)(void* object);
void RegisterGdiDeleter(GdiDeleter deleter);

// The object currently selected into the DC for fonts (null for an unknown DC).
HGDIOBJ SelectedFont(HDC dc);
int LiveDcCount();

}  // namespace standin::win
