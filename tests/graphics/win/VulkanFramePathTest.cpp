// The renderer's Vulkan frame path over the simulated driver: images are
// acquired, moved between layouts, drawn into and presented to the window;
// stale swapchains, late fences and lost devices are recovered from.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/FrameDamage.h"
#include "graphics/IGfxSkia.h"
#include "graphics/win/WinVulkanContext.h"
#include "platform/gl/Wgl.h"
#include "tests/graphics/GfxTestSupport.h"
#include "tests/graphics/win/VulkanTestSupport.h"

using namespace ikit::igfx;

namespace {

// Runs the renderer's frames against a simulated Vulkan driver and reads back what reaches the
// window. Drawing goes to a surface that lasts from frame to frame; BeginFrame acquires a
// swapchain image, and EndFrame copies the drawing into it and presents it. VkWindowRenderer joins
// the renderer to a window and a Vulkan context, and answers its requests for a new swapchain or
// context. Tests script a driver call to fail, then check the shared frame state, the driver's
// call log and the number of presents. The last test takes the same frame calls through an OpenGL
// back buffer.
LRESULT FrameTestProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// A renderer with a window and a Vulkan context, as the editor window has.
class VkWindowRenderer : public IGfxSkia {
 public:
  VkWindowRenderer(IGfxEditorDelegate& d, int w, int h) : IGfxSkia(d, w, h, 60, 1.f) {
    // A window class name can be registered only once per process, while each test builds a new
    // renderer.
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &FrameTestProc;
      wc.lpszClassName = u"FramePathTestWindow";
      RegisterClassW(&wc);
      registered = true;
    }
    // A popup has no border or caption, so its client area is the full w by h.
    window = CreateWindowExW(0, u"FramePathTestWindow", u"", WS_POPUP, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
  }
  ~VkWindowRenderer() override {
    // The order matters: the renderer lets go of its device objects before the context destroys
    // the device, and the context goes before the window it presents to.
    OnViewTornDown();
    vk.DestroyVulkanContext();
    DestroyWindow(window);
  }
  // Kept apart from the constructor so that the OpenGL test can use the renderer without a Vulkan
  // context.
  bool Open() {
    if (!vk.CreateVulkanContext(nullptr, window)) return false;
    VulkanViewContext ctx = vk.ViewContext();
    OnViewInitialized(&ctx);
    return true;
  }
  // Called by the renderer when it needs a swapchain; the context fills the fields of info by
  // reference.
  int32_t CreateOrResizeVulkanSwapchain(uint32_t w, uint32_t h, SkiaSwapchainInfo& info) override {
    return vk.CreateOrResizeVulkanSwapchain(w, h, info.swapchain, info.images, info.format, info.usage,
                                            info.fencePending);
  }
  bool RecreateVulkanContext() override {
    ++recreates;
    // Stays raised for the whole rebuild and is lowered on failure too.
    mFrame.rebuildingContext = true;
    OnViewTornDown();
    // The new context starts without a swapchain for the renderer, so the next BeginFrame has to
    // build one.
    mFrame.needsRebuild = true;
    vk.DestroyVulkanContext();
    bool ok = vk.CreateVulkanContext(nullptr, window);
    // After a failed creation the renderer stays torn down, and the caller learns of it from the
    // result.
    if (ok) {
      VulkanViewContext ctx = vk.ViewContext();
      OnViewInitialized(&ctx);
    }
    mFrame.rebuildingContext = false;
    return ok;
  }
  void Paint(kit::Color color) {
    if (GetDrawingSurface()) GetDrawingSurface()->GetCanvas()->Clear(color);
  }
  void PaintRect(kit::Color color, int l, int t, int rr, int b) {
    kit::Canvas& c = *GetDrawingSurface()->GetCanvas();
    // Clear respects the clip; Save and Restore keep that clip from narrowing later drawing.
    c.Save();
    c.ClipRect(kit::Rect::MakeLTRB(float(l), float(t), float(rr), float(b)));
    c.Clear(color);
    c.Restore();
  }
  // A frame whose drawing changed only inside the rectangle; answers the
  // image it was drawn into.
  int32_t FrameWithDamage(const IRECT& changed) {
    BeginFrame();
    // Read while the frame is open; a skipped frame answers -1.
    const int32_t index = mFrame.currentImageIndex;
    IRECTList damage;
    damage.Add(changed);
    // The renderer is lent a pointer to a local list, so it is taken back before this method
    // returns. It must be in place before EndFrame, which does the copying.
    SetFrameDamage(&damage);
    EndFrame();
    SetFrameDamage(nullptr);
    return index;
  }
  // Rows are packed without padding, so pixel (x, y) is at y * width + x.
  std::vector<uint32_t> Drawing() {
    kit::Surface& s = *GetDrawingSurface();
    std::vector<uint32_t> pixels(size_t(s.Width()) * s.Height());
    s.ReadPixels(pixels.data(), size_t(s.Width()) * 4, 0, 0, s.Width(), s.Height());
    return pixels;
  }
  SkiaFrameState& Frame() { return mFrame; }
  uint32_t WindowPixel(int x, int y) { return standin::win::ReadWindowPixels(window).At(x, y); }

