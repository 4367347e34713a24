// IGfxWin: construction, opening and closing the editor window, resizing,
// cursor control and the small platform operations.
// Thread: ui. The open-window count is process-wide (atomic).
#include "graphics/win/IGfxWin.h"

#include <cmath>

#include "foundation/Logger.h"
#include "graphics/IGfxEditorDelegate.h"
#include "foundation/IGraphicsConstants.h"
#include "graphics/win/DragAndDropHelpers.h"
#include "graphics/win/ScreenPopupPainter.h"
#include "graphics/win/WinDpi.h"
#include "graphics/win/WinFont.h"
#include "platform/gl/Wgl.h"

namespace ikit::igfx {
namespace {

// Builds the editor's child window, takes it down again, and converts between control units and
// screen pixels for sizing, cursor and text entry. OpenWindow registers the shared class, creates
// the window, picks Vulkan or OpenGL, then applies the scale, lays out the controls and adds
// tooltips and the drop target. CloseWindow takes these down in a fixed order, and OpenWindow runs
// it first when a window is already open. mVulkan records which drawing path is live and steers
// teardown, swapchain calls and rebuilds.
constexpr const WCHAR* kWindowClassName = u"IKitWndClass";

// Open editor windows of the process: the class exists while it is above 0.
std::atomic<int> gOpenWindows{0};

// One more window of the class; the first registers it.
void HoldWindowClass(HINSTANCE instance, WNDPROC proc)
{
  // The increment yields the old count, so just the step from 0 to 1 registers the class. Each
  // call needs one matching ReleaseWindowClass, also when window creation fails afterwards.
  if (gOpenWindows++ != 0) return;
  WNDCLASSW wc{};
  // CS_OWNDC gives each window a device context of its own that keeps its settings, which the
  // OpenGL path relies on for its pixel format. CS_DBLCLKS makes Windows send double-click
  // messages.
  wc.style = CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClassName;
  RegisterClassW(&wc);
}

void ReleaseWindowClass(HINSTANCE instance)
{
  if (--gOpenWindows == 0) UnregisterClassW(kWindowClassName, instance);
}

// Type 0 and values outside 1 to 13 give the arrow.
LPCSTR CursorId(int type)
{
  switch (type)
  {
    case 1: return IDC_IBEAM;
    case 2: return IDC_WAIT;
    case 3: return IDC_CROSS;
    case 4: return IDC_UPARROW;
    case 5: return IDC_SIZENWSE;
    case 6: return IDC_SIZENESW;
    case 7: return IDC_SIZEWE;
    case 8: return IDC_SIZENS;
    case 9: return IDC_SIZEALL;
    case 10: return IDC_NO;
    case 11: return IDC_HAND;
    case 12: return IDC_APPSTARTING;
    case 13: return IDC_HELP;
    default: return IDC_ARROW;
  }
}

// ResizeWindow climbs to a parent only through windows that pass this test, so a top-level or MDI
// child window ends the climb and nothing above it is resized.
bool IsPlainChild(HWND window)
{
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  return (style & WS_CHILD) && !(exStyle & WS_EX_MDICHILD);
}

} // namespace

HeapString WideToUtf8(const WCHAR* text)
{
  HeapString out;
  if (!text) return out;
  // The first call just counts the bytes, terminator included; the second converts into a buffer
  // of that size. Null or unconvertible text gives an empty string.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return out;
  std::vector<char> buffer(size_t(bytes), 0);
  if (WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer.data(), bytes, nullptr, nullptr) <= 0) return out;
  out.Set(buffer.data());
  return out;
}

// The buffer receives the whole text or an empty string, never a cut-off part. The capacity
// includes the terminator, so "abc" needs 4 units.
void Utf8ToWideBuffer(const char* text, WCHAR* buffer, int capacity)
{
  if (!buffer || capacity <= 0) return;
  buffer[0] = 0;
  if (!text) return;
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (needed <= 0 || needed > capacity) return;
  if (MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, capacity) <= 0) buffer[0] = 0;
}

int IGfxWin::OpenWindowCount() { return gOpenWindows.load(); }

