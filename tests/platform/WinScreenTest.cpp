// The window layer on an X11 display (a private Xvfb), with a plain X11
// window of the test's own connection standing for a host's window: a window
// made inside the adopted host window gets an X11 child at its place and
// size, shows the layer's pictures (shared memory or put-image), repaints
// exposed parts, follows resizes, shows the layer's cursor, takes the keyboard
// only for an edit control, survives the host destroying its window first,
// and closes its connection with its last window. Without a display nothing
// of this happens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/WinDisplay.h"
#include "platform/win/WinEdit.h"
#include "platform/win/WinPresent.h"
#include "platform/win/WinScreen.h"
#include "platform/win/X11Connection.h"
#include "tests/platform/WinTestWindows.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

using testsupport::X11TestClient;

// A picture whose every pixel differs from its neighbours.
std::vector<uint32_t> Picture(int w, int h, uint32_t seed) {
  // Widened before multiplying, so the product is formed in size_t. Red grows by 3 per column,
  // green by 5 per row and blue by 1 in both directions: with seed 1, (0, 0) is 0xFF010001, (1, 0)
  // is 0xFF040002 and (0, 1) is 0xFF010502. Another seed shifts red and blue, which tells two
  // pictures apart.
  std::vector<uint32_t> p(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[size_t(y) * w + x] = 0xFF000000u | ((uint32_t(x * 3 + seed) & 0xFF) << 16) | ((uint32_t(y * 5) & 0xFF) << 8) |
                             (uint32_t(x + y + seed) & 0xFF);
  return p;
}

// Clears the top byte, since pixels read back from the server are compared without alpha.
std::vector<uint32_t> Opaque(std::vector<uint32_t> p) {
  for (uint32_t& v : p) v &= 0x00FFFFFFu;
  return p;
}

// Lets the layer see what the display sent it.
void Deliver() {
  // The first sync lets events caused by earlier requests arrive before they are processed. The
  // second lets repaints sent while processing reach the server before a test reads its pixels.
  standin::win::SyncScreen();
  standin::win::ProcessScreenEvents();
  standin::win::SyncScreen();
}

// Keeps the adopted host window and the layer window inside it, because Make records only windows
// without a parent in created_. The child is destroyed before its host, and both before the base
// TearDown resets the window state.
class WinScreen : public wintest::WinFixture {
 protected:
  void TearDown() override {
    // Some tests destroy the window themselves and leave the old handle here, so it is checked
    // first.
    if (child && IsWindow(child)) DestroyWindow(child);
    if (standInHost && IsWindow(standInHost)) DestroyWindow(standInHost);
    WinFixture::TearDown();
  }
  // Adopts the X11 window and makes a layer window inside it.
  HWND Embed(xcb_window_t xid, int x, int y, int w, int h) {
    // The X11 id is carried in the pointer's value; it is not the address of anything.
    standInHost = standin::win::AdoptForeignWindow(reinterpret_cast<void*>(uintptr_t(xid)));
    child = Make(x, y, w, h, standInHost);
    return child;
  }
  HWND standInHost = nullptr;
  HWND child = nullptr;
};

// With a private display and a host window of 500 x 400 on it.
class WinScreenOnDisplay : public WinScreen {
 protected:
  void SetUp() override {
    WinScreen::SetUp();
    server = std::make_unique<testsupport::XvfbServer>();
    // Skipping ends SetUp here, and the test body does not run. TearDown still does, with host
    // empty, so it may not rely on a connection.
    if (!server->Running()) GTEST_SKIP() << server->Error();
    host = std::make_unique<X11TestClient>();
    ASSERT_TRUE(host->Connected());
    hostWindow = host->MakeWindow(500, 400);
  }
  void TearDown() override {
    // The layer's windows go first, while the server and the host's connection still exist; the
    // server goes last.
    WinScreen::TearDown();
    host.reset();
    server.reset();
  }
  // A layer window inside the host window; answers its X11 child.
  xcb_window_t EmbedOnScreen(int x, int y, int w, int h) {
    // Zero means that the window has no X11 child, so callers assert on it before using the id.
    return standin::win::ScreenWindowId(Embed(hostWindow, x, y, w, h));
  }
  std::unique_ptr<testsupport::XvfbServer> server;
  std::unique_ptr<X11TestClient> host;
  xcb_window_t hostWindow = XCB_WINDOW_NONE;
};

TEST_F(WinScreen, WithoutADisplayTheLayerStaysHeadless) {
  const char* saved = std::getenv("DISPLAY");
  // Copied because the pointer from getenv need not stay valid once the environment changes. At
  // the end the pointer itself is only tested for null, to restore the variable or leave it unset.
  const std::string savedDisplay = saved ? saved : "";
  unsetenv("DISPLAY");
  // An invented id: with DISPLAY unset there is no server on which it could name a window.
  HWND window = Embed(0x5A000124, 0, 0, 40, 30);
  EXPECT_EQ(standin::win::ScreenWindowId(window), 0u);
  EXPECT_EQ(standin::win::ScreenConnectionCount(), 0);
  EXPECT_EQ(standin::win::ScreenEventFd(window), -1);
  const std::vector<uint32_t> picture = Picture(40, 30, 1);
  // The last argument is the length of a row in bytes, four per pixel.
  standin::win::PresentWindowPixels(window, 40, 30, picture.data(), 40 * 4);
  EXPECT_EQ(standin::win::ReadWindowPixels(window).pixels, picture) << "the in-memory window works as before";
  EXPECT_EQ(standin::CallLog::Count("x11"), 0u) << "nothing tried, nothing logged";
  if (saved) setenv("DISPLAY", savedDisplay.c_str(), 1);
}

TEST_F(WinScreen, APresentWithChangedRectanglesReadsOnlyThose) {
  const char* saved = std::getenv("DISPLAY");
  const std::string savedDisplay = saved ? saved : "";
  unsetenv("DISPLAY");
  HWND window = Embed(0x5A000125, 0, 0, 40, 30);
  const std::vector<uint32_t> first = Picture(40, 30, 1), second = Picture(40, 30, 2);
  // Right and bottom are exclusive, so the square covers columns 5 to 14 and rows 6 to 15.
  const RECT square{5, 6, 15, 16};
  // Without rectangles at first (nothing to build on), then only the square.
  standin::win::PresentWindowPixels(window, 40, 30, first.data(), 40 * 4, &square, 1);
  EXPECT_EQ(standin::win::ReadWindowPixels(window).pixels, first);
  standin::win::PresentWindowPixels(window, 40, 30, second.data(), 40 * 4, &square, 1);
  const standin::win::WindowPixels shown = standin::win::ReadWindowPixels(window);
  // Pixel (x, y) sits at index y * 40 + x. (5, 6) and (14, 15) are the square's first and last
  // pixels, while (15, 6) and (4, 16) lie just outside it and must still show the first picture.
  EXPECT_EQ(shown.At(5, 6), second[6 * 40 + 5]);
  EXPECT_EQ(shown.At(14, 15), second[15 * 40 + 14]);
  EXPECT_EQ(shown.At(15, 6), first[6 * 40 + 15]) << "outside the square: as last shown";
  EXPECT_EQ(shown.At(4, 16), first[16 * 40 + 4]);
  EXPECT_EQ(shown.presentCount, 2u);
  if (saved) setenv("DISPLAY", savedDisplay.c_str(), 1);
}

TEST_F(WinScreenOnDisplay, ChildOfTheHostWindowShowsThePicturesAndFollowsTheWindow) {
  // Runs the same steps over both transports; each round makes its own window and must end with no
  // connection left.
  for (bool sharedMemory : {true, false}) {
    SCOPED_TRACE(sharedMemory ? "shared memory" : "put-image");
    // Scripted before the window exists, so the layer meets the failure whenever it first asks for
    // shared memory and has to fall back to put-image.
    if (!sharedMemory) standin::Faults::Script("shmget", 1, -1);
    const xcb_window_t mirror = EmbedOnScreen(10, 20, 300, 200);
    ASSERT_NE(mirror, 0u);
    HWND window = child;
    EXPECT_EQ(host->Children(hostWindow), std::vector<xcb_window_t>{mirror});
    const testsupport::X11Geometry g = host->Geometry(mirror);
    EXPECT_EQ(g.x, 10);
    EXPECT_EQ(g.y, 20);
    EXPECT_EQ(g.width, 300);
    EXPECT_EQ(g.height, 200);
    EXPECT_TRUE(host->Viewable(mirror));
    EXPECT_EQ(standin::win::ScreenConnectionCount(), 1);
    EXPECT_GE(standin::win::ScreenEventFd(window), 0);

    // A different seed per round, so pixels left from the first round could not pass for the
    // second.
    const std::vector<uint32_t> picture = Picture(300, 200, sharedMemory ? 7 : 9);
    standin::win::PresentWindowPixels(window, 300, 200, picture.data(), 300 * 4);
    // Waits for the server to carry out the present; the host reads over a separate connection,
    // which gives no ordering between the two.
    standin::win::SyncScreen();
    EXPECT_EQ(standin::win::ScreenUsesSharedMemory(window), sharedMemory);
    EXPECT_EQ(host->ReadPixels(mirror, 300, 200), Opaque(picture)) << "the server shows the layer's picture";
    std::vector<uint32_t> next = picture;  // a frame where only a square changed
    // Changes a block 50 wide and 30 high. No rectangles are passed with it, so the layer receives
    // a full frame and is not told what changed.
    for (int y = 50; y < 80; ++y)
      for (int x = 120; x < 170; ++x) next[size_t(y) * 300 + x] = 0xFF102030u + uint32_t(x);
    standin::win::PresentWindowPixels(window, 300, 200, next.data(), 300 * 4);
    standin::win::SyncScreen();
    EXPECT_EQ(host->ReadPixels(mirror, 300, 200), Opaque(next)) << "and the next one";
    // Back to the first picture, so the repaint after uncovering is compared with the latest
    // present and not with an older one.
    standin::win::PresentWindowPixels(window, 300, 200, picture.data(), 300 * 4);
    standin::win::SyncScreen();

    // Covered and uncovered again: repainted from the last picture.
    const xcb_window_t cover = host->MakeWindow(200, 100, 40, 60);
    host->Destroy(cover);
    // The repaint happens when the layer processes the server's expose event, so reading without
    // this could find the uncovered part still blank.
    Deliver();
    EXPECT_EQ(host->ReadPixels(mirror, 300, 200), Opaque(picture)) << "exposed parts come back";
    // Small changes one after another: each picture sends only its change,
    // and neither picture in turn misses what changed while the other showed.
    std::vector<uint32_t> frame = picture;
    // The blocks do not overlap: round 0 changes rows 10 to 29 and columns 20 to 49, round 3 rows
    // 130 to 149 and columns 200 to 229. The changes add up in frame, so a buffer that missed an
    // earlier round would show old pixels there.
    for (int round = 0; round < 4; ++round) {
      for (int y = 10 + 40 * round; y < 30 + 40 * round; ++y)
        for (int x = 20 + 60 * round; x < 50 + 60 * round; ++x) frame[size_t(y) * 300 + x] = 0xFF405060u + uint32_t(round);
      standin::win::PresentWindowPixels(window, 300, 200, frame.data(), 300 * 4);
      Deliver();
      EXPECT_EQ(host->ReadPixels(mirror, 300, 200), Opaque(frame)) << "small change " << round;
    }

    // SWP_NOMOVE makes the two zeros meaningless, which is why x is still 10 below.
    SetWindowPos(window, nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER);
    const testsupport::X11Geometry resized = host->Geometry(mirror);
    EXPECT_EQ(resized.width, 420);
    EXPECT_EQ(resized.height, 260);
    EXPECT_EQ(resized.x, 10);

    // Read while the window still exists, because the count is asked for by window.
    EXPECT_EQ(standin::win::ScreenErrorCount(window), 0u);
    DestroyWindow(window);
    EXPECT_TRUE(host->Children(hostWindow).empty()) << "the child goes with the window";
    EXPECT_EQ(standin::win::ScreenConnectionCount(), 0) << "and the connection with its last window";
    // Keeps a scripted fault from outliving its round.
    standin::Faults::ClearAll();
  }
}

TEST_F(WinScreenOnDisplay, TheDisplaysDensityIsTheDefaultAndTheHostsScaleWins) {
  // Set before the window is adopted. The dpi entry comes second, so it has to be found by its key
  // among other resources.
  host->SetResources("Xft.antialias:\t1\nXft.dpi:\t144\n");
  HWND adopted = standin::win::AdoptForeignWindow(reinterpret_cast<void*>(uintptr_t(hostWindow)));
  standInHost = adopted;
  EXPECT_EQ(GetDpiForWindow(adopted), 144u);
  // 120 differs from both the display's 144 and the usual 96, so the result shows which source
  // won.
  standin::win::SetHostWindowDpi(reinterpret_cast<void*>(uintptr_t(hostWindow)), 120);
  EXPECT_EQ(GetDpiForWindow(adopted), 120u);
  EXPECT_EQ(GetDpiForWindow(standin::win::AdoptForeignWindow(reinterpret_cast<void*>(uintptr_t(hostWindow)))), 120u)
      << "adopting again keeps the host's scale";
}

TEST_F(WinScreenOnDisplay, HostDestroyingItsWindowFirstIsNotFatal) {
  ASSERT_NE(EmbedOnScreen(0, 0, 200, 100), 0u);
  HWND window = child;
  // X11 destroys child windows with their parent, so the layer's child is gone although the layer
  // has not processed any event about it. The requests that follow name a window that no longer
  // exists.
  host->Destroy(hostWindow);
  const std::vector<uint32_t> picture = Picture(200, 100, 3);
  // Before and after the layer learnt of it: presents, resizes, cursors.
  standin::win::PresentWindowPixels(window, 200, 100, picture.data(), 200 * 4);
  SetWindowPos(window, nullptr, 0, 0, 150, 80, SWP_NOMOVE | SWP_NOZORDER);
  Deliver();
  EXPECT_EQ(standin::win::ScreenWindowId(window), 0u) << "the display destroyed the child with its parent";
  // Repeated now that the layer knows its child is gone; this present reaches the in-memory window
  // alone.
  standin::win::PresentWindowPixels(window, 200, 100, picture.data(), 200 * 4);
  SetCursor(LoadCursorA(nullptr, IDC_HAND));
  Deliver();
  EXPECT_GT(standin::win::ScreenErrorCount(window), 0u) << "the errors arrived on the layer's own connection";
  // Still the full 200 x 100 picture after the resize to 150 x 80: the stored pixels follow the
  // last present, not the window's size.
  EXPECT_EQ(standin::win::ReadWindowPixels(window).pixels, picture) << "the in-memory window lives on";
  DestroyWindow(window);
  EXPECT_EQ(standin::win::ScreenConnectionCount(), 0);
}

TEST_F(WinScreenOnDisplay, PointerInputReachesTheWindowAndTheCursorFollowsTheLayer) {
  const xcb_window_t mirror = EmbedOnScreen(0, 0, 300, 200);
  ASSERT_NE(mirror, 0u);
  HWND window = child;
  // The pointer is placed first because a click carries no position of its own; 50 and 60 come
  // back in the message's lParam.
  host->MovePointer(mirror, 50, 60);
  host->Click(1);
  Deliver();
  std::vector<UINT> seen;
  // Takes the messages from mouse move to middle double-click, which leaves out the wheel. Other
  // messages may be recorded in between, so the order is checked within this range.
  for (const wintest::SeenMessage& m : wintest::Seen())
    if (m.window == window && m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK) seen.push_back(m.message);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), UINT(WM_LBUTTONUP));
  EXPECT_EQ(wintest::CountSeen(window, WM_LBUTTONDOWN), 1);
  for (const wintest::SeenMessage& m : wintest::Seen())
    if (m.window == window && m.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(GET_X_LPARAM(m.lParam), 50);
      EXPECT_EQ(GET_Y_LPARAM(m.lParam), 60);
    }

  SetCursor(LoadCursorA(nullptr, IDC_HAND));
  EXPECT_EQ(standin::win::ScreenCursorShape(window), int(standin::win::X11CursorShape::Hand));
  // ShowCursor keeps a counter that hides the cursor below zero: FALSE takes it from 0 to -1 and
  // TRUE brings it back to 0.
  ShowCursor(FALSE);
  EXPECT_EQ(standin::win::ScreenCursorShape(window), int(standin::win::X11CursorShape::Hidden));
  ShowCursor(TRUE);
  SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
  EXPECT_EQ(standin::win::ScreenCursorShape(window), int(standin::win::X11CursorShape::IBeam));

  SetCursorPos(120, 80);  // the layer moves the pointer (a locked cursor during a drag)
  Deliver();
  POINT at{};
  // Asked after Deliver, so motion events that the move brings back from the display have to agree
  // with the new position.
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 120);
  EXPECT_EQ(at.y, 80);
  EXPECT_EQ(standin::win::ScreenErrorCount(window), 0u);
}

