// Pointer input of a window on an X11 display as window messages, without a
// display: double clicks by the layer's own time and distance, wheel notches,
// button and modifier flags, leave tracking; the keysym table; the Xft.dpi
// resource.
#include <gtest/gtest.h>

#include <string>
#include <chrono>
#include <vector>

#include "platform/win/X11Connection.h"
#include "platform/win/X11Input.h"
#include "platform/win/X11Keys.h"
#include "tests/platform/WinTestWindows.h"

namespace {

using standin::win::LayerInput;
using standin::win::X11Pointer;
using standin::win::X11PointerInput;

// Leaves every message to the default handling.
LRESULT PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Gives each test a window whose class accepts double clicks, placed inside a parent so that
// window and screen coordinates differ. The tests feed X11Pointer events to an X11PointerInput for
// that window and compare the messages it appends to a vector. No X server takes part.
class X11Input : public wintest::WinFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first and its tear-down last, so the class and the window exist only
    // while the base fixture is ready.
    WinFixture::SetUp();
    WNDCLASSW wc{};
    // Windows sends double-click messages only to windows whose class has this style.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = u"DoubleClickWindow";
    RegisterClassW(&wc);
    // Inside a parent at (100, 50), itself at (5, 6): screen = window + (105, 56).
    parent = Make(100, 50, 800, 600);
    window = CreateWindowExW(0, u"DoubleClickWindow", u"", WS_CHILD | WS_VISIBLE, 5, 6, 400, 300, parent, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override {
    // The window has to go before its class, because a class with a living window cannot be
    // unregistered.
    DestroyWindow(window);
    UnregisterClassW(u"DoubleClickWindow", nullptr);
    WinFixture::TearDown();
  }

  // The state is what X reports with an event: the modifiers and buttons as they were just before
  // it. A first press therefore has no button bit.
  static X11Pointer Press(int button, int x, int y, uint32_t t, uint16_t state = 0) {
    return X11Pointer{X11Pointer::Press, x, y, button, state, t};
  }
  static X11Pointer Release(int button, int x, int y, uint32_t t, uint16_t state) {
    return X11Pointer{X11Pointer::Release, x, y, button, state, t};
  }
  // Keeps only the message numbers, in order, so that a test can compare a whole sequence at once.
  static std::vector<UINT> Messages(const std::vector<LayerInput>& in) {
    std::vector<UINT> out;
    for (const LayerInput& i : in) out.push_back(i.message);
    return out;
  }

  HWND parent = nullptr;
  HWND window = nullptr;
};

TEST_F(X11Input, SecondPressIsADoubleClickOnlyWithinTheLayersTimeAndDistance) {
  struct Case {
    const char* name;
    X11Pointer first, second;
    UINT expected;
  };
  // Both limits are inclusive: 1500 - 1000 = 500 ms still pairs and 501 does not; two pixels off
  // on both axes pairs and three on one axis does not. Times are 32-bit and wrap, so the
  // difference must be unsigned: 0x40 - 0xFFFFFF00 is 0x140, or 320 ms, which is within the limit.
  const Case cases[] = {
      {"same spot at once", Press(1, 10, 10, 1000), Press(1, 10, 10, 1100), WM_LBUTTONDBLCLK},
      {"at the double-click time", Press(1, 10, 10, 1000), Press(1, 10, 10, 1500), WM_LBUTTONDBLCLK},
      {"after the double-click time", Press(1, 10, 10, 1000), Press(1, 10, 10, 1501), WM_LBUTTONDOWN},
      {"two pixels off", Press(1, 10, 10, 1000), Press(1, 12, 8, 1100), WM_LBUTTONDBLCLK},
      {"three pixels off", Press(1, 10, 10, 1000), Press(1, 13, 10, 1100), WM_LBUTTONDOWN},
      {"another button", Press(1, 10, 10, 1000), Press(3, 10, 10, 1100), WM_RBUTTONDOWN},
      {"right twice", Press(3, 10, 10, 1000), Press(3, 10, 10, 1100), WM_RBUTTONDBLCLK},
      {"middle twice", Press(2, 10, 10, 1000), Press(2, 10, 10, 1100), WM_MBUTTONDBLCLK},
      {"server time wraps", Press(1, 10, 10, 0xFFFFFF00u), Press(1, 10, 10, 0x40), WM_LBUTTONDBLCLK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new translator for each row, so that the last press of one row cannot pair with the first
    // of the next.
    X11PointerInput input(window);
    std::vector<LayerInput> out;
    input.Translate(c.first, out);
    input.Translate(Release(c.first.button, c.first.x, c.first.y, c.first.timeMs, 0), out);
    // Drops the output of the first click, so that the second press alone is judged. It must give
    // one message, with no cursor or move message before it.
    out.clear();
    input.Translate(c.second, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, c.expected);
    EXPECT_EQ(out[0].window, window);
  }
}

TEST_F(X11Input, AThirdPressStartsOverAndWindowsWithoutDoubleClicksGetPresses) {
  X11PointerInput input(window);
  std::vector<LayerInput> out;
  // The presses are 100 ms apart, all close enough to pair. A double click uses up its pair, so
  // the third press counts as a first one and the fourth completes a new pair.
  for (uint32_t t : {1000u, 1100u, 1200u, 1300u}) input.Translate(Press(1, 7, 7, t), out);
  EXPECT_EQ(Messages(out),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));

  HWND plain = Make(0, 0, 50, 50);  // a class without CS_DBLCLKS
  X11PointerInput plainInput(plain);
  out.clear();
  plainInput.Translate(Press(1, 7, 7, 1000), out);
  plainInput.Translate(Press(1, 7, 7, 1100), out);
  EXPECT_EQ(Messages(out), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));

