// Window DPI scale through user32's GetDpiForWindow.
// Thread: any.
#include "graphics/win/WinDpi.h"

#include <atomic>

#include "platform/win/Windows.h"

namespace ikit::igfx {
namespace {

using GetDpiForWindowFn = UINT (*)(HWND);
std::atomic<GetDpiForWindowFn> gGetDpiForWindow{nullptr};

// The window layer's GetDpiForWindow is published as user32's export once,
// so that the lookup by name finds it as it would on the system.
void PublishUser32Export() {
  static const bool published = [] {
    standin::win::RegisterModuleExport("user32.dll", "GetDpiForWindow", reinterpret_cast<void*>(&GetDpiForWindow));
    return true;
  }();
  (void)published;
}

}  // namespace

float WindowDpiScale(HWND window) {
  GetDpiForWindowFn fn = gGetDpiForWindow.load();
  if (!fn) {
    PublishUser32Export();
    if (HMODULE user32 = LoadLibraryW(u"user32.dll")) {
      fn = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
      if (fn)
        gGetDpiForWindow.store(fn);  // user32 stays loaded for the process, as the system keeps it
      else
        FreeLibrary(user32);
    }
    if (!fn) return 1.f;  // tried again on the next call
  }
  const UINT dpi = fn(window);
  // A DPI of 0 (the system could not read it) is treated as the default.
  if (dpi == 96 || dpi == 0) return 1.f;
  return static_cast<float>(dpi) / 96.f;
}

void ForgetDpiFunction() { gGetDpiForWindow.store(nullptr); }

}  // namespace ikit::igfx