TEST_F(WinScreenOnDisplay, KeyboardFocusOnlyWhileAnEditControlHasTheFocus) {
  const xcb_window_t mirror = EmbedOnScreen(0, 0, 300, 200);
  ASSERT_NE(mirror, 0u);
  HWND window = child;
  // Focus inside the layer and the X11 input focus are separate; a plain window takes the first
  // without the second.
  SetFocus(window);
  EXPECT_FALSE(standin::win::ScreenHoldsKeyboard(window)) << "the host keeps its keys";
  EXPECT_NE(host->InputFocus(), mirror);

  HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, window, nullptr, nullptr,
                              nullptr);
  SetFocus(edit);
  EXPECT_TRUE(standin::win::ScreenHoldsKeyboard(window));
  // The X11 focus goes to the child of the host window that contains the edit control, and the
  // layer passes the keys on to the control.
  EXPECT_EQ(host->InputFocus(), mirror);
  // Inside the edit control, which spans 10 to 110 across and 10 to 30 down.
  host->MovePointer(mirror, 20, 20);
  ASSERT_TRUE(host->TypeKeysym('k'));
  ASSERT_TRUE(host->TypeKeysym('4'));
  Deliver();
  EXPECT_EQ(standin::win::EditText(edit), u"k4") << "typed keys reach the focused edit control";

  SetFocus(window);
  EXPECT_FALSE(standin::win::ScreenHoldsKeyboard(window));
  EXPECT_NE(host->InputFocus(), mirror) << "the keyboard went back";

  SetFocus(edit);
  EXPECT_EQ(host->InputFocus(), mirror);
  // The control is destroyed while it has the focus, with no SetFocus elsewhere first, so the
  // destruction itself must release the keyboard.
  DestroyWindow(edit);
  EXPECT_FALSE(standin::win::ScreenHoldsKeyboard(window)) << "a closed text entry gives the keyboard back";
  EXPECT_NE(host->InputFocus(), mirror);
}

