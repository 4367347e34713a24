// Clipboard of the window-layer stand-in: one process-wide clipboard holding
// global memory blocks by format, opened by one thread at a time. A system
// clipboard may stand behind it (the X11 CLIPBOARD selection while an editor
// is on a display, WinScreen.cpp): what the process puts there is offered to
// other programs when the clipboard is closed, and what another program
// offers replaces the content when a reader first looks at it.
// Thread: any (guarded by its own lock). Owns the blocks handed to
// SetClipboardData until EmptyClipboard or a replacement frees them.
#pragma once

#include "platform/win/WinTypes.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;

// Fails (FALSE) while another thread holds the clipboard open, or when
// scripted ("OpenClipboard"). The owner window may be null.
BOOL OpenClipboard(HWND owner);
// FALSE when the calling thread does not hold the clipboard open.
BOOL CloseClipboard();
// Frees every block on the clipboard; needs the clipboard open.
BOOL EmptyClipboard();
// Hands a global memory block to the clipboard (which then owns it and frees
// the one it replaces). Null on failure ("SetClipboardData" can be scripted);
// then the caller still owns the block.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block of that format, still owned by the clipboard; needs it open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// Next format after `format` (0 starts), 0 at the end; needs it open.
UINT EnumClipboardFormats(UINT format);
// Process-wide registered formats, numbered from 0xC000; the same name gives
// the same number.
UINT RegisterClipboardFormatW(LPCWSTR name);
// Incremented on every change of the clipboard's content.
DWORD GetClipboardSequenceNumber();

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standin::win {
// Empties and closes the clipboard (test fixtures).
void ResetClipboard();

// What the clipboard holds in the two formats other programs share: text
// (CF_UNICODETEXT) and a file list (CF_HDROP).
struct ClipboardContent {
  bool hasText = false;
  std::u16string text;
  std::vector<std::u16string> paths;
};
struct SystemClipboard {
  // Another program's content; nullopt when this process offers the
  // current one itself, or nobody offers anything.
  std::function<std::optional<ClipboardContent>()> read;
  // The process changed the content: offer it to other programs.
  std::function<void(const ClipboardContent&)> publish;
};
// Installs (or with empty functions removes) the system clipboard. Its
// functions run without the clipboard's lock held.
void SetSystemClipboard(SystemClipboard system);
}  // namespace standin::win
