// The editor window: size at the display's DPI, the shared window class,
// re-opening, resizing the host's windows, cursors, the OpenGL fallback
// context it draws with, and display ticks that paint only what is dirty.
#include "tests/graphics/win/WinEditorFixture.h"

namespace {

using namespace wintest;

class IGfxWinWindow : public EditorFixture {};

// Whole window in screen coordinates, so a child's place in its parent is the difference of two
// such rectangles.
RECT RectOf(HWND w)
{
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

TEST_F(IGfxWinWindow, TicksPaintNothingWhileNoControlIsDirty)
{
  ASSERT_NE(Open({IRECT(100, 100, 300, 200), IRECT(400, 100, 600, 200)}), nullptr);
  Tick();  // the first picture
  RecordingControl& changed = *recorders[0];
  RecordingControl& still = *recorders[1];
  ASSERT_GT(changed.draws, 0);
  // Taken after the first tick, because the first picture has to be drawn anyway; from here on
  // only new damage may raise the counts.
  const int changedDraws = changed.draws, stillDraws = still.draws;
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_EQ(changed.draws, changedDraws) << "no paint without damage";
  EXPECT_EQ(still.draws, stillDraws);
  EXPECT_FALSE(Editor()->Scheduler().PaintPending());
  // The two rectangles do not touch, so one dirty control must give one draw and leave its
  // neighbour's count alone.
  changed.SetDirty(false);
  Tick();
  EXPECT_EQ(changed.draws, changedDraws + 1);
  EXPECT_EQ(still.draws, stillDraws) << "only the damage is drawn";
}

TEST_F(IGfxWinWindow, WindowSizeFollowsTheDisplayDpi)
{
  struct Case
  {
    UINT dpi;
    LONG width, height;
    float screenScale;
  };
  // The editor is 1200 by 500 at 96 DPI; at 144 the factor is 144 / 96 = 1.5, giving 1800 by 750.
  const Case cases[] = {{96, 1200, 500, 1.f}, {144, 1800, 750, 1.5f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.dpi);
    standin::win::SetWindowDpi(top, c.dpi);
    IGfxWin* g = Open();
    ASSERT_NE(g, nullptr);
    const RECT r = RectOf(Wnd());
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
    EXPECT_FLOAT_EQ(g->GetScreenScale(), c.screenScale);
    EXPECT_EQ(GetParent(Wnd()), parent);
    delegate.CloseWindow();
  }
}

TEST_F(IGfxWinWindow, ClassIsRegisteredOnceForTwoEditorsAndGoesAfterTheLast)
{
  TestDelegate second;
  // An editor with a delegate of its own, so the class has to last as long as either window needs
  // it, not as long as the editor that came first.
  second.SetGraphicsFactory([&second]() -> IGfx* { return new IGfxWin(second, 1200, 500); });
  Open();
  WNDCLASSW info{};
  EXPECT_TRUE(GetClassInfoW(nullptr, u"IKitWndClass", &info));
  ASSERT_NE(second.OpenWindow(parent), nullptr);
  EXPECT_EQ(IGfxWin::OpenWindowCount(), 2);
  EXPECT_EQ(standin::CallLog::Count("RegisterClassW IKitWndClass"), 1u);
  delegate.CloseWindow();
  EXPECT_TRUE(GetClassInfoW(nullptr, u"IKitWndClass", &info)) << "the second editor still needs it";
  second.CloseWindow();
  EXPECT_EQ(IGfxWin::OpenWindowCount(), 0);
  EXPECT_FALSE(GetClassInfoW(nullptr, u"IKitWndClass", &info));
  EXPECT_EQ(standin::CallLog::Count("UnregisterClassW IKitWndClass"), 1u);
}

TEST_F(IGfxWinWindow, OpeningTwiceKeepsSizeAndRelativePosition)
{
  IGfxWin* g = Open();
  SetWindowPos(Wnd(), nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND first = Wnd();
  // Opening while open replaces the window: the old handle dies, yet place, size and the open
  // count of 1 carry over.
  ASSERT_NE(g->OpenWindow(parent), nullptr);
  EXPECT_NE(Wnd(), first);
  EXPECT_FALSE(IsWindow(first));
  const RECT r = RectOf(Wnd()), p = RectOf(parent);
  EXPECT_EQ(r.left - p.left, 30);
  EXPECT_EQ(r.top - p.top, 40);
  EXPECT_EQ(r.right - r.left, 1200);
  EXPECT_EQ(r.bottom - r.top, 500);
  EXPECT_EQ(IGfxWin::OpenWindowCount(), 1);
}

TEST_F(IGfxWinWindow, ResizeGrowsParentAndGrandparentUnlessTheParentResized)
{
  struct Case
  {
    bool parentHasResized;
    LONG parentWidth, topWidth;
  };
  // The editor grows by 1200 - 1100 = 100. If the parent has not resized itself, both ancestors
  // get that difference: 1400 becomes 1500 and 1600 becomes 1700.
  const Case cases[] = {{true, 1400, 1600}, {false, 1500, 1700}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.parentHasResized);
    SetWindowPos(parent, nullptr, 0, 0, 1400, 700, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(top, nullptr, 0, 0, 1600, 900, SWP_NOMOVE | SWP_NOZORDER);
    // The top-level host window is no child: make it one level deeper.
    HWND holder = CreateWindowExW(0, u"TestHostWindow", u"holder", WS_CHILD | WS_VISIBLE, 0, 0, 1600, 900, top,
                                  nullptr, nullptr, nullptr);
    SetWindowPos(parent, nullptr, 0, 0, 1400, 700, SWP_NOMOVE | SWP_NOZORDER);
    HWND frame = CreateWindowExW(0, u"TestHostWindow", u"frame", WS_CHILD | WS_VISIBLE, 0, 0, 1400, 700, holder,
                                 nullptr, nullptr, nullptr);
    IGfxWin* g = Open({IRECT(0, 0, 10, 10)}, frame);
    SetWindowPos(Wnd(), nullptr, 0, 0, 1100, 500, SWP_NOMOVE | SWP_NOZORDER);
    g->ResizeWindow(c.parentHasResized);
    EXPECT_EQ(RectOf(Wnd()).right - RectOf(Wnd()).left, 1200);
    EXPECT_EQ(RectOf(frame).right - RectOf(frame).left, c.parentWidth);
    EXPECT_EQ(RectOf(holder).right - RectOf(holder).left, c.topWidth);
    delegate.CloseWindow();
    DestroyWindow(holder);
  }
}

TEST_F(IGfxWinWindow, UnknownCursorShowsTheArrowAndReturnsThePreviousType)
{
  IGfxWin* g = Open();
  EXPECT_EQ(g->SetMouseCursor(11), 0);
  EXPECT_EQ(standin::win::CurrentCursorId(), 32649);
  // The unknown type 42 is still remembered, so GetCursorType reports it although the arrow is
  // shown.
  EXPECT_EQ(g->SetMouseCursor(42), 11);
  EXPECT_EQ(standin::win::CurrentCursorId(), 32512);
  EXPECT_EQ(g->GetCursorType(), 42);
}

TEST_F(IGfxWinWindow, PacingChoiceFollowsTheWindowsVersion)
{
  struct Case
  {
    DWORD major, minor;
    bool pacing;
  };
  // Major and minor count together: 10.0 qualifies though its minor is below the 2 that 6 needs.
  // The constructor alone decides, so no window is opened.
  for (const Case& c : {Case{6, 1, false}, Case{6, 2, true}, Case{10, 0, true}})
  {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    standin::win::SetWindowsVersion(c.major, c.minor);
    IGfxWin g(delegate, 1200, 500);
    EXPECT_EQ(g.UsesVBlankPacing(), c.pacing);
  }
}

TEST_F(IGfxWinWindow, EnvironmentChoosesTheOpenGLFallbackOverVulkan)
{
  struct Case
  {
    const char* force;
    bool vulkan;
  };
  for (const Case& c : {Case{"1", false}, Case{nullptr, true}})
  {
    SCOPED_TRACE(c.force ? c.force : "unset");
    if (c.force) setenv("IGFX_FORCE_GL_FALLBACK", c.force, 1);
    else unsetenv("IGFX_FORCE_GL_FALLBACK");
    IGfxWin* g = Open();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->UsesVulkan(), c.vulkan);
    EXPECT_EQ(g->GetGLContext() != nullptr, !c.vulkan);
    Tick();
    const standin::win::WindowPixels shown = standin::win::ReadWindowPixels(Wnd());
    ASSERT_EQ(shown.width, 1200);
    // The mask drops the top byte, so only the colour is compared; both ways of drawing must show
    // the same one inside the control.
    EXPECT_EQ(shown.At(150, 150) & 0x00FFFFFF, 0xC82828u) << std::hex << shown.At(150, 150);
    delegate.CloseWindow();
    EXPECT_EQ(standin::gl::LiveContextCount(), 0);
  }
}

TEST_F(IGfxWinWindow, FallbackContextIsCore33WithoutVsyncAndRestoresTheHostsContext)
{
  IGfxWin* g = Open();
  ASSERT_NE(g->GetGLContext(), nullptr);
  EXPECT_FALSE(g->UsesVulkan());
  const standin::gl::ContextInfo info = standin::gl::Describe(g->GetGLContext());
  EXPECT_FALSE(info.legacy);
  EXPECT_EQ(info.major, 3);
  EXPECT_EQ(info.minor, 3);
  EXPECT_EQ(info.profileMask, 1);
  EXPECT_EQ(info.swapInterval, 0);
  // The host may use a context of its own on this thread, so opening must not leave the editor's
  // behind.
  EXPECT_EQ(wglGetCurrentContext(), nullptr) << "nothing left current after opening";

  // A host context current on this thread survives a paint.
  HWND hostGl = CreateWindowExW(0, u"TestHostWindow", u"gl", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  HDC hostDc = GetDC(hostGl);
  PIXELFORMATDESCRIPTOR f{};
  f.nSize = sizeof f;
  f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  // A device context needs its pixel format before wglCreateContext can succeed on it.
  SetPixelFormat(hostDc, ChoosePixelFormat(hostDc, &f), &f);
  HGLRC hostContext = wglCreateContext(hostDc);
  wglMakeCurrent(hostDc, hostContext);
  InvalidateRect(Wnd(), nullptr, FALSE);
  // UpdateWindow sends WM_PAINT directly, so the paint is over when the checks below run.
  UpdateWindow(Wnd());
  EXPECT_EQ(wglGetCurrentContext(), hostContext);
  EXPECT_EQ(wglGetCurrentDC(), hostDc);
  delegate.CloseWindow();
  EXPECT_EQ(wglGetCurrentContext(), hostContext) << "closing the editor leaves the host's context current";
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(hostContext);
  ReleaseDC(hostGl, hostDc);
}

TEST_F(IGfxWinWindow, ClosingDeletesTheContextAndReopeningMakesANewOne)
{
  Open();
  const int before = standin::gl::LiveContextCount();
  EXPECT_EQ(before, 1);
  delegate.CloseWindow();
  EXPECT_EQ(standin::gl::LiveContextCount(), 0);
  EXPECT_EQ(standin::win::LiveDcCount(), 0);
  Open();
  EXPECT_EQ(standin::gl::LiveContextCount(), 1);
}

TEST_F(IGfxWinWindow, FailedPixelFormatOrContextOpensTheEditorWithoutDrawing)
{
  for (const char* failing : {"ChoosePixelFormat", "wglCreateContext"})
  {
    SCOPED_TRACE(failing);
    // Zero is the failure result of both calls; either one leaves the editor without a context, so
    // ticks must skip drawing while mouse input still arrives.
    standin::Faults::Script(failing, 0);
    IGfxWin* g = Open();
    ASSERT_NE(g, nullptr) << "the editor still opens";
    EXPECT_EQ(g->GetGLContext(), nullptr);
    Tick();
    Mouse(WM_LBUTTONDOWN, 150, 150, MK_LBUTTON);
    EXPECT_EQ(recorders.at(0)->downs.size(), 1u) << "input keeps working";
    EXPECT_EQ(recorders.at(0)->draws, 0);
    delegate.CloseWindow();
  }
}

TEST_F(IGfxWinWindow, MissingAttribsExtensionKeepsTheLegacyContext)
{
  // wglGetProcAddress works only with a context current, so a plain one has to exist before the
  // extension can be asked for. When the lookup fails, that first context is the one kept.
  standin::gl::SetProcMissing("wglCreateContextAttribsARB", true);
  IGfxWin* g = Open();
  ASSERT_NE(g->GetGLContext(), nullptr);
  EXPECT_TRUE(standin::gl::Describe(g->GetGLContext()).legacy);
}

} // namespace
