// Common controls of the window-layer stand-in: InitCommonControlsEx and the
// tooltip window class "tooltips_class32" (one text per tool, kept for tests).
// Thread: ui. The tool list lives in the tooltip window's record.
#pragma once

#include <string>

#include "platform/win/WinMessages.h"

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
constexpr DWORD ICC_TAB_CLASSES = 0x8;
// Registers the tooltip class; FALSE when scripted ("InitCommonControlsEx").
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);

struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr UINT TTM_SETMAXTIPWIDTH = 0x0400 + 24;
constexpr UINT TTM_ADDTOOLW = 0x0400 + 50;
constexpr UINT TTM_UPDATETIPTEXTW = 0x0400 + 57;
// The smallest structure accepted (without the reserved pointer).
constexpr UINT TTTOOLINFOW_V2_SIZE = 64;

namespace standin::win {

struct TooltipState {
  int tools = 0;
  int maxWidth = -1;
  std::u16string text;  // text of the last tool update
  int updates = 0;
};
TooltipState ReadTooltip(HWND tooltip);

}  // namespace standin::win
