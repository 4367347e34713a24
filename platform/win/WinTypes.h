// Basic Win32 types of the window-layer stand-in, with fixed widths:
// WCHAR is char16_t; LONG, DWORD and UINT are 32-bit. Every platform/win
// header includes this one; system code includes "platform/win/Windows.h".
// Thread: any (types only).
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using HRESULT = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;

using HANDLE = void*;
// Each handle name becomes a pointer to its own incomplete struct, so passing an HMENU where an
// HWND is expected does not compile. Any of them still converts implicitly to HANDLE, which is
// void*; the way back needs a cast.
#define THUMPKIN_DECLARE_HANDLE(name) \
  struct name##__;                    \
  using name = name##__*
THUMPKIN_DECLARE_HANDLE(HWND);
THUMPKIN_DECLARE_HANDLE(HINSTANCE);
THUMPKIN_DECLARE_HANDLE(HMENU);
THUMPKIN_DECLARE_HANDLE(HICON);
THUMPKIN_DECLARE_HANDLE(HDC);
THUMPKIN_DECLARE_HANDLE(HGLRC);
THUMPKIN_DECLARE_HANDLE(HFONT);
THUMPKIN_DECLARE_HANDLE(HRSRC);
THUMPKIN_DECLARE_HANDLE(HMONITOR);
THUMPKIN_DECLARE_HANDLE(HRGN);
#undef THUMPKIN_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HBRUSH = void*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HGDIOBJ = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The failure codes have the top bit set and do not fit a positive int32_t, hence the unsigned
// literal and the cast. 0x80004005 becomes -2147467259, and that negative sign is what FAILED
// tests.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
// S_FALSE is 1 and therefore counts as success; compare with S_OK where the difference matters.
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

inline constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// The SHORT cast restores the sign, so coordinates left of or above the origin survive: a low word
// of 0xFFF6 gives -10, not 65526.
inline constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp))); }
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp))); }
// Each half is cut to 16 bits before joining, otherwise a negative lo would fill the upper half
// with ones. MAKELPARAM(-1, 2) gives 0x2FFFF, from which GET_X_LPARAM reads -1 and GET_Y_LPARAM
// reads 2.
inline constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<WORD>(lo))) |
                             (static_cast<uint32_t>(static_cast<WORD>(hi)) << 16));
}
// Red takes the lowest byte: RGB(255, 128, 0) is 0x0080FF. Components are masked, so 256 wraps to
// 0.
inline constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

constexpr UINT CP_UTF8 = 65001;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
