// WGL over the memory framebuffer: pixel formats, legacy and 3.3 core
// contexts, make-current bookkeeping, swap into the window's pixels.
#include <gtest/gtest.h>

#include "platform/gl/Wgl.h"
#include "tests/platform/WinTestWindows.h"

namespace {

// Adds GL state to the window fixture. The reset comes after the base setup and before the base
// teardown, so the GL state is cleared while the window layer is still up.
class Wgl : public wintest::WinFixture {
 protected:
  void SetUp() override {
    WinFixture::SetUp();
    standin::gl::ResetGl();
  }
  void TearDown() override {
    standin::gl::ResetGl();
    WinFixture::TearDown();
  }
  // A double-buffered 32-bit RGBA format that can draw to a window, as input for ChoosePixelFormat
  // and SetPixelFormat.
  static PIXELFORMATDESCRIPTOR Format() {
    PIXELFORMATDESCRIPTOR f{};
    f.nSize = sizeof f;
    f.nVersion = 1;
    f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = 32;
    f.cDepthBits = 24;
    f.cStencilBits = 8;
    return f;
  }
};

TEST_F(Wgl, NoContextWithoutPixelFormat) {
  HWND w = Make(0, 0, 20, 10);
  HDC dc = GetDC(w);
  // The DC has no pixel format yet, and a context can only be made for a DC that has one.
  EXPECT_EQ(wglCreateContext(dc), nullptr);
  ReleaseDC(w, dc);
}

TEST_F(Wgl, CoreContextThroughTheAttribsExtension) {
  HWND w = Make(0, 0, 20, 10);
  HDC dc = GetDC(w);
  const PIXELFORMATDESCRIPTOR f = Format();
  ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &f), &f));
  // The legacy context is only a step on the way: wglGetProcAddress needs a current context before
  // it returns the function that makes a core context.
  HGLRC legacy = wglCreateContext(dc);
  ASSERT_NE(legacy, nullptr);
  EXPECT_EQ(wglGetProcAddress("wglCreateContextAttribsARB"), nullptr) << "no current context yet";
  ASSERT_TRUE(wglMakeCurrent(dc, legacy));
  auto create = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(wglGetProcAddress("wglCreateContextAttribsARB"));
  ASSERT_NE(create, nullptr);
  // Pairs of name and value, ended by a single 0.
  const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 3, WGL_CONTEXT_MINOR_VERSION_ARB, 3,
                            WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
  HGLRC core = create(dc, nullptr, attributes);
  ASSERT_NE(core, nullptr);
  // The legacy context is released before it is deleted. The core context was made without
  // sharing, and it stays usable after that.
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(legacy);
  ASSERT_TRUE(wglMakeCurrent(dc, core));
  EXPECT_EQ(wglGetCurrentContext(), core);
  EXPECT_EQ(wglGetCurrentDC(), dc);
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_EQ(major, 3);
  EXPECT_EQ(minor, 3);
  // 1 is the core profile bit that was asked for above.
  EXPECT_EQ(profile, 1);
  auto swapInterval = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(wglGetProcAddress("wglSwapIntervalEXT"));
  ASSERT_TRUE(swapInterval(0));
  // The interval is read back from the context that was current when it was set.
  EXPECT_EQ(standin::gl::Describe(core).swapInterval, 0);
  wglMakeCurrent(nullptr, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_TRUE(wglDeleteContext(core));
  EXPECT_EQ(standin::gl::LiveContextCount(), 0);
  ReleaseDC(w, dc);
}

TEST_F(Wgl, SwapShowsTheBackBufferInTheWindow) {
  HWND w = Make(0, 0, 4, 3);
  HDC dc = GetDC(w);
  const PIXELFORMATDESCRIPTOR f = Format();
  SetPixelFormat(dc, ChoosePixelFormat(dc, &f), &f);
  HGLRC context = wglCreateContext(dc);
  wglMakeCurrent(dc, context);
  // Opaque red fills the back buffer, then one pixel is overwritten in memory with opaque green.
  // After the swap both must show: green at (0, 0), red at the far corner (3, 2) of the 4 by 3
  // window.
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const standin::gl::Framebuffer fb = standin::gl::CurrentFramebuffer();
  ASSERT_EQ(fb.width, 4);
  ASSERT_EQ(fb.height, 3);
  fb.pixels[0] = 0xFF00FF00u;
  ASSERT_TRUE(SwapBuffers(dc));
  const standin::win::WindowPixels shown = standin::win::ReadWindowPixels(w);
  ASSERT_EQ(shown.width, 4);
  EXPECT_EQ(shown.At(0, 0), 0xFF00FF00u);
  EXPECT_EQ(shown.At(3, 2), 0xFFFF0000u);
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
  ReleaseDC(w, dc);
}

TEST_F(Wgl, ScriptedFailuresAndMissingExtensions) {
  HWND w = Make(0, 0, 4, 3);
  HDC dc = GetDC(w);
  const PIXELFORMATDESCRIPTOR f = Format();
  standin::Faults::Script("ChoosePixelFormat", 0);
  EXPECT_EQ(ChoosePixelFormat(dc, &f), 0);
  standin::Faults::Script("SetPixelFormat", 0);
  // The script makes one call fail, so the same call right after it succeeds and the case can go
  // on with format 1.
  EXPECT_FALSE(SetPixelFormat(dc, 1, &f));
  ASSERT_TRUE(SetPixelFormat(dc, 1, &f));
  standin::Faults::Script("wglCreateContext", 0);
  EXPECT_EQ(wglCreateContext(dc), nullptr);
  HGLRC context = wglCreateContext(dc);
  wglMakeCurrent(dc, context);
  // The context is current here, so the null below comes from the missing extension and not from
  // the lack of a context.
  standin::gl::SetProcMissing("wglCreateContextAttribsARB", true);
  EXPECT_EQ(wglGetProcAddress("wglCreateContextAttribsARB"), nullptr);
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
  ReleaseDC(w, dc);
}

}  // namespace