  SetDoubleClickTime(200);
  X11PointerInput slower(window);
  out.clear();
  slower.Translate(Press(1, 7, 7, 1000), out);
  // 250 ms would pair under the 500 ms limit of the test above, but not under the 200 ms set here.
  slower.Translate(Press(1, 7, 7, 1250), out);
  EXPECT_EQ(Messages(out), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN})) << "the layer's own setting decides";
}

TEST_F(X11Input, WheelButtonsAreNotchesOf120AtTheScreenPosition) {
  struct Case {
    int button;
    UINT message;
    int delta;
  };
  // X reports the wheel as buttons: 4 and 5 are up and down, 6 and 7 are left and right. Up and
  // right are positive.
  const Case cases[] = {{4, WM_MOUSEWHEEL, 120}, {5, WM_MOUSEWHEEL, -120}, {6, WM_MOUSEHWHEEL, -120},
                        {7, WM_MOUSEHWHEEL, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    X11PointerInput input(window);
    std::vector<LayerInput> out;
    input.Translate(Press(c.button, 20, 30, 1000, standin::win::kX11Shift), out);
    input.Translate(Release(c.button, 20, 30, 1000, standin::win::kX11Shift), out);
    ASSERT_EQ(out.size(), 1u) << "a notch has no release";
    EXPECT_EQ(out[0].message, c.message);
    // The high word of wParam is the signed delta and the low word holds the key flags. Unlike
    // other mouse messages, wheel messages carry screen coordinates, hence 20 + 105 = 125 and 30 +
    // 56 = 86.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(out[0].wParam), c.delta);
    EXPECT_EQ(LOWORD(out[0].wParam), MK_SHIFT);
    EXPECT_EQ(GET_X_LPARAM(out[0].lParam), 20 + 105);
    EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), 30 + 56);
  }
}