IGfxWin::IGfxWin(IGfxEditorDelegate& dlg, int w, int h, int fps, float scale)
: IGfxSkia(dlg, w, h, fps, scale)
{
  std::strncpy(mEditText.mFont, "Roboto-Regular", sizeof(mEditText.mFont) - 1);
  mEditText.mSize = 14.f;
  mEditText.mAlign = kAlignCenter;
  mEditText.mVAlign = kVAlignMiddle;
  mEditText.mFGColor = kDefaultTextColor;
  mEditText.mTextEntryBGColor = kDefaultTextEntryBackgroundColor;
  mEditText.mTextEntryFGColor = kDefaultTextEntryForegroundColor;

  // Every open editor shares the process-wide font caches.
  RetainWindowFontCaches();

  // Vertical-blank pacing needs Windows 8 (6.2) or later.
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  version.dwMajorVersion = 6;
  version.dwMinorVersion = 2;
  version.wServicePackMajor = 0;
  // Each version field is given a greater-or-equal test; without these conditions
  // VerifyVersionInfoW would not know how to compare them.
  ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  // The result also decides in CloseWindow whether the vertical-blank thread is stopped or the
  // display timer is killed.
  mVBlankPacing =
    VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
  mPacing.SetEnabled(mVBlankPacing);
  mScheduler.AttachPacing(&mPacing);
}

IGfxWin::~IGfxWin()
{
  // A paint request still in flight is completed so the budget is not left waiting.
  mScheduler.DrainPendingPaint();
  // The shared font caches are given back last, after the window and its drawing context have been
  // taken down. CloseWindow does nothing if no window is open, so the edit box is closed here as
  // well.
  CloseEditBox();
  CloseWindow();
  ReleaseWindowFontCaches();
}

// The size is cut to whole units after the draw scale and again after the screen scale. A width of
// 603 at 1.25 gives 753, and at screen scale 2 gives 1506, where a single multiplication would
// give 1507. ResizeWindow uses the same two steps.
int IGfxWin::PixelWidth() const { return int(float(int(float(Width()) * GetDrawScale())) * GetScreenScale()); }
int IGfxWin::PixelHeight() const { return int(float(int(float(Height()) * GetDrawScale())) * GetScreenScale()); }

void* IGfxWin::OpenWindow(void* parent)
{
  // On this platform the host's window may be a foreign (X11) window id: the
  // window layer stands a window of its own in for it.
  mParentWnd = standin::win::AdoptForeignWindow(parent);
  // Menus the layer shows on a display are drawn with the kit.
  InstallScreenPopupPainter();
  const float dpiScale = WindowDpiScale(mParentWnd);
  int x = 0, y = 0;
  int w = int(std::lround(float(int(float(Width()) * GetDrawScale())) * dpiScale));
  int h = int(std::lround(float(int(float(Height()) * GetDrawScale())) * dpiScale));

  if (mWnd)
  {
    // Re-opening keeps the old window's size and its place relative to its parent.
    RECT parentRect{}, windowRect{};
    GetWindowRect(mParentWnd, &parentRect);
    GetWindowRect(mWnd, &windowRect);
    CloseWindow();
    // Both rectangles are in screen coordinates, while a child window is placed relative to its
    // parent: left edges at 140 and 100 give x = 40. They had to be read before CloseWindow
    // destroyed the old window.
    x = windowRect.left - parentRect.left;
    y = windowRect.top - parentRect.top;
    w = windowRect.right - windowRect.left;
    h = windowRect.bottom - windowRect.top;
  }

  if (!mHInstance) mHInstance = GetModuleHandleW(nullptr);

  // The class must exist before the window is created. A failed creation gives this hold back at
  // once.
  HoldWindowClass(mHInstance, &IGfxWin::WindowProc);

  // The last argument, this object, reaches WindowProc inside the creation message's CREATESTRUCT.
  mWnd = CreateWindowExW(0, kWindowClassName, u"IKit", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x,
                         y, w, h, mParentWnd, nullptr, mHInstance, this);
  if (!mWnd)
  {
    ReleaseWindowClass(mHInstance);
    return nullptr;
  }

  SetPlatformContext(mWnd);

  // Drawing context: the window's Vulkan context, else the OpenGL 3 fallback.
  const HDC hostGLDC = wglGetCurrentDC();
  // The host's OpenGL binding is noted before our own context is made, and put back near the end
  // of this method if it has changed.
  const HGLRC hostGLContext = wglGetCurrentContext();
  OpenDrawingContext();

  ApplyScreenScale(dpiScale);

  if (GetDelegate()) GetDelegate()->LayoutUI(this);

  if (mEnableMultiTouch && (GetSystemMetrics(SM_DIGITIZER) & NID_READY)) RegisterTouchWindow(mWnd, 0);

  // The layout callback runs outside code that may have destroyed the window. In that case the
  // class hold is returned and the handle cleared, so the steps below that need a window are
  // skipped.
  if (!IsWindow(mWnd))
  {
    ReleaseWindowClass(mHInstance);
    mWnd = nullptr;
  }
  else
  {
    SetAllControlsDirty();
  }

  if (mWnd && TooltipsEnabled())
  {
    OpenTooltipWindow();
    // Without a tooltip window the feature is switched off rather than left enabled with a null
    // handle.
    if (!mTooltipWnd) EnableTooltips(false);
    if (!mVulkan && mHGLRC && wglGetCurrentContext() == mHGLRC) wglMakeCurrent(nullptr, nullptr);
  }

  // RegisterDragDrop needs OLE to be initialized on this thread, so this comes first. S_FALSE,
  // meaning it already was, counts as success and also needs its own OleUninitialize; the flag
  // makes CloseWindow balance it once.
  if (!mOleInitialized && SUCCEEDED(OleInitialize(nullptr))) mOleInitialized = true;

  if (!mDropTarget && mWnd) RegisterDropTarget();

  if (!mVulkan && (wglGetCurrentDC() != hostGLDC || wglGetCurrentContext() != hostGLContext))
    wglMakeCurrent(hostGLDC, hostGLContext);

  if (GetDelegate()) GetDelegate()->OnUIOpen();
  return mWnd;
}

