// The single-line EDIT control: text in the window title, selection, limit.
// Thread: ui.
#include "platform/win/WinEdit.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinClipboard.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinPaint.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinUser.h"
#include "platform/win/WinWindowRecord.h"

namespace {

// Gives windows of class EDIT the behaviour of a one-line text box. Messages reach the window
// procedure, which passes keys and characters to helpers; an editing helper works on a copy of the
// text, stores the result as the window title and then places the caret. The title is the only
// lasting copy of the text, while limit, selection, caret and font sit in this extension of the
// window record, read and written under the window table lock. After input that was handled, the
// procedure tells the screen layer, which shows the control.
struct EditExtension : standin::win::WindowExtension {
  standin::win::EditState state;
};

constexpr const char* kKey = "edit";

standin::win::EditState& StateOf(standin::win::WindowRecord& record) {
  return record.Extension<EditExtension>(kKey).state;
}

std::u16string TextOf(HWND window) {
  // The buffer bounds what the control can see of its text: at most 32767 units and the
  // terminator. The length answered for WM_GETTEXTLENGTH comes through here too.
  WCHAR buffer[32768];
  const int n = GetWindowTextW(window, buffer, 32768);
  return std::u16string(buffer, static_cast<size_t>(n));
}

// Sets the selection from its fixed end to its caret end.
void Select(HWND window, int anchor, int caret) {
  auto record = standin::win::FindWindowRecord(window);
  if (!record) return;
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto& s = StateOf(*record);
  const int length = static_cast<int>(record->title.size());
  // Both ends are clamped to the title as it is now, so a caller that changes the text must store
  // it before it selects. With a 5-unit title, Select(7, 2) gives selStart 2, selEnd 5 and caret
  // 2.
  anchor = std::clamp(anchor, 0, length);
  caret = std::clamp(caret, 0, length);
  s.selStart = std::min(anchor, caret);
  s.selEnd = std::max(anchor, caret);
  s.caret = caret;
}

standin::win::EditState Current(HWND window) {
  return standin::win::ReadEditState(window);
}

bool HighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool LowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One character left or right of `at`, a surrogate pair counting as one.
int StepLeft(const std::u16string& text, int at) {
  if (at <= 0) return 0;
  --at;
  // Stepping left from 2 in a text that is one surrogate pair lands on 1, the low half; the high
  // half before it moves the step on to 0, so the caret does not stop inside a pair.
  if (at > 0 && LowSurrogate(text[size_t(at)]) && HighSurrogate(text[size_t(at - 1)])) --at;
  return at;
}
int StepRight(const std::u16string& text, int at) {
  const int n = static_cast<int>(text.size());
  if (at >= n) return n;
  ++at;
  if (at < n && LowSurrogate(text[size_t(at)]) && HighSurrogate(text[size_t(at - 1)])) ++at;
  return at;
}

// Replaces the selection with `insert` (cut to the length limit) and puts
// the caret after it.
void ReplaceSelection(HWND window, std::u16string insert) {
  std::u16string text = TextOf(window);
  const standin::win::EditState s = Current(window);
  // The text and the state were read in two separate steps, so the stored ends are bounded by the
  // text in hand before they index it.
  const int start = std::min<int>(s.selStart, static_cast<int>(text.size()));
  const int end = std::min<int>(s.selEnd, static_cast<int>(text.size()));
  // The selected units are about to go, so they count as free room: with limit 10, 8 units of text
  // and 2 selected, 10 - (8 - 2) leaves 4. The max covers a text already longer than the limit,
  // which a program can set because WM_SETTEXT does not check it.
  const int room = std::max(0, s.limit - (static_cast<int>(text.size()) - (end - start)));
  if (static_cast<int>(insert.size()) > room) {
    insert.resize(size_t(room));
    // The cut may fall between the halves of a surrogate pair; the lone high half is dropped
    // rather than stored.
    if (!insert.empty() && HighSurrogate(insert.back())) insert.pop_back();
  }
  text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
  SetWindowTextW(window, text.c_str());
  const int caret = start + static_cast<int>(insert.size());
  // Comes after the title is stored, because Select clamps to the title: at the old, shorter
  // length the caret would stop before the end of the inserted text.
  Select(window, caret, caret);
}

void CopySelection(HWND window) {
  const std::u16string text = TextOf(window);
  const standin::win::EditState s = Current(window);
  // Without a selection the clipboard is left as it was. The second test keeps substr within the
  // text if it has become shorter than the stored selection.
  if (s.selEnd <= s.selStart || s.selEnd > static_cast<int>(text.size())) return;
  const std::u16string part = text.substr(size_t(s.selStart), size_t(s.selEnd - s.selStart));
  // One unit more than the text, for the terminator that readers of CF_UNICODETEXT rely on.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (part.size() + 1) * sizeof(char16_t));
  if (!block) return;
  if (auto* p = static_cast<char16_t*>(GlobalLock(block))) {
    std::copy(part.begin(), part.end(), p);
    p[part.size()] = 0;
    GlobalUnlock(block);
  }
  if (!OpenClipboard(window)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  // On success the clipboard owns the block and it must not be freed here; only a refused block is
  // still ours to release.
  if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
  CloseClipboard();
}

// The clipboard's text up to its first line break.
std::u16string ClipboardLine(HWND window) {
  std::u16string text;
  if (!OpenClipboard(window)) return text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    const SIZE_T bytes = GlobalSize(block);
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(block))) {
      const size_t n = bytes / sizeof(char16_t);
      // Bounded by the block's size as well as by the terminator, since another program may have
      // supplied a block without one. "ab\r\ncd" yields "ab".
      for (size_t i = 0; i < n && p[i] && p[i] != u'\r' && p[i] != u'\n'; ++i) text += p[i];
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return text;
}

// The keys of a single-line edit box; true when the key was one of them.
bool EditKey(HWND window, int key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const std::u16string text = TextOf(window);
  const standin::win::EditState s = Current(window);
  const int length = static_cast<int>(text.size());
  // The fixed end is whichever end the caret is not on. With 2..5 selected and the caret at 2, the
  // anchor is 5, so Shift+Right gives 3..5; with the caret at 5 the anchor is 2 and the same key
  // gives 2..6.
  const int anchor = s.caret == s.selStart ? s.selEnd : s.selStart;
  auto move = [&](int caret) { Select(window, shift ? anchor : caret, caret); };
  switch (key) {
    case VK_LEFT:
      // A plain arrow with a selection only collapses it to that side; the caret does not step any
      // further.
      if (!shift && s.selStart != s.selEnd) move(s.selStart);
      else move(StepLeft(text, s.caret));
      return true;
    case VK_RIGHT:
      if (!shift && s.selStart != s.selEnd) move(s.selEnd);
      else move(StepRight(text, s.caret));
      return true;
    case VK_HOME: move(0); return true;
    case VK_END: move(length); return true;
    case VK_DELETE:
      // With nothing selected, the next character is selected first so that ReplaceSelection,
      // which reads the state anew, erases it. At the end of the text StepRight returns the same
      // place and nothing is erased.
      if (s.selStart == s.selEnd) Select(window, s.caret, StepRight(text, s.caret));
      ReplaceSelection(window, u"");
      return true;
    default: break;
  }
  // Only the letter shortcuts need Control without Shift; the movement keys and Delete above are
  // handled before this test.
  if (!control || shift) return false;
  switch (key) {
    case 'A': Select(window, 0, length); return true;
    case 'C': CopySelection(window); return true;
    case 'X':
      CopySelection(window);
      ReplaceSelection(window, u"");
      return true;
    case 'V': ReplaceSelection(window, ClipboardLine(window)); return true;
    default: return false;
  }
}

// A new text puts the caret after it, nothing selected.
void CaretToEnd(standin::win::WindowRecord& record) {
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto& s = StateOf(record);
  s.selStart = s.selEnd = s.caret = static_cast<int>(record.title.size());
}

// EM_SETSEL: a negative start removes the selection (caret at the end), a
// negative end means the end of the text.
void SetSelection(HWND window, int start, int end) {
  const int length = static_cast<int>(TextOf(window).size());
  // Must come before the test of the end, because it overwrites both. For 5 units of text, (0, -1)
  // selects 0..5 and (-1, 3) leaves the caret at 5 with nothing selected.
  if (start < 0) start = end = length;
  if (end < 0) end = length;
  Select(window, start, end);
}

// WM_CHAR: backspace erases the selection or the character before the
// caret; a printable character replaces the selection unless the text would
// pass its limit. True when the text changed.
bool TypeCharacter(HWND window, standin::win::WindowRecord& record, char16_t c) {
  std::u16string text = TextOf(window);
  standin::win::EditState s;
  {
    std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
    s = StateOf(record);
  }
  int start = std::min<int>(s.selStart, static_cast<int>(text.size()));
  int end = std::min<int>(s.selEnd, static_cast<int>(text.size()));
  // 8 is the backspace character. With a selection the range is erased as it stands; without one
  // it is first widened by one unit to the left, unless the caret is already at 0.
  if (c == 8) {
    if (start == end && start > 0) --start;
    text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
  } else if (c >= 32) {
    // Counts what stays after the selection is removed: at limit 10 a full text of 10 refuses a
    // character, but with one unit selected 9 remain and it is accepted.
    if (static_cast<int>(text.size()) - (end - start) >= s.limit) return false;
    text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), 1, c);
    ++start;
  } else {
    // Other control characters are dropped. Ctrl+C, for instance, also arrives as character 3
    // after its key message, and must not end up in the text.
    return false;
  }
  SetWindowTextW(window, text.c_str());
  Select(window, start, start);
  return true;
}

LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto record = standin::win::FindWindowRecord(window);
  if (!record) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      CaretToEnd(*record);
      return 0;
    case WM_SETTEXT:
      // Relies on SetWindowTextW storing the title without sending WM_SETTEXT to this window;
      // otherwise this case would call itself without end.
      SetWindowTextW(window, reinterpret_cast<LPCWSTR>(lParam));
      CaretToEnd(*record);
      standin::win::ScreenEditChanged(window);
      return TRUE;
    case WM_GETTEXT:
      return GetWindowTextW(window, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(TextOf(window).size());
    case EM_LIMITTEXT: {
      std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
      // Zero restores the default of 30000. The limit governs typing and pasting from now on; text
      // already longer is not cut.
      StateOf(*record).limit = wParam ? static_cast<int>(wParam) : 30000;
      return 0;
    }
    case EM_SETSEL:
      SetSelection(window, static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
      standin::win::ScreenEditChanged(window);
      return 0;
    case EM_GETSEL: {
      std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
      auto& s = StateOf(*record);
      // Both ends are packed into one value, the start in the low word and the end in the high
      // word: a selection of 2..5 answers 0x00050002.
      return MAKELPARAM(s.selStart, s.selEnd);
    }
    case WM_SETFONT: {
      std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
      StateOf(*record).font = reinterpret_cast<HFONT>(wParam);
      return 0;
    }
    case WM_GETFONT: {
      std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
      return reinterpret_cast<LRESULT>(StateOf(*record).font);
    }
    case WM_CHAR:
      if (TypeCharacter(window, *record, static_cast<char16_t>(wParam))) standin::win::ScreenEditChanged(window);
      return 0;
    case WM_KEYDOWN:
      if (EditKey(window, static_cast<int>(wParam))) standin::win::ScreenEditChanged(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      standin::win::ScreenEditChanged(window);
      return 0;
    case WM_KEYUP:
      return 0;
    case WM_GETDLGCODE:
      return 0x0001 | 0x0008 | 0x0080;  // arrows, selection, characters
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Nothing is drawn here, but the BeginPaint and EndPaint pair is still needed: it marks the
      // window as valid, without which WM_PAINT would keep coming.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

namespace standin::win {

// Repeated calls register the class only once, so this may run ahead of each class lookup.
void EnsureSystemClasses() {
  static constinit ModuleOnce once;
  once.Run([] {
    WNDCLASSW wc{};
    wc.style = 0;
    wc.lpfnWndProc = &EditWindowProc;
    wc.lpszClassName = u"EDIT";
    RegisterClassW(&wc);
  });
}

EditState ReadEditState(HWND edit) {
  std::lock_guard<std::recursive_mutex> guard(WindowTableLock());
  auto record = FindWindowRecord(edit);
  if (!record) return {};
  auto* extension = record->FindExtension<EditExtension>(kKey);
  // Returns a copy taken under the lock. A window without a record or without edit state reads as
  // the defaults: limit 30000, caret at 0, no font.
  return extension ? extension->state : EditState{};
}

void TypeText(HWND edit, const std::u16string& text) {
  for (char16_t c : text) {
    // Fetched anew for each character, so a procedure installed or removed while typing takes
    // effect at the next one, and typing stops once the window has none. A surrogate pair goes out
    // as two messages.
    auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
    if (!proc) return;
    CallWindowProcW(proc, edit, WM_CHAR, c, 1);
  }
}

std::u16string EditText(HWND edit) { return TextOf(edit); }

}  // namespace standin::win
