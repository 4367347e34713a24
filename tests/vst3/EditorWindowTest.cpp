// The editor view with a real (headless) window, as a host sees it through
// the bundle: attach to a host window, let the layer run, the first paint
// shows a picture, a drag on the corner handle reaches the control (the
// editor asks the host frame for a new size), removed closes the window and
// a second attach opens a new one.
// Thread: ui (the test's main thread plays the host's).
#include <limits>
#include <memory>
#include <utility>

#include "tests/vst3/Vst3TestSupport.h"

namespace {

using namespace vst3test;

constexpr uint32_t kLeftButtonDown = 0x0201, kLeftButtonUp = 0x0202, kMouseMove = 0x0200;
constexpr uintptr_t kLeftButton = 0x0001;

intptr_t Point(int x, int y) { return intptr_t((uint32_t(uint16_t(x))) | (uint32_t(uint16_t(y)) << 16)); }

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

// An editor view with a frame, as a host makes it before attaching.
class Vst3EditorWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    display = StandInDisplay();
    ASSERT_NE(display, nullptr) << "the bundle exports its headless display";
    p = MakeInstance();
    ASSERT_TRUE(p);
    view = p->controller->createView("editor");
    ASSERT_NE(view, nullptr);
    frame = new vst3host::PlugFrame();
    view->setFrame(frame);
  }
  void TearDown() override
  {
    if (view)
    {
      view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    if (frame) frame->release();
  }

  const ThumpkinStandInDisplay* display = nullptr;
  std::unique_ptr<vst3host::PluginInstance> p;
  IPlugView* view = nullptr;
  vst3host::PlugFrame* frame = nullptr;
};

TEST_F(Vst3EditorWindow, AttachPaintClickRemoveAndReattach)
{
  const uint64_t hostWindow = 0x5A0000E1;
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(hostWindow)), "X11EmbedWindowID"), kResultTrue);
  void* window = display->FindEmbeddedWindow(hostWindow);
  ASSERT_NE(window, nullptr);
  int32_t l = 0, t = 0, r = 0, b = 0;
  ASSERT_TRUE(display->WindowRect(window, &l, &t, &r, &b));
  EXPECT_EQ(r - l, 1200);
  EXPECT_EQ(b - t, 500);

  IdleUntil([&] { return PixelCount(display, window) > 0; });
  std::vector<uint32_t> pixels;
  EXPECT_EQ(PixelCount(display, window, &pixels), 1200u * 500u) << "the first paint showed the editor";
  // The corner handle sits in the bottom-right corner and is not black.
  EXPECT_NE(pixels.at(size_t(495) * 1200 + 1195) & 0x00FFFFFF, 0u);

  // A drag on the corner handle reaches the control: the editor asks the host for another size.
  display->SendInput(window, kLeftButtonDown, kLeftButton, Point(1190, 490));
  display->SendInput(window, kMouseMove, kLeftButton, Point(1150, 470));
  display->SendInput(window, kMouseMove, kLeftButton, Point(1100, 450));
  display->SendInput(window, kLeftButtonUp, 0, Point(1100, 450));
  const auto resized = [&] {
    for (const std::string& call : vst3host::CallsOf(frame->calls))
      if (call.rfind("resizeView", 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(IdleUntil(resized)) << "the drag reached the corner handle";

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(display->FindEmbeddedWindow(hostWindow), nullptr) << "removed closes the window";

  ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(hostWindow)), "X11EmbedWindowID"), kResultTrue);
  void* again = display->FindEmbeddedWindow(hostWindow);
  ASSERT_NE(again, nullptr) << "a second attach reopens it";
  EXPECT_TRUE(IdleUntil([&] { return PixelCount(display, again) > 0; })) << "and paints it";
}

TEST_F(Vst3EditorWindow, TheHostsContentScaleOpensTheEditorAndStays)
{
  IPtr<IPlugViewContentScaleSupport> scale = QueryFrom<IPlugViewContentScaleSupport>(view);
  ASSERT_TRUE(scale);
  EXPECT_EQ(scale->setContentScaleFactor(0.f), kInvalidArgument);
  EXPECT_EQ(scale->setContentScaleFactor(std::numeric_limits<float>::quiet_NaN()), kInvalidArgument);
  EXPECT_EQ(scale->setContentScaleFactor(1.5f), kResultOk) << "before attached, as some hosts do";

  const uint64_t hostWindow = 0x5A0000E2;
  ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(hostWindow)), "X11EmbedWindowID"), kResultTrue);
  void* window = display->FindEmbeddedWindow(hostWindow);
  ASSERT_NE(window, nullptr);
  auto size = [&] {
    int32_t l = 0, t = 0, r = 0, b = 0;
    display->WindowRect(window, &l, &t, &r, &b);
    return std::make_pair(r - l, b - t);
  };
  EXPECT_EQ(size(), std::make_pair(1800, 750));
  display->Pump(200);
  EXPECT_EQ(size(), std::make_pair(1800, 750)) << "display ticks keep the host's scale";

  EXPECT_EQ(scale->setContentScaleFactor(1.f), kResultOk);
  EXPECT_EQ(size(), std::make_pair(1200, 500));
  const std::vector<std::string> calls = vst3host::CallsOf(frame->calls);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "resizeView 0 0 1200 500") << "the host is asked for the new size";
  display->Pump(200);
  EXPECT_EQ(size(), std::make_pair(1200, 500));
}

} // namespace