void IGfxWin::OpenDrawingContext()
{
  if (mVulkanContext.CreateVulkanContext(mHInstance, mWnd))
  {
    // The flag is set before the renderer receives the context because
    // CreateOrResizeVulkanSwapchain refuses with -1 while it is false.
    mVulkan = true;
    mFrame.mVulkanMode = true;
    // This is a local value passed by address, so the renderer has to copy what it needs before
    // OnViewInitialized returns.
    VulkanViewContext context = mVulkanContext.ViewContext();
    OnViewInitialized(&context);
    return;
  }
  mVulkan = false;
  mFrame.mVulkanMode = false;
  mGLDC = GetDC(mWnd);
  // On the OpenGL path the platform context becomes the device context, replacing the window
  // handle set by OpenWindow.
  SetPlatformContext(mGLDC);
  // Whatever context the host had current comes back once the window is
  // set up (the renderer makes ours current while it builds its surfaces).
  if (CreateOpenGLContext())
    OnViewInitialized(mGLDC);
  else
    // The editor stays usable without a drawing context; it just shows nothing.
    Logger::Log("IGfxWin: no OpenGL context for the editor window; it opens without drawing");
}

void IGfxWin::OpenTooltipWindow()
{
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
  if (InitCommonControlsEx(&icc))
  {
    mTooltipWnd = CreateWindowExW(0, u"tooltips_class32", nullptr,
                                  WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, mWnd, nullptr,
                                  mHInstance, nullptr);
    if (mTooltipWnd)
    {
      SetWindowPos(mTooltipWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      TOOLINFOW info{};
      // The V2 size leaves out the structure's last reserved member, so common controls older than
      // version 6 accept it too.
      info.cbSize = TTTOOLINFOW_V2_SIZE;
      // The first flag says that uId is a window handle, making the whole window one tool. The
      // second lets the tooltip watch that window's mouse messages itself, with no need to relay
      // them.
      info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      info.hwnd = mWnd;
      info.uId = reinterpret_cast<UINT_PTR>(mWnd);
      SendMessageW(mTooltipWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
      // Setting a maximum width also turns on line wrapping, here at 250 pixels.
      SendMessageW(mTooltipWnd, TTM_SETMAXTIPWIDTH, 0, 250);
    }
  }
}

void IGfxWin::RegisterDropTarget()
{
  // The new target's first reference is ours, and a successful registration adds OLE's own. After
  // a failure ours is the last one, so Release deletes the target.
  mDropTarget = new DragAndDropHelpers::DropTarget(mWnd, this);
  if (FAILED(RegisterDragDrop(mWnd, mDropTarget)))
  {
    mDropTarget->Release();
    mDropTarget = nullptr;
  }
}

void IGfxWin::CloseWindow()
{
  // This makes a repeated call harmless, for instance from the destructor after the window was
  // already closed.
  if (!mWnd) return;

  if (ControlIsCaptured() || GetCapture() == mWnd) ReleaseAllCaptures();

  // Frame pacing stops before the drawing context is destroyed, so it does not keep asking for
  // frames that have nothing to draw on.
  if (mVBlankPacing) mPacing.StopVBlankThread();
  else KillTimer(mWnd, kDisplayTimerId);

  if (!mVulkan)
  {
    DestroyOpenGLContext();
  }
  else
  {
    // The renderer holds Vulkan handles it does not own, so it must let go of its view before the
    // context that owns them is destroyed.
    OnViewTornDown();
    mVulkanContext.DestroyVulkanContext();
    mVulkan = false;
  }

  SetPlatformContext(nullptr);

  if (mTooltipWnd)
  {
    DestroyWindow(mTooltipWnd);
    mTooltipWnd = nullptr;
    mShowingTooltip = false;
    mTooltipIdx = -1;
  }

  if (mDropTarget)
  {
    // Revoking needs a live window and an initialized OLE, so it comes before OleUninitialize and
    // DestroyWindow. It drops OLE's reference, and the Release that follows drops ours.
    RevokeDragDrop(mWnd);
    mDropTarget->Release();
    mDropTarget = nullptr;
  }

  if (mOleInitialized)
  {
    OleUninitialize();
    mOleInitialized = false;
  }

  CloseEditBox();
  DestroyWindow(mWnd);
  mWnd = nullptr;
  // Windows refuses to unregister a class that still has windows, so the hold is released after
  // DestroyWindow.
  ReleaseWindowClass(mHInstance);
}

void IGfxWin::ResizeWindow(bool parentHasResized)
{
  if (!mWnd) return;
  RECT r{};
  GetWindowRect(mWnd, &r);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // The change is target minus current size, and the ancestors get the same change, which keeps
  // their margins. If the window goes from 800 to 1000, a parent of 820 becomes 1020.
  const int dW = int(float(int(float(Width()) * GetDrawScale())) * GetScreenScale() - float(w));
  const int dH = int(float(int(float(Height()) * GetDrawScale())) * GetScreenScale() - float(h));

  HWND parent = nullptr, grandparent = nullptr;
  RECT parentRect{}, grandRect{};
  // The ancestors' sizes are read before anything is resized, so a host that reacts to the first
  // resize does not have the change added on top of its new size.
  if (IsPlainChild(mWnd))
  {
    parent = GetParent(mWnd);
    GetWindowRect(parent, &parentRect);
    if (parent && IsPlainChild(parent))
    {
      grandparent = GetParent(parent);
      GetWindowRect(grandparent, &grandRect);
    }
  }

  if (dW == 0 && dH == 0) return;

  const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(mWnd, nullptr, 0, 0, w + dW, h + dH, flags);
  // When the host has already resized its own windows, adding the change to them again would make
  // them too large.
  if (parentHasResized) return;
  if (parent)
    SetWindowPos(parent, nullptr, 0, 0, parentRect.right - parentRect.left + dW,
                 parentRect.bottom - parentRect.top + dH, flags);
  if (grandparent)
    SetWindowPos(grandparent, nullptr, 0, 0, grandRect.right - grandRect.left + dW,
                 grandRect.bottom - grandRect.top + dH, flags);
}

void IGfxWin::GetMouseLocation(float& x, float& y) const
{
  POINT p{0, 0};
  GetCursorPos(&p);
  ScreenToClient(mWnd, &p);
  const float s = TotalScale();
  x = float(p.x) / s;
  y = float(p.y) / s;
}

void IGfxWin::HideMouseCursor(bool hide, bool lock)
{
  // ShowCursor keeps a counter rather than a state, so repeated requests are ignored here to keep
  // its calls in pairs.
  if (hide == mCursorHidden) return;
  if (hide)
  {
    mHiddenCursorX = mCursorX;
    mHiddenCursorY = mCursorY;
    ShowCursor(FALSE);
    mCursorHidden = true;
    // MoveMouseCursor does nothing for tablet input, so the lock is not taken then.
    mCursorLock = lock && !mTabletInput;
  }
  else
  {
    // The pointer returns to where it was hidden before it is shown again, so the jump is not
    // seen.
    if (mCursorLock) MoveMouseCursor(mHiddenCursorX, mHiddenCursorY);
    ShowCursor(TRUE);
    mCursorHidden = false;
    mCursorLock = false;
  }
}

void IGfxWin::MoveMouseCursor(float x, float y)
{
  if (mTabletInput) return;
  const float s = TotalScale();
  POINT p{LONG(std::lround(x * s)), LONG(std::lround(y * s))};
  ClientToScreen(mWnd, &p);
  if (!SetCursorPos(p.x, p.y)) return;
  // The position is read back because whole pixels and the screen's edges can change it. At scale
  // 1.5, x = 33.5 is 50.25, placed at pixel 50, and is stored as about 33.33.
  GetCursorPos(&p);
  ScreenToClient(mWnd, &p);
  mHiddenCursorX = mCursorX = float(p.x) / s;
  mHiddenCursorY = mCursorY = float(p.y) / s;
}

int IGfxWin::SetMouseCursor(int cursorType)
{
  SetCursor(LoadCursorA(nullptr, CursorId(cursorType)));
  // The previous type is returned so that a caller can restore it later.
  const int previous = mCursorType;
  mCursorType = cursorType;
  return previous;
}

void IGfxWin::ReleasePlatformCapture()
{
  // Capture held by another window is left alone.
  if (mWnd && GetCapture() == mWnd) ReleaseCapture();
}

int32_t IGfxWin::CreateOrResizeVulkanSwapchain(uint32_t w, uint32_t h, SkiaSwapchainInfo& info)
{
  if (!mVulkan) return -1;
  return mVulkanContext.CreateOrResizeVulkanSwapchain(w, h, info.swapchain, info.images, info.format, info.usage,
                                                      info.fencePending);
}

bool IGfxWin::RecreateVulkanContext()
{
  if (!mVulkan || !mWnd) return false;
  // The same window keeps its controls across the rebuild.
  mFrame.rebuildingContext = true;
  // The renderer releases its view while the old context still exists. The rebuilding mark covers
  // just this call and is cleared before a new context is tried.
  OnViewTornDown();
  mFrame.rebuildingContext = false;
  // Set before creation is attempted, so the request for a rebuild is also in place when this
  // method returns false.
  mFrame.needsRebuild = true;
  mVulkanContext.DestroyVulkanContext();
  if (!mVulkanContext.CreateVulkanContext(mHInstance, mWnd)) return false;
  VulkanViewContext context = mVulkanContext.ViewContext();
  OnViewInitialized(&context);
  return true;
}

void IGfxWin::SyncScreenScale()
{
  if (!mWnd) return;
  const float scale = WindowDpiScale(mWnd);
  // A scale of zero or less is ignored, and an unchanged one does not trigger the work of applying
  // it again.
  if (scale > 0.f && scale != GetScreenScale()) ApplyScreenScale(scale);
}

bool IGfxWin::ProtectTextEntry(float totalScale)
{
  if (!mParamEditWnd) return false;
  // The box is rounded outwards so that partly covered pixels count as inside: at scale 1.5, edges
  // 10.5 and 50.5 become 15 and 76.
  const RECT box{LONG(std::floor(mEditRECT.L * totalScale)), LONG(std::floor(mEditRECT.T * totalScale)),
                 LONG(std::ceil(mEditRECT.R * totalScale)), LONG(std::ceil(mEditRECT.B * totalScale))};
  // Validating takes the edit box's area out of the pending repaint, and UpdateWindow then paints
  // what remains at once. In the opposite order the area under the edit box would be painted too.
  ValidateRect(mWnd, &box);
  UpdateWindow(mWnd);
  mTextEntryState = Refreshed;
  return true;
}

bool IGfxWin::SupportsMultiTouch() const { return (GetSystemMetrics(SM_DIGITIZER) & NID_READY) != 0; }

} // namespace ikit::igfx