TEST_F(X11Input, ButtonsAndModifiersAreTheStateAfterTheEvent) {
  using namespace standin::win;
  X11PointerInput input(window);
  std::vector<LayerInput> out;
  // A move gives WM_SETCURSOR first, so the WM_MOUSEMOVE checked below is at index 1. The message
  // keeps window coordinates, while the cursor position is in screen coordinates: 40 + 105 = 145
  // and 50 + 56 = 106.
  input.Translate(X11Pointer{X11Pointer::Motion, 40, 50, 0, kX11Control, 900}, out);
  ASSERT_EQ(Messages(out), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE}));
  EXPECT_EQ(out[1].wParam, WPARAM(MK_CONTROL));
  EXPECT_EQ(GET_X_LPARAM(out[1].lParam), 40);
  EXPECT_EQ(GET_Y_LPARAM(out[1].lParam), 50);
  POINT cursor{};
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 145);
  EXPECT_EQ(cursor.y, 106);
  // GetKeyState sets the high bit of its signed result for a key that is down, so a held key reads
  // as negative. No key event was sent; the state came with the pointer event.
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);

  out.clear();
  // X reports the state before the event and Windows wants the one after it. The press therefore
  // arrives without kX11Button1 but must give MK_LBUTTON, and the release arrives with it but must
  // give 0. Alt has no flag in wParam and shows only in GetKeyState.
  input.Translate(Press(1, 40, 50, 1000, kX11Alt), out);
  input.Translate(X11Pointer{X11Pointer::Motion, -5, 60, 0, uint16_t(kX11Alt | kX11Button1), 1010}, out);
  input.Translate(Release(1, -5, 60, 1020, uint16_t(kX11Alt | kX11Button1)), out);
  ASSERT_EQ(Messages(out), (std::vector<UINT>{WM_LBUTTONDOWN, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONUP}));
  EXPECT_EQ(out[0].wParam, WPARAM(MK_LBUTTON));
  EXPECT_EQ(out[2].wParam, WPARAM(MK_LBUTTON));
  // The coordinate is a signed 16-bit half of lParam; read unsigned, -5 would be 65531.
  EXPECT_EQ(GET_X_LPARAM(out[2].lParam), -5) << "a drag outside the window keeps its sign";
  EXPECT_EQ(out[3].wParam, WPARAM(0));
  EXPECT_LT(GetKeyState(VK_MENU), 0);
  // Control went up without a key event: the later pointer events no longer carry its bit.
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(X11Input, LeaveIsSentOnceToAWindowThatTracksItAndWaitsForTheButtons) {
  using namespace standin::win;
  X11PointerInput input(window);
  std::vector<LayerInput> out;
  // One request is good for one WM_MOUSELEAVE, so each part below that expects the message asks
  // again.
  auto track = [&] {
    TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, HOVER_DEFAULT};
    TrackMouseEvent(&request);
  };
  input.Translate(X11Pointer{X11Pointer::Enter, 1, 1, 0, 0, 10}, out);
  input.Translate(X11Pointer{X11Pointer::Leave, -1, 1, 0, 0, 20}, out);
  EXPECT_EQ(Messages(out), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE})) << "nobody asked for the leave";

  track();
  out.clear();
  input.Translate(X11Pointer{X11Pointer::Enter, 1, 1, 0, 0, 30}, out);
  input.Translate(X11Pointer{X11Pointer::Leave, -1, 1, 0, 0, 40}, out);
  // The request was used up by the leave before, so this one adds nothing.
  input.Translate(X11Pointer{X11Pointer::Leave, -2, 1, 0, 0, 50}, out);
  EXPECT_EQ(Messages(out), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_MOUSELEAVE})) << "once per request";

  track();
  out.clear();
  input.Translate(X11Pointer{X11Pointer::Enter, 1, 1, 0, 0, 60}, out);
  input.Translate(Press(1, 1, 1, 70), out);
  // With button 1 held the leave is put off, not dropped. The release at x = -30 is still outside
  // the window, so WM_MOUSELEAVE follows the WM_LBUTTONUP.
  input.Translate(X11Pointer{X11Pointer::Leave, -1, 1, 0, kX11Button1, 80}, out);
  EXPECT_EQ(Messages(out).back(), UINT(WM_LBUTTONDOWN)) << "the drag keeps the pointer";
  input.Translate(Release(1, -30, 1, 90, kX11Button1), out);
  EXPECT_EQ(Messages(out), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                               WM_MOUSELEAVE}));
}

