// The headless display table and foreign parent windows.
#include <gtest/gtest.h>

#include "tests/platform/WinTestWindows.h"

namespace {

class WinDisplay : public wintest::WinFixture {};

TEST_F(WinDisplay, ForeignIdBecomesOneTopLevelWindowWhoseChildIsFound)
{
  void* foreign = reinterpret_cast<void*>(uintptr_t(0x5A000123));
  HWND host = standin::win::AdoptForeignWindow(foreign);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(standin::win::AdoptForeignWindow(foreign), host) << "once per id";
  EXPECT_EQ(GetParent(host), nullptr);
  EXPECT_EQ(standin::win::ForeignIdOf(host), 0x5A000123u);
  HWND own = Make(0, 0, 10, 10);
  EXPECT_EQ(standin::win::AdoptForeignWindow(own), own) << "the layer's own windows stay as they are";

  const ThumpkinStandInDisplay* display = ThumpkinGetStandInDisplay();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->FindEmbeddedWindow(0x5A000123), nullptr);
  HWND child = Make(5, 6, 4, 3, host);
  EXPECT_EQ(display->FindEmbeddedWindow(0x5A000123), child);
  const uint32_t picture[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The last argument equals one row in bytes: 4 pixels of 4 bytes make 16.
  standin::win::PresentWindowPixels(child, 4, 3, picture, 16);
  int32_t w = 0, h = 0;
  // A null buffer of capacity 0 only asks for the pixel count, 4 * 3 = 12.
  EXPECT_EQ(display->ReadPixels(child, &w, &h, nullptr, 0), 12u);
  uint32_t out[12] = {};
  display->ReadPixels(child, &w, &h, out, 12);
  EXPECT_EQ(out[11], 12u);
  EXPECT_EQ(w, 4);
  display->SendInput(child, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(wintest::CountSeen(child, WM_LBUTTONDOWN), 1);
  int32_t l, t, r, b;
  ASSERT_TRUE(display->WindowRect(child, &l, &t, &r, &b));
  EXPECT_EQ(r - l, 4);
  display->SetHostDpi(0x5A000123, 144);
  EXPECT_EQ(GetDpiForWindow(child), 144u) << "embedded windows take the host's display DPI";
  // Destroying the host must also end the lookup by its id.
  DestroyWindow(host);
  EXPECT_EQ(display->FindEmbeddedWindow(0x5A000123), nullptr);
}

}  // namespace