TEST_F(WinScreenOnDisplay, ADisplayThatGoesAwayLeavesTheWindowHeadless) {
  ASSERT_NE(EmbedOnScreen(0, 0, 200, 100), 0u);
  HWND window = child;
  // Both pointers are empty afterwards, so the resets in TearDown do nothing.
  host.reset();
  server.reset();  // the X server ends
  const std::vector<uint32_t> picture = Picture(200, 100, 5);
  // The layer has not been told that the server ended, so this present and the event processing
  // after it are where it can notice. The second present and the resize then run without a
  // connection.
  standin::win::PresentWindowPixels(window, 200, 100, picture.data(), 200 * 4);
  standin::win::ProcessScreenEvents();
  standin::win::PresentWindowPixels(window, 200, 100, picture.data(), 200 * 4);
  SetWindowPos(window, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
  standin::win::ProcessScreenEvents();
  // Here the connection closes while its window still exists, unlike the usual case where it goes
  // with the last window.
  EXPECT_EQ(standin::win::ScreenConnectionCount(), 0) << "the lost connection is let go";
  EXPECT_EQ(standin::win::ScreenWindowId(window), 0u);
  EXPECT_EQ(standin::win::ReadWindowPixels(window).pixels, picture) << "the in-memory window lives on";
}

}  // namespace
