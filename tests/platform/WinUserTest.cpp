// Window geometry, capture, focus, cursor, keys, version checks and DPI of
// the window-layer stand-in.
#include <gtest/gtest.h>

#include "tests/platform/WinTestWindows.h"

namespace {

using wintest::CountSeen;
using wintest::WinFixture;

// Adds nothing to WinFixture but a suite name. The windows come from the fixture's Make, and
// CountSeen tells how many times a window got a message.
class WinUser : public WinFixture {};

TEST_F(WinUser, ChildRectanglesAreRelativeToTheirParents) {
  HWND top = Make(100, 50, 800, 600);
  HWND child = Make(10, 20, 300, 200, top);
  HWND grandchild = Make(5, 5, 50, 40, child);
  RECT r;
  // Window rectangles are in screen coordinates, so the offsets of the whole parent chain add up:
  // left is 100 + 10 + 5 = 115 and top is 50 + 20 + 5 = 75. The size 50 x 40 then gives right 165
  // and bottom 115.
  ASSERT_TRUE(GetWindowRect(grandchild, &r));
  EXPECT_EQ(r.left, 115);
  EXPECT_EQ(r.top, 75);
  EXPECT_EQ(r.right, 165);
  EXPECT_EQ(r.bottom, 115);
  ASSERT_TRUE(GetClientRect(grandchild, &r));
  EXPECT_EQ(r.right, 50);
  EXPECT_EQ(r.bottom, 40);
  // The inverse of the sum above: 120 - 115 = 5 and 80 - 75 = 5.
  POINT p{120, 80};
  ASSERT_TRUE(ScreenToClient(grandchild, &p));
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 5);
  EXPECT_EQ(GetParent(grandchild), child);
  EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
  WCHAR name[64];
  // The result counts characters without the terminating null, 15 for this name.
  EXPECT_EQ(GetClassNameW(child, name, 64), 15);
  EXPECT_EQ(std::u16string(name), u"RecordingWindow");
}

TEST_F(WinUser, SetWindowPosResizesAndNotifies) {
  HWND top = Make(0, 0, 100, 100);
  // SWP_NOMOVE makes the two zeros after the null handle meaningless; only the size 150 x 120 is
  // applied.
  ASSERT_TRUE(SetWindowPos(top, nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r.right - r.left, 150);
  EXPECT_EQ(r.bottom - r.top, 120);
  // One call must give one message before the change and one after it; the new size also leaves
  // the window waiting for a paint.
  EXPECT_EQ(CountSeen(top, WM_WINDOWPOSCHANGING), 1);
  EXPECT_EQ(CountSeen(top, WM_WINDOWPOSCHANGED), 1);
  EXPECT_TRUE(standin::win::NeedsPaint(top));
}

TEST_F(WinUser, CaptureChangeTellsTheLoser) {
  HWND a = Make(0, 0, 10, 10);
  HWND b = Make(0, 0, 10, 10);
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  // The capture passes straight from a to b, with no release between, so a learns of its loss only
  // through this message. ReleaseCapture below tells b in the same way.
  SetCapture(b);
  EXPECT_EQ(CountSeen(a, WM_CAPTURECHANGED), 1);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(CountSeen(b, WM_CAPTURECHANGED), 1);
}

TEST_F(WinUser, FocusMovesWithKillAndSetMessages) {
  HWND a = Make(0, 0, 10, 10);
  HWND b = Make(0, 0, 10, 10);
  SetFocus(a);
  SetFocus(b);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(CountSeen(a, WM_SETFOCUS), 1);
  EXPECT_EQ(CountSeen(a, WM_KILLFOCUS), 1);
  EXPECT_EQ(CountSeen(b, WM_SETFOCUS), 1);
  // Destroying the focused window clears the focus; it does not go back to a.
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WinUser, CursorsAndDisplayCount) {
  SetCursor(LoadCursorA(nullptr, IDC_HAND));
  // 32649 is the numeric resource id behind IDC_HAND.
  EXPECT_EQ(standin::win::CurrentCursorId(), 32649);
  // ShowCursor returns the new display count, not the old one: from 0, hiding gives -1 and showing
  // gives 0 again.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  ASSERT_TRUE(SetCursorPos(30, 40));
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 30);
  // The scripted 0 is FALSE, so the call fails, and a failed call must leave the cursor at 30.
  standin::Faults::Script("SetCursorPos", 0);
  EXPECT_FALSE(SetCursorPos(1, 1));
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 30);
}

