// The single-line EDIT control: text in the window title, selection, limit.
// Thread: ui.
#include "platform/win/WinEdit.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/common/StandIn.h"
#include "platform/win/WinPaint.h"
#include "platform/win/WinUser.h"
#include "platform/win/WinWindowRecord.h"

namespace {

struct EditExtension : standin::win::WindowExtension {
  standin::win::EditState state;
};

constexpr const char* kKey = "edit";

standin::win::EditState& StateOf(standin::win::WindowRecord& record) {
  return record.Extension<EditExtension>(kKey).state;
}

std::u16string TextOf(HWND window) {
  WCHAR buffer[32768];
  const int n = GetWindowTextW(window, buffer, 32768);
  return std::u16string(buffer, static_cast<size_t>(n));
}

LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto record = standin::win::FindWindowRecord(window);
  if (!record) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
      auto& s = StateOf(*record);
      s.selStart = s.selEnd = static_cast<int>(record->title.size());
      return 0;
    }
    case WM_SETTEXT: {
      SetWindowTextW(window, reinterpret_cast<LPCWSTR>(lParam));
      std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
      auto& s = StateOf(*record);
      s.selStart = s.selEnd = static_cast<int>(record->title.size());
      return TRUE;
    }
    case WM_GETTEXT:
      return GetWindowTextW(window, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(TextOf(window).size());
    case EM_LIMITTEXT: {
      std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
      StateOf(*record).limit = wParam ? static_cast<int>(wParam) : 30000;
      return 0;
    }
    case EM_SETSEL: {
      const int length = static_cast<int>(TextOf(window).size());
      int start = static_cast<int>(static_cast<intptr_t>(wParam));
      int end = static_cast<int>(lParam);
      if (start < 0) start = end = length;  // -1 start removes the selection
      if (end < 0) end = length;
      std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
      auto& s = StateOf(*record);
      s.selStart = std::clamp(std::min(start, end), 0, length);
      s.selEnd = std::clamp(std::max(start, end), 0, length);
      return 0;
    }
    case EM_GETSEL: {
      std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
      auto& s = StateOf(*record);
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
    case WM_CHAR: {
      std::u16string text = TextOf(window);
      standin::win::EditState s;
      {
        std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
        s = StateOf(*record);
      }
      const char16_t c = static_cast<char16_t>(wParam);
      int start = std::min<int>(s.selStart, static_cast<int>(text.size()));
      int end = std::min<int>(s.selEnd, static_cast<int>(text.size()));
      if (c == 8) {
        if (start == end && start > 0) --start;
        text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
      } else if (c >= 32) {
        if (static_cast<int>(text.size()) - (end - start) >= s.limit) return 0;
        text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), 1, c);
        ++start;
      } else {
        return 0;
      }
      SetWindowTextW(window, text.c_str());
      {
        std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
        auto& state = StateOf(*record);
        state.selStart = state.selEnd = start;
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return 0;
    case WM_GETDLGCODE:
      return 0x0001 | 0x0008 | 0x0080;  // arrows, selection, characters
    case WM_PAINT: {
      PAINTSTRUCT paint;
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

void EnsureSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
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
  return extension ? extension->state : EditState{};
}

void TypeText(HWND edit, const std::u16string& text) {
  for (char16_t c : text) {
    auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
    if (!proc) return;
    CallWindowProcW(proc, edit, WM_CHAR, c, 1);
  }
}

std::u16string EditText(HWND edit) { return TextOf(edit); }

}  // namespace standin::win
