// Update regions and paint bracketing of the window-layer stand-in.
#include <gtest/gtest.h>

#include "tests/platform/WinTestWindows.h"

namespace {

using wintest::CountSeen;

// Checks how invalid rectangles gather into an update region, when that region leads to WM_PAINT,
// and how presented pixels live and die with a window. The fixture's recording procedure answers
// WM_PAINT with BeginPaint and EndPaint, so a paint also validates the window.
class WinPaint : public wintest::WinFixture {};

TEST_F(WinPaint, InvalidRectanglesGatherInTheUpdateRegionClippedToTheClient) {
  HWND w = Make(0, 0, 100, 50);
  // Starts from an empty region, so the box below comes from a and b alone.
  ValidateRect(w, nullptr);
  const RECT a{10, 10, 20, 20}, b{90, 40, 200, 200};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(w, region, FALSE), COMPLEXREGION);
  RECT box;
  GetRgnBox(region, &box);
  // b reaches 200 but is cut at the 100 x 50 client, so the box runs from a's left 10 to 100 and
  // 50.
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.bottom, 50);
  DeleteObject(region);
}

TEST_F(WinPaint, UpdateWindowPaintsOnceAndValidates) {
  HWND w = Make(0, 0, 100, 50);
  InvalidateRect(w, nullptr, FALSE);
  EXPECT_EQ(standin::win::NextWindowToPaint(), w);
  UpdateWindow(w);
  EXPECT_EQ(CountSeen(w, WM_PAINT), 1);
  EXPECT_FALSE(standin::win::NeedsPaint(w));
  UpdateWindow(w);
  EXPECT_EQ(CountSeen(w, WM_PAINT), 1);
  EXPECT_EQ(standin::win::NextWindowToPaint(), nullptr);
}

TEST_F(WinPaint, ValidatingPartKeepsTheRest) {
  HWND w = Make(0, 0, 100, 50);
  ValidateRect(w, nullptr);
  InvalidateRect(w, nullptr, FALSE);
  const RECT left{0, 0, 50, 50};
  ValidateRect(w, &left);
  RECT box;
  ASSERT_TRUE(GetUpdateRect(w, &box, FALSE));
  EXPECT_EQ(box.left, 50);
  EXPECT_EQ(box.right, 100);
}

TEST_F(WinPaint, PresentedPixelsCanBeReadBackAndGoWithTheWindow) {
  HWND w = Make(0, 0, 2, 2);
  const uint32_t pixels[4] = {1, 2, 3, 4};
  standin::win::PresentWindowPixels(w, 2, 2, pixels, 8);
  // Rows are 8 bytes, two pixels of four, so (1, 1) is index 3, value 4.
  EXPECT_EQ(standin::win::ReadWindowPixels(w).At(1, 1), 4u);
  DestroyWindow(w);
  // TearDown must not destroy this window a second time.
  created_.clear();
  EXPECT_EQ(standin::win::ReadWindowPixels(w).width, 0);
}

}  // namespace
