// InitCommonControlsEx and the tooltip window class.
// Thread: ui.
#include "platform/win/WinTooltips.h"

#include <mutex>
#include <optional>
#include <utility>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinWindowRecord.h"

namespace {

// Gives tooltip windows a small state that can be read back. InitCommonControlsEx registers the
// window class, so messages sent to such a window reach TooltipProc, which keeps the tool count,
// width limit and latest text in an extension of the window's record. ReadTooltip copies that
// state out. Both reach the state under the window table's lock, and a text update is passed to
// the screen once that lock is released.
struct TooltipExtension : standin::win::WindowExtension {
  standin::win::TooltipState state;
};
constexpr const char* kKey = "tooltip";

struct TooltipShown {
  HWND tool;
  std::u16string text;
  int maxWidth;
};

// The size range admits the structure with or without its last pointer: 64 or 72 bytes when
// pointers are 8 bytes wide. A null pointer fails before cbSize is read.
bool ValidTool(LPARAM lParam) {
  const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
  return info && info->cbSize >= TTTOOLINFOW_V2_SIZE && info->cbSize <= sizeof(TOOLINFOW);
}

LRESULT TooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto record = standin::win::FindWindowRecord(window);
  if (!record || (message != TTM_ADDTOOLW && message != TTM_SETMAXTIPWIDTH && message != TTM_UPDATETIPTEXTW))
    return DefWindowProcW(window, message, wParam, lParam);
  // Filled only by a text update, so adding a tool or setting the width does not notify the
  // screen. It holds its own copy of the text, usable after the lock is gone.
  std::optional<TooltipShown> shown;
  {
    std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
    auto& state = record->Extension<TooltipExtension>(kKey).state;
    switch (message) {
      case TTM_ADDTOOLW:
        if (!ValidTool(lParam)) return FALSE;
        ++state.tools;
        return TRUE;
      case TTM_SETMAXTIPWIDTH:
        // Answers with the width that was in force before, which is -1 on the first request.
        return std::exchange(state.maxWidth, static_cast<int>(lParam));
      case TTM_UPDATETIPTEXTW: {
        if (!ValidTool(lParam)) return 0;
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        // A null text clears the stored one, but still counts as an update and reaches the screen
        // as an empty string.
        state.text = info->lpszText ? std::u16string(info->lpszText) : std::u16string();
        ++state.updates;
        shown = TooltipShown{info->hwnd, state.text, state.maxWidth};
        break;
      }
      default:
        return 0;
    }
  }
  // On a display the tip shows (outside the window table's lock: the screen's
  // lock comes first).
  if (shown) standin::win::ScreenTooltipChanged(window, shown->tool, shown->text, shown->maxWidth);
  return 0;
}

}  // namespace

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
  if (!controls || controls->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  if (standin::Faults::Take("InitCommonControlsEx")) return FALSE;
  standin::CallLog::Record("win", "InitCommonControlsEx " + std::to_string(controls->dwICC));
  // Without this bit the call succeeds and registers nothing.
  if (controls->dwICC & ICC_TAB_CLASSES) {
    static constinit standin::ModuleOnce once;
    once.Run([] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &TooltipProc;
      wc.lpszClassName = u"tooltips_class32";
      RegisterClassW(&wc);
    });
  }
  return TRUE;
}

namespace standin::win {

TooltipState ReadTooltip(HWND tooltip) {
  std::lock_guard<std::recursive_mutex> guard(WindowTableLock());
  auto record = FindWindowRecord(tooltip);
  if (!record) return {};
  // A tooltip that has no extension yet and an unknown window both read as the default state, so
  // the caller cannot tell them apart.
  auto* extension = record->FindExtension<TooltipExtension>(kKey);
  return extension ? extension->state : TooltipState{};
}

}  // namespace standin::win