TEST_F(X11Input, HoverIsSentOnceThePointerRestedForTheHoverTime) {
  using namespace standin::win;
  X11PointerInput input(window);
  std::vector<LayerInput> out;
  // Idle takes the current time as an argument, so a time in the future stands in for waiting. The
  // rest is measured on this clock, not by the small event times in the pointer events.
  const auto later = [](int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); };
  input.Translate(X11Pointer{X11Pointer::Enter, 40, 40, 0, 0, 10}, out);
  input.Idle(later(1000), out);
  EXPECT_EQ(Messages(out), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE})) << "nobody asked for hover";
  TRACKMOUSEEVENT hover{sizeof(TRACKMOUSEEVENT), TME_HOVER, window, HOVER_DEFAULT};
  TrackMouseEvent(&hover);
  TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, HOVER_DEFAULT};
  // A second request with another flag must not cancel the first.
  TrackMouseEvent(&leave);
  EXPECT_EQ(LastMouseTracking(window).dwFlags, TME_HOVER | TME_LEAVE) << "requests add up";
  out.clear();
  // A move of (2, 1) does not restart the rest, which is why the hover message below reports (40,
  // 40) and not (42, 41).
  input.Translate(X11Pointer{X11Pointer::Motion, 42, 41, 0, 0, 20}, out);  // inside the hover rectangle
  input.Idle(later(200), out);
  EXPECT_EQ(Messages(out), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE})) << "not rested long enough";
  // The hover time lies between the 200 ms tried above and these 450 ms. The later call at 900 ms
  // sends nothing more, because the hover request is used up.
  input.Idle(later(450), out);
  input.Idle(later(900), out);
  ASSERT_EQ(Messages(out), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_MOUSEHOVER})) << "once per request";
  EXPECT_EQ(out.back().lParam, MAKELPARAM(40, 40)) << "where the pointer came to rest";
  EXPECT_EQ(LastMouseTracking(window).dwFlags, TME_LEAVE) << "the leave request stays";

  // Asks for hover again, so that only the held button can be the reason for its absence after
  // 1000 ms.
  TrackMouseEvent(&hover);
  out.clear();
  input.Translate(Press(1, 42, 41, 30), out);
  input.Idle(later(1000), out);
  EXPECT_EQ(Messages(out), (std::vector<UINT>{WM_LBUTTONDOWN})) << "not while a button is down";
}

TEST(X11Keys, KeysymsBecomeTheVirtualKeysWindowsSends) {
  struct Case {
    const char* name;
    uint32_t keysym;
    int vk;
  };
  // Letters of either case give the upper-case code, since a virtual key names the key and not the
  // character. Keypad Enter shares VK_RETURN, and a left or right modifier gives the common key. A
  // keysym without a virtual key gives 0.
  const Case cases[] = {
      {"a", 'a', 'A'},          {"Z", 'Z', 'Z'},           {"7", '7', '7'},
      {"space", ' ', VK_SPACE}, {"Return", 0xFF0D, VK_RETURN}, {"KP_Enter", 0xFF8D, VK_RETURN},
      {"BackSpace", 0xFF08, VK_BACK}, {"Escape", 0xFF1B, VK_ESCAPE}, {"Tab", 0xFF09, VK_TAB},
      {"Delete", 0xFFFF, VK_DELETE}, {"Left", 0xFF51, VK_LEFT},  {"Page_Down", 0xFF56, VK_NEXT},
      {"F1", 0xFFBE, VK_F1},    {"F12", 0xFFC9, VK_F1 + 11}, {"KP_3", 0xFFB3, VK_NUMPAD0 + 3},
      {"KP_Decimal", 0xFFAE, VK_DECIMAL}, {"minus", '-', VK_OEM_MINUS}, {"period", '.', VK_OEM_PERIOD},
      {"Shift_R", 0xFFE2, VK_SHIFT}, {"Control_L", 0xFFE3, VK_CONTROL}, {"Alt_L", 0xFFE9, VK_MENU},
      {"adiaeresis", 0xE4, 0},  {"unknown", 0x1000123, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(standin::win::VirtualKeyOfKeysym(c.keysym), c.vk);
  }
}

TEST(X11Resources, XftDpiComesFromTheResourceDatabase) {
  struct Case {
    const char* name;
    const char* resources;
    uint32_t dpi;
  };
  // 0 means that no usable value was found, whether it is absent, not a number or out of range.
  // The name must match as a whole, so neither Xft.dpiScale nor myXft.dpi counts. Reading stops at
  // the first character that cannot belong to the number, so "120,5" gives 120.
  const Case cases[] = {
      {"tab", "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"spaces and a fraction", "Xft.dpi:   96.4", 96},
      {"the last line decides", "Xft.dpi:\t120\nXft.dpi:\t192\n", 192},
      {"none", "Xft.antialias:\t1\n", 0},
      {"empty", "", 0},
      {"not a number", "Xft.dpi:\tlarge\n", 0},
      {"implausibly small", "Xft.dpi:\t5\n", 0},
      {"implausibly large", "Xft.dpi:\t1e9\n", 0},
      {"not a finite number", "Xft.dpi:\tnan\n", 0},
      {"another name", "Xft.dpiScale:\t2\nmyXft.dpi:\t200\n", 0},
      {"a comma is no decimal point", "Xft.dpi:\t120,5\n", 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(standin::win::ParseXftDpi(c.resources), c.dpi);
  }
}

}  // namespace