  WinVulkanContext vk;
  HWND window = nullptr;
  int recreates = 0;
};

class VulkanFramePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("IGFX_FORCE_GL_FALLBACK");
    ASSERT_TRUE(r.Open());
  }
  void TearDown() override {}
  vktest::RecordCapture mCapture;
  gfxtest::TestDelegate d;
  VkWindowRenderer r{d, 120, 50};
};

}  // namespace

TEST_F(VulkanFramePathTest, FrameIsDrawnIntoImageAndPresented) {
  r.Paint(0xFFFF0000u);
  r.BeginFrame();
  EXPECT_FALSE(r.Frame().needsRebuild);
  EXPECT_EQ(r.Frame().currentImageIndex, 0);
  r.EndFrame();
  EXPECT_EQ(standin::vk::PresentCount(), 1u);
  EXPECT_EQ(r.WindowPixel(5, 5), 0xFFFF0000u);
  EXPECT_TRUE(r.Frame().fenceRecoveryPending);
  EXPECT_EQ(standin::CallLog::Count("layout=0->2 access=0x0->0x180 stage=0x1->0x400"), 1u);
  // Hands the image over for presenting. When the same image comes round again, its first barrier
  // must start from the layout this one ends in.
  EXPECT_EQ(standin::CallLog::Count("layout=2->1000001002 access=0x180->0x0 stage=0x400->0x2000"), 1u);
  // Every image once, then the first again: from PRESENT_SRC, no access to wait for.
  for (int i = 0; i < 3; ++i) {
    r.Paint(0xFF0000FFu);
    r.BeginFrame();
    r.EndFrame();
  }
  EXPECT_EQ(standin::vk::PresentCount(), 4u);
  EXPECT_EQ(r.WindowPixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(standin::CallLog::Count("layout=1000001002->2 access=0x0->0x180 stage=0x400->0x400"), 1u);
  EXPECT_EQ(standin::vk::UnsignalledWaitCount(), 0u);
  EXPECT_TRUE(vktest::Records().empty());
}

TEST_F(VulkanFramePathTest, SuboptimalAcquireRebuildsAndRetriesOnce) {
  // The version rises with each swapchain built, so a difference of one means a single rebuild.
  const uint64_t version = r.Frame().swapchainVersion;
  standin::Faults::Script("vkAcquireNextImageKHR", VK_SUBOPTIMAL_KHR);
  r.BeginFrame();
  EXPECT_EQ(r.Frame().swapchainVersion, version + 1);
  EXPECT_FALSE(r.Frame().needsRebuild);
  EXPECT_GE(r.Frame().currentImageIndex, 0);
  r.EndFrame();
  EXPECT_EQ(standin::vk::PresentCount(), 1u);
}

TEST_F(VulkanFramePathTest, SurfaceThatStaysStaleSkipsTheFrame) {
  struct Case {
    VkResult result;
  } cases[] = {{VK_SUBOPTIMAL_KHR}, {VK_ERROR_OUT_OF_DATE_KHR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    vktest::Records().clear();
    // Read afresh each round. The second round begins with needsRebuild still set, yet the version
    // may again rise by only one.
    const uint64_t version = r.Frame().swapchainVersion;
    standin::Faults::Script("vkAcquireNextImageKHR", c.result, -1);
    r.BeginFrame();  // returns: one rebuild, one retry, then the frame is skipped
    standin::Faults::Clear("vkAcquireNextImageKHR");
    EXPECT_EQ(r.Frame().swapchainVersion, version + 1);
    EXPECT_TRUE(r.Frame().needsRebuild);
    EXPECT_EQ(r.Frame().currentImageIndex, -1);
    EXPECT_EQ(vktest::CountRecords("\"event\":\"BeginFrame\",\"stage\":\"acquireRetryExhausted\""), 1u);
    r.EndFrame();
    EXPECT_EQ(standin::vk::PresentCount(), 0u);
  }
  // With the fault gone, the rebuild left due by the skipped frame is enough to recover.
  r.BeginFrame();
  r.EndFrame();
  EXPECT_EQ(standin::vk::PresentCount(), 1u);
}

TEST_F(VulkanFramePathTest, LateFenceSkipsFrameWithoutWaitingOnUnsignalledSemaphore) {
  // A submitted frame is needed first, so that the next BeginFrame has a fence to wait for.
  r.BeginFrame();
  r.EndFrame();
  const size_t acquires = standin::CallLog::Count("vkAcquireNextImageKHR");
  standin::Faults::Script("vkWaitForFences", VK_TIMEOUT);
  // Cleared so that the counts below cover only the BeginFrame that times out.
  standin::CallLog::Clear();
  r.BeginFrame();
  EXPECT_EQ(vktest::CountRecords("{\"event\":\"BeginFrame\",\"stage\":\"waitForFenceTimeout\",\"severity\":\"error\"}\n"),
            1u);
  EXPECT_EQ(standin::CallLog::Count("vkAcquireNextImageKHR"), 0u);
  EXPECT_TRUE(r.Frame().needsRebuild);
  EXPECT_EQ(r.Frame().currentImageIndex, -1);
  // The image-available semaphore was consumed by the frame's barrier: the
  // recovery submission signals the fence only.
  EXPECT_EQ(standin::CallLog::Count("vkQueueSubmit batches=0 fence"), 1u);
  EXPECT_EQ(standin::vk::UnsignalledWaitCount(), 0u);
  EXPECT_FALSE(r.Frame().fenceRecoveryPending);
  r.EndFrame();
  EXPECT_EQ(standin::vk::PresentCount(), 1u);
  r.BeginFrame();
  r.EndFrame();
  EXPECT_EQ(standin::vk::PresentCount(), 2u);
  (void)acquires;
}

TEST_F(VulkanFramePathTest, RecoveryWaitsOnSemaphoreThatAnAcquireSignalled) {
  // Two results cover the first acquisition and its retry.
  standin::Faults::Script("vkAcquireNextImageKHR", VK_SUBOPTIMAL_KHR, 2);
  r.BeginFrame();  // both acquisitions signalled the semaphore; frame skipped
  ASSERT_TRUE(r.Frame().imageAvailableSignalled);
  // Set by hand, because the skipped frame submitted nothing, to make the next BeginFrame wait on
  // the fence and enter recovery.
  r.Frame().fenceRecoveryPending = true;
  standin::Faults::Script("vkWaitForFences", VK_TIMEOUT);
  standin::CallLog::Clear();
  r.BeginFrame();
  // The batch has no commands; it only waits on the semaphore to consume its signal, since Vulkan
  // forbids acquiring with a semaphore that is still signalled.
  EXPECT_EQ(standin::CallLog::Count("vkQueueSubmit batches=1 [wait=1 stage=1 cb=0 signal=0] fence"), 1u);
  EXPECT_EQ(standin::vk::UnsignalledWaitCount(), 0u);
  EXPECT_FALSE(r.Frame().imageAvailableSignalled);
}

TEST_F(VulkanFramePathTest, DeviceLostAtPresentRebuildsContextWithoutDeadlock) {
  auto* control = new gfxtest::TestControl(IRECT(0, 0, 10, 10));
  r.AddControl(control);
  r.BeginFrame();
  standin::Faults::Script("vkQueuePresentKHR", VK_ERROR_DEVICE_LOST);
  // The loss is met inside EndFrame, which calls RecreateVulkanContext before returning, so
  // teardown and initialisation run nested in this call.
  r.EndFrame();
  EXPECT_EQ(r.recreates, 1);
  EXPECT_EQ(r.NControls(), 1);  // a rebuild keeps the editor's controls
  EXPECT_TRUE(r.Frame().needsRebuild);
  r.Paint(0xFF00FF00u);
  r.BeginFrame();
  r.EndFrame();
  EXPECT_EQ(r.WindowPixel(1, 1), 0xFF00FF00u);
}

TEST_F(VulkanFramePathTest, SuboptimalPresentResizes) {
  const uint64_t version = r.Frame().swapchainVersion;
  r.BeginFrame();
  standin::Faults::Script("vkQueuePresentKHR", VK_SUBOPTIMAL_KHR);
  r.EndFrame();
  // The swapchain is replaced within EndFrame itself, while the context is kept.
  EXPECT_EQ(r.Frame().swapchainVersion, version + 1);
  EXPECT_EQ(r.recreates, 0);
}

TEST_F(VulkanFramePathTest, ResizeBetweenBeginAndEndPresentsNothing) {
  r.BeginFrame();
  // The resize gives up the acquired image, so EndFrame finds no image index to present.
  r.DrawResize();
  r.EndFrame();
  EXPECT_EQ(standin::vk::PresentCount(), 0u);
  EXPECT_TRUE(r.Frame().needsRebuild);
  EXPECT_EQ(r.Frame().currentImageIndex, -1);
}

TEST_F(VulkanFramePathTest, EndFrameWithoutBeginIsSilent) {
  r.EndFrame();
  EXPECT_EQ(standin::vk::PresentCount(), 0u);
  EXPECT_TRUE(vktest::Records().empty());
}

TEST_F(VulkanFramePathTest, UnscheduledFlushSubmitsEmptyAndPresentsNothing) {
  r.BeginFrame();
  // Presenting would wait on this semaphore. Without it the frame is not shown, but an empty
  // submission still signals the fence so that a later wait can end.
  r.Frame().renderFinished = VK_NULL_HANDLE;
  standin::CallLog::Clear();
  r.EndFrame();
  EXPECT_EQ(standin::vk::PresentCount(), 0u);
  EXPECT_EQ(standin::CallLog::Count("vkQueueSubmit batches=0 fence"), 1u);
  EXPECT_TRUE(r.Frame().fenceRecoveryPending);
}

TEST_F(VulkanFramePathTest, ImageFormatsAndColourTypes) {
  struct Case {
    int32_t format;
    bool surface;
  } cases[] = {{VK_FORMAT_B8G8R8A8_SRGB, true}, {VK_FORMAT_R8G8B8A8_UNORM, true}, {91, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    vktest::Records().clear();
    auto config = standin::vk::SimSurfaceConfig{};
    // The surface offers this format alone, so the swapchain has to take it.
    config.formats = {{static_cast<VkFormat>(c.format), VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
    standin::vk::SetSurfaceConfig(config);
    // Forces a new swapchain, which is what picks up the changed surface configuration.
    r.DrawResize();
    r.Paint(0xFF112233u);
    r.BeginFrame();
    EXPECT_EQ(r.Frame().imageFormat, c.format);
    EXPECT_EQ(r.Frame().windowSurface != nullptr, c.surface);
    EXPECT_EQ(vktest::CountRecords("\"event\":\"EnsureSwapchainSurface\",\"stage\":\"validation\""), c.surface ? 0u : 1u);
    // Also called for the format without a window surface, where it must cope with having nothing
    // to draw into.
    r.EndFrame();
    if (c.surface) {
      // The three colour bytes differ, so a red and blue swap would show.
      EXPECT_EQ(r.WindowPixel(3, 3), 0xFF112233u);
    }
  }
}

// Pixel (x, y) of a swapchain image as 0xAARRGGBB, whatever its byte order.
uint32_t& ImageWord(VkImage image, int x, int y) {
  // The reference points into the image's own memory, so tests can write through it. Rows are
  // stepped by rowBytes, which need not equal the width times four.
  const standin::vk::ImageMemory m = standin::vk::ImagePixels(image);
  return *reinterpret_cast<uint32_t*>(m.data + size_t(y) * m.rowBytes + size_t(x) * 4);
}
uint32_t ImagePixel(VkImage image, int x, int y) {
  const uint32_t v = ImageWord(image, x, y);
  const bool rgba = standin::vk::ImagePixels(image).format == VK_FORMAT_R8G8B8A8_UNORM;
  // Swaps the lowest and third bytes and keeps the other two: the word 0xFF030201 becomes
  // 0xFF010203.
  return rgba ? (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu) : v;
}

TEST_F(VulkanFramePathTest, EachImageTakesOnlyWhatChangedSinceItWasLastWritten) {
  for (int32_t format : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}) {
    SCOPED_TRACE(format);
    auto config = standin::vk::SimSurfaceConfig{};
    config.formats = {{static_cast<VkFormat>(format), VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
    standin::vk::SetSurfaceConfig(config);
    r.DrawResize();
    r.Paint(0xFF202020u);
    // Taken after the resize, so these are the images that the frames below write.
    const std::vector<VkImage> images = r.Frame().images;
    ASSERT_GE(images.size(), 2u);
    // Damage unknown: every image lacks all of the drawing until written
    // whole; then each image once more, with a one-pixel change.
    for (size_t i = 0; i < images.size(); ++i) {
      r.BeginFrame();
      r.EndFrame();
    }
    for (size_t i = 0; i < images.size(); ++i) r.FrameWithDamage(IRECT(0.f, 0.f, 1.f, 1.f));
    // A pixel no frame below changes, marked in every image: a copy or a
    // byte swap beyond the damage would overwrite it.
    const uint32_t kMark = 0xFF010203u;
    // Placed only once each image is up to date; an earlier mark would be overwritten by the full
    // copies.
    for (VkImage image : images) ImageWord(image, 115, 45) = kMark;
    // In the RGBA format the marked word reads back as 0xFF030201, so the expected value goes
    // through the same conversion.
    const uint32_t markShown = ImagePixel(images[0], 115, 45);
    for (int k = 0; k < 5; ++k) {
      // The squares start at x = 5, 25, 45, 65 and 85 and end by 95, clear of the mark at (115,
      // 45).
      const int l = 5 + 20 * k;
      // The largest factor, 5, gives 0xF0A050, so no channel overflows into the next or into
      // alpha.
      r.PaintRect(0xFF000000u | uint32_t(0x302010 * (k + 1)), l, 10, l + 10, 20);
      // Only this square is reported, but an image that sat out earlier frames also lacks theirs.
      // With three images, the one written at k = 3 was last written at k = 0 and needs squares 1,
      // 2 and 3.
      const int32_t index = r.FrameWithDamage(IRECT(float(l), 10.f, float(l + 10), 20.f));
      ASSERT_GE(index, 0);
      // The image just written holds the whole drawing, older squares too.
      std::vector<uint32_t> drawing = r.Drawing();
      const VkImage written = images[size_t(index)];
      std::vector<uint32_t> shown;
      for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 120; ++x) shown.push_back(ImagePixel(written, x, y));
      // The drawing never held the mark, so it is put into the expected pixels.
      drawing[45 * 120 + 115] = markShown;
      // Both lists hold 120 * 50 pixels. The message dereferences the iterators only on failure,
      // when neither is at its end.
      const auto differ = std::mismatch(shown.begin(), shown.end(), drawing.begin());
      EXPECT_TRUE(differ.first == shown.end()) << "frame " << k << " pixel " << (differ.first - shown.begin()) << ": "
                                           << std::hex << *differ.first << " drawn " << *differ.second;
      EXPECT_EQ(r.WindowPixel(l + 5, 15), drawing[15 * 120 + l + 5]);
    }
  }
}

TEST_F(VulkanFramePathTest, TeardownForgetsEverythingAndStartsOver) {
  r.BeginFrame();
  r.EndFrame();
  r.OnViewTornDown();
  EXPECT_EQ(r.Frame().imageFormat, 44);
  EXPECT_EQ(r.Frame().device, nullptr);
  EXPECT_EQ(r.Frame().swapchain, nullptr);
  EXPECT_EQ(r.Frame().fence, nullptr);
  EXPECT_TRUE(r.Frame().images.empty());
  EXPECT_TRUE(r.Frame().needsRebuild);
  // Only the renderer's side was torn down; the context is still alive and is handed over again.
  VulkanViewContext ctx = r.vk.ViewContext();
  r.OnViewInitialized(&ctx);
  r.BeginFrame();
  r.EndFrame();
  EXPECT_EQ(standin::vk::PresentCount(), 2u);
}

TEST(GlFramePathTest, FrameDrawsIntoTheGlBackBuffer) {
  vktest::RecordCapture capture;
  gfxtest::TestDelegate d;
  VkWindowRenderer r(d, 60, 40);
  // Must be set before OnViewInitialized, which is then given a device context instead of a Vulkan
  // view context.
  r.Frame().mVulkanMode = false;
  HDC dc = GetDC(r.window);
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  const int format = ChoosePixelFormat(dc, &pfd);
  ASSERT_NE(format, 0);
  // The window needs its pixel format before a GL context can be created for it.
  ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
  HGLRC gl = wglCreateContext(dc);
  ASSERT_NE(gl, nullptr);
  ASSERT_TRUE(wglMakeCurrent(dc, gl));
  r.OnViewInitialized(dc);
  r.Paint(0xFF336699u);
  r.BeginFrame();
  ASSERT_NE(r.Frame().windowSurface, nullptr);
  r.EndFrame();
  // EndFrame only fills the back buffer; showing it is left to the caller.
  SwapBuffers(dc);
  EXPECT_EQ(r.WindowPixel(2, 2), 0xFF336699u);
  EXPECT_EQ(standin::vk::PresentCount(), 0u);
  // A frame that changed one square: only the square is copied into the back
  // buffer and shown (a marked back-buffer pixel elsewhere is neither
  // overwritten nor shown).
  const standin::gl::Framebuffer fb = standin::gl::CurrentFramebuffer();
  ASSERT_NE(fb.pixels, nullptr);
  fb.pixels[30 * fb.width + 50] = 0xFF010203u;
  r.PaintRect(0xFFAA5500u, 10, 20, 20, 30);
  r.FrameWithDamage(IRECT(10.f, 20.f, 20.f, 30.f));
  standin::CallLog::Clear();
  SwapBuffers(dc);
  EXPECT_EQ(standin::CallLog::Count("rects=1"), 1u);
  EXPECT_EQ(r.WindowPixel(15, 25), 0xFFAA5500u);
  // The window still has the old colour where the back buffer holds the mark, so the swap showed
  // nothing outside the square.
  EXPECT_EQ(r.WindowPixel(50, 30), 0xFF336699u);
  EXPECT_EQ(fb.pixels[30 * fb.width + 50], 0xFF010203u);
  // Done while the GL context is still current, as releasing GL objects needs one. The destructor
  // calls it again later, so a repeated teardown must do no harm.
  r.OnViewTornDown();
  EXPECT_EQ(r.Frame().windowSurface, nullptr);
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(gl);
  ReleaseDC(r.window, dc);
}