TEST_F(WinUser, VersionCheckComparesTheWholeVersion) {
  struct Case {
    DWORD major, minor;
    bool windows8OrLater;
  };
  // The bar is 6.2. The last two rows catch a check that compares the fields one by one: 10.0
  // passes although its minor 0 is below 2, and 5.9 fails although its minor 9 is above it.
  const Case cases[] = {{6, 1, false}, {6, 2, true}, {6, 3, true}, {10, 0, true}, {5, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    standin::win::SetWindowsVersion(c.major, c.minor);
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    info.dwMajorVersion = 6;
    info.dwMinorVersion = 2;
    info.wServicePackMajor = 0;
    // Each call returns the mask with one more field's condition added, so every result has to be
    // fed into the next call. The fields named here must match the type flags given to
    // VerifyVersionInfoW.
    ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    EXPECT_EQ(VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != 0,
              c.windows8OrLater);
  }
}

TEST_F(WinUser, ChildWindowTakesItsParentsDpi) {
  HWND top = Make(0, 0, 100, 100);
  HWND child = Make(0, 0, 10, 10, top);
  EXPECT_EQ(GetDpiForWindow(child), 96u);
  // The DPI is set on the parent after the child was made, so the child's answer has to follow its
  // parent at the time of the call.
  standin::win::SetWindowDpi(top, 144);
  EXPECT_EQ(GetDpiForWindow(child), 144u);
}

TEST_F(WinUser, WorkAreaIsTheHeadlessScreenAndDpiTheSystemDpi) {
  // Filled with -1 so that the expected zeros of left and top can only come from the call.
  RECT area{-1, -1, -1, -1};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, 1920);
  EXPECT_EQ(area.bottom, 1080);
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, &area, 0));
  standin::Faults::Script("SystemParametersInfoW", 0);
  // A failing call must not write to the rectangle, so the 7s have to survive.
  RECT untouched{7, 7, 7, 7};
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &untouched, 0));
  EXPECT_EQ(untouched.right, 7);

  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  // The device context is fetched before the change and still reports 144, so the value is not
  // fixed when the context is handed out.
  standin::win::SetSystemDpi(144);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 144);
  EXPECT_EQ(GetDeviceCaps(screen, 12345), 0);
  ReleaseDC(nullptr, screen);
  // Puts back the 96 that was read at the start, since the setting belongs to the system and not
  // to a window of this test.
  standin::win::SetSystemDpi(96);
}

TEST_F(WinUser, ToAsciiTranslatesPrintableKeys) {
  struct Case {
    UINT vk;
    bool shift;
    int count;
    WORD ch;
  };
  const Case cases[] = {{'A', false, 1, 'a'}, {'A', true, 1, 'A'}, {'1', false, 1, '1'},
                        {VK_OEM_PERIOD, false, 1, '.'}, {VK_DECIMAL, false, 1, '.'}, {VK_F1, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    // One byte for each virtual key; the high bit, 0x80, means that the key is down.
    BYTE state[256] = {};
    if (c.shift) state[VK_SHIFT] = 0x80;
    WORD out[2] = {};
    EXPECT_EQ(ToAscii(c.vk, 0, state, out, 0), c.count);
    // A key without a character, such as F1, gives a count of 0, and then the buffer has no
    // meaning to check.
    if (c.count) {
      EXPECT_EQ(out[0], c.ch);
    }
  }
}

}  // namespace
