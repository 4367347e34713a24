// The module's process-wide objects: made at first use, all freed at once
// (the last made first) and made again when used after that; the window
// layer, whose tables, queues and fonts are such objects, works again after
// they were freed, with its system classes and observers registered anew.
// Thread: ui (the test's main thread).
#include "platform/common/ModuleObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"

namespace {

std::vector<std::string> gDestroyed;

struct Named {
  explicit Named(std::string n) : name(std::move(n)) {}
  ~Named() { gDestroyed.push_back(name); }
  std::string name;
};

constinit standin::ModuleObject<Named> gFirst;
constinit standin::ModuleObject<Named> gSecond;
constinit standin::ModuleOnce gOnce;

TEST(ModuleObjects, MadeAtFirstUseFreedLastFirstAndMadeAgain) {
  standin::FreeModuleObjects();
  gDestroyed.clear();
  Named& first = gFirst.Get([] { return new Named("first"); });
  EXPECT_EQ(&gFirst.Get([] { return new Named("never"); }), &first) << "made once";
  gSecond.Get([] { return new Named("second"); });
  int runs = 0;
  gOnce.Run([&] { ++runs; });
  gOnce.Run([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(standin::LiveModuleObjects(), 3u);

  standin::FreeModuleObjects();
  EXPECT_EQ(standin::LiveModuleObjects(), 0u);
  EXPECT_EQ(gDestroyed, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(gFirst.Get([] { return new Named("again"); }).name, "again");
  gOnce.Run([&] { ++runs; });
  EXPECT_EQ(runs, 2) << "a registration runs again for the objects made anew";
  standin::FreeModuleObjects();
}

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(ModuleObjects, TheWindowLayerWorksAgainAfterItsObjectsWereFreed) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    standin::ResetAll();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = u"ModuleObjectsTest";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND parent = CreateWindowExW(0, u"ModuleObjectsTest", u"", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    // A system class: registered by the layer itself.
    HWND edit = CreateWindowExW(0, u"EDIT", u"kick", WS_CHILD, 0, 0, 80, 20, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    char16_t text[16] = {};
    EXPECT_EQ(GetWindowTextW(edit, text, 16), 4);
    EXPECT_TRUE(PostMessageW(parent, WM_USER, 0, 0));
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(edit)) << "the child goes with its parent";
    EXPECT_TRUE(UnregisterClassW(u"ModuleObjectsTest", nullptr));
    EXPECT_GT(standin::LiveModuleObjects(), 0u);
    standin::FreeModuleObjects();
    EXPECT_EQ(standin::LiveModuleObjects(), 0u);
  }
}

}  // namespace
