// Tests of the window DPI scale.
#include <gtest/gtest.h>

#include "graphics/win/WinDpi.h"
#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"

namespace ikit::igfx {
namespace {

// A plain top-level window of a class of its own.
HWND MakeWindow() {
  // Both tests come through here, so the static makes the registration happen once per process.
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WinDpiTestWindow";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  return CreateWindowExW(0, u"WinDpiTestWindow", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

TEST(WinDpi, ScaleFromTheWindowsDpi) {
  standin::ResetAll();
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  // The scale is the DPI divided by 96, so 120 gives 1.25. EXPECT_EQ allows no tolerance, so the
  // case of 100 needs the same float division.
  struct Case {
    UINT dpi;
    float scale;
  } cases[] = {{96, 1.f}, {144, 1.5f}, {120, 1.25f}, {192, 2.f}, {100, 100.f / 96.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    standin::win::SetSystemDpi(c.dpi);
    EXPECT_EQ(WindowDpiScale(window), c.scale);
  }
  // A DPI set on the window wins over the system's: 144 / 96 is 1.5 even with the system at 96.
  standin::win::SetWindowDpi(window, 144);
  standin::win::SetSystemDpi(96);
  EXPECT_EQ(WindowDpiScale(window), 1.5f);
  DestroyWindow(window);
}

TEST(WinDpi, SystemWithoutTheFunctionRunsAtOne) {
  standin::ResetAll();
  HWND window = MakeWindow();
  ForgetDpiFunction();
  standin::win::SetSystemDpi(144);
  WindowDpiScale(window);  // publishes the export once
  // Drops the function already found, so that the next call has to look it up while it is hidden.
  ForgetDpiFunction();
  standin::win::SetExportHidden("user32.dll", "GetDpiForWindow", true);
  EXPECT_EQ(WindowDpiScale(window), 1.f);
  EXPECT_EQ(WindowDpiScale(window), 1.f);
  standin::win::SetExportHidden("user32.dll", "GetDpiForWindow", false);
  // Nothing was forgotten in between, so a failed lookup must not be remembered.
  EXPECT_EQ(WindowDpiScale(window), 1.5f);  // looked up again and found
  standin::win::SetSystemDpi(96);
  DestroyWindow(window);
}

}  // namespace
}  // namespace ikit::igfx
