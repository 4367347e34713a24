// The editor view with a real (headless) window, as a host sees it through
// the bundle: attach to a host window, let the layer run, the first paint
// shows a picture, a drag on the corner handle reaches the control (the
// editor asks the host frame for a new size), removed closes the window and
// a second attach opens a new one.
// Thread: ui (the test's main thread plays the host's).
#include <dlfcn.h>

#include "platform/win/WinDisplay.h"
#include "tests/vst3/Vst3TestSupport.h"

namespace {

using namespace vst3test;

constexpr uint32_t kLeftButtonDown = 0x0201, kLeftButtonUp = 0x0202, kMouseMove = 0x0200;
constexpr uintptr_t kLeftButton = 0x0001;

intptr_t Point(int x, int y) { return intptr_t((uint32_t(uint16_t(x))) | (uint32_t(uint16_t(y)) << 16)); }

const ThumpkinStandInDisplay* Display()
{
  void* handle = dlopen(Bundle().libraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return nullptr;
  using GetDisplay = const ThumpkinStandInDisplay* (*)();
  auto get = reinterpret_cast<GetDisplay>(dlsym(handle, "ThumpkinGetStandInDisplay"));
  const ThumpkinStandInDisplay* display = get ? get() : nullptr;
  dlclose(handle);
  return display;
}

size_t PixelCount(const ThumpkinStandInDisplay* display, void* window, std::vector<uint32_t>* out = nullptr)
{
  int32_t w = 0, h = 0;
  const size_t n = display->ReadPixels(window, &w, &h, nullptr, 0);
  if (out && n)
  {
    out->resize(n);
    display->ReadPixels(window, &w, &h, out->data(), out->size());
  }
  return n;
}

TEST(Vst3EditorWindow, AttachPaintClickRemoveAndReattach)
{
  const ThumpkinStandInDisplay* display = Display();
  ASSERT_NE(display, nullptr) << "the bundle exports its headless display";
  auto p = MakeInstance();
  ASSERT_TRUE(p);
  IPlugView* view = p->controller->createView("editor");
  ASSERT_NE(view, nullptr);
  auto* frame = new vst3host::PlugFrame();
  view->setFrame(frame);

  const uint64_t hostWindow = 0x5A0000E1;
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(hostWindow)), "X11EmbedWindowID"), kResultTrue);
  void* window = display->FindEmbeddedWindow(hostWindow);
  ASSERT_NE(window, nullptr);
  int32_t l = 0, t = 0, r = 0, b = 0;
  ASSERT_TRUE(display->WindowRect(window, &l, &t, &r, &b));
  EXPECT_EQ(r - l, 1200);
  EXPECT_EQ(b - t, 500);

  display->Pump(400);
  std::vector<uint32_t> pixels;
  EXPECT_EQ(PixelCount(display, window, &pixels), 1200u * 500u) << "the first paint showed the editor";
  // The corner handle sits in the bottom-right corner and is not black.
  EXPECT_NE(pixels.at(size_t(495) * 1200 + 1195) & 0x00FFFFFF, 0u);

  // A drag on the corner handle reaches the control: the editor asks the host for another size.
  display->SendInput(window, kLeftButtonDown, kLeftButton, Point(1190, 490));
  display->SendInput(window, kMouseMove, kLeftButton, Point(1150, 470));
  display->SendInput(window, kMouseMove, kLeftButton, Point(1100, 450));
  display->SendInput(window, kLeftButtonUp, 0, Point(1100, 450));
  display->Pump(100);
  bool resized = false;
  for (const std::string& call : frame->calls) resized = resized || call.rfind("resizeView", 0) == 0;
  EXPECT_TRUE(resized) << "the drag reached the corner handle";

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(display->FindEmbeddedWindow(hostWindow), nullptr) << "removed closes the window";

  ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(hostWindow)), "X11EmbedWindowID"), kResultTrue);
  void* again = display->FindEmbeddedWindow(hostWindow);
  ASSERT_NE(again, nullptr) << "a second attach reopens it";
  display->Pump(300);
  EXPECT_GT(PixelCount(display, again), 0u);
  view->removed();
  view->setFrame(nullptr);
  view->release();
  frame->release();
}

} // namespace
