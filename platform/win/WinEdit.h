// The system "EDIT" control of the window-layer stand-in (single line): text,
// length limit, selection with its caret end, font, typing through WM_CHAR,
// and the keys users expect (Left/Right and Home/End, with Shift extending
// the selection; Delete; Ctrl+A selects all; Ctrl+C, Ctrl+X and Ctrl+V
// through the clipboard as CF_UNICODETEXT, a paste taking the text's first
// line up to the length limit); and the system classes' registration.
// On a display the control shows through the screen layer (WinScreen.h),
// which it tells about every change.
// Thread: ui. The text lives in the control's window record (its title).
#pragma once

#include <string>

#include "platform/win/WinMessages.h"

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT EN_CHANGE = 0x0300;

namespace standin::win {

// Registers the system classes ("EDIT") once; the window layer calls it
// before it looks up a class.
void EnsureSystemClasses();

struct EditState {
  int limit = 30000;
  int selStart = 0;
  int selEnd = 0;
  int caret = 0;  // the selection's moving end (selStart or selEnd)
  HFONT font = nullptr;
};
EditState ReadEditState(HWND edit);
// Types the text into the control as WM_CHAR messages (through its current
// window procedure, so a subclass sees them).
void TypeText(HWND edit, const std::u16string& text);
std::u16string EditText(HWND edit);

}  // namespace standin::win
