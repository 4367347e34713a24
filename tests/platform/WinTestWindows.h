// Test helper: a window class whose procedure records every message, and a
// fixture that resets the stand-ins around each test.
// Thread: ui (the test thread only).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"

namespace wintest {

// Records each message a test window receives so that tests can count and inspect them afterwards.
// RecordingProc appends to the one list behind Seen, and CountSeen searches it by window and
// message. WinFixture clears that list, registers the class before Make can use it, and destroys
// the top-level windows at the end.
struct SeenMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<SeenMessage>& Seen() {
  static std::vector<SeenMessage> seen;
  return seen;
}

inline LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Seen().push_back({window, message, wParam, lParam});
  if (message == WM_PAINT) {
    // BeginPaint validates the window; without it the update region would stay and the window
    // would still need painting.
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

inline int CountSeen(HWND window, UINT message) {
  int n = 0;
  for (const SeenMessage& m : Seen())
    if (m.window == window && m.message == message) ++n;
  return n;
}

class WinFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::win::ResetUserState();
    Seen().clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = u"RecordingWindow";
    RegisterClassW(&wc);
  }
  void TearDown() override {
    // Windows go before their class, since a class with live windows cannot be unregistered.
    for (HWND w : created_) DestroyWindow(w);
    UnregisterClassW(u"RecordingWindow", nullptr);
    standin::win::ResetUserState();
    standin::ResetAll();
  }
  HWND Make(int x, int y, int w, int h, HWND parent = nullptr, DWORD style = 0) {
    HWND window = CreateWindowExW(0, u"RecordingWindow", u"test", style | (parent ? WS_CHILD : 0) | WS_VISIBLE, x, y,
                                  w, h, parent, nullptr, nullptr, nullptr);
    // Children are left out because destroying the parent destroys them too.
    if (!parent) created_.push_back(window);
    return window;
  }
  std::vector<HWND> created_;
};

}  // namespace wintest
