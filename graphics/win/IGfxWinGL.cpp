// IGfxWin's OpenGL 3 drawing context: creation on the window's device
// context, making it current around drawing, and tear-down.
// Thread: ui; the context is current only on that thread, only while painting
// or tearing down.
#include <cstdint>

#include "foundation/Logger.h"
#include "graphics/win/IGfxWin.h"
#include "platform/gl/Wgl.h"

namespace ikit::igfx {
namespace {

PIXELFORMATDESCRIPTOR RequestedFormat()
{
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 24;
  format.cStencilBits = 8;
  return format;
}

// OpenGL entry points of the fallback path, resolved at context creation.
struct GlEntryPoints
{
  GLenum (*getError)() = nullptr;
};
GlEntryPoints gGl;

PROC ResolveEntryPoint(const char* name, PROC (*wglProc)(LPCSTR))
{
  PROC proc = wglProc ? wglProc(name) : nullptr;
  return proc;
}

} // namespace

bool IGfxWin::CreateOpenGLContext()
{
  HDC dc = mGLDC;
  const bool ownDC = !dc;
  if (ownDC) dc = GetDC(mWnd);

  // Every step is checked: a window without pixel format or context would
  // stay black with no hint why.
  const PIXELFORMATDESCRIPTOR format = RequestedFormat();
  const int formatIndex = ChoosePixelFormat(dc, &format);
  if (formatIndex == 0 || !SetPixelFormat(dc, formatIndex, &format))
  {
    Logger::Log("IGfxWin: the window's device context accepts no OpenGL pixel format");
    if (ownDC) ReleaseDC(mWnd, dc);
    return false;
  }

  HGLRC legacy = wglCreateContext(dc);
  if (!legacy || !wglMakeCurrent(dc, legacy))
  {
    Logger::Log("IGfxWin: creating the OpenGL context failed");
    if (legacy) wglDeleteContext(legacy);
    if (ownDC) ReleaseDC(mWnd, dc);
    return false;
  }
  mHGLRC = legacy;

  auto createAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(wglGetProcAddress("wglCreateContextAttribsARB"));
  if (createAttribs)
  {
    const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 3, WGL_CONTEXT_MINOR_VERSION_ARB, 3,
                              WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
    HGLRC core = createAttribs(dc, nullptr, attributes);
    if (core && wglMakeCurrent(dc, core))
    {
      wglDeleteContext(legacy);
      mHGLRC = core;
    }
    else
    {
      // The legacy context stays in use.
      if (core) wglDeleteContext(core);
      wglMakeCurrent(dc, legacy);
      Logger::Log("IGfxWin: no OpenGL 3.3 core context; drawing with the legacy context");
    }
  }

  // Entry points through the library's own lookup (the loader of this path).
  HMODULE library = LoadLibraryA("opengl32.dll");
  auto lookup = library ? reinterpret_cast<PROC (*)(LPCSTR)>(
                            reinterpret_cast<void*>(GetProcAddress(library, "wglGetProcAddress")))
                        : nullptr;
  gGl.getError = reinterpret_cast<GLenum (*)()>(ResolveEntryPoint("glGetError", lookup ? lookup : &wglGetProcAddress));
  if (!gGl.getError) gGl.getError = &glGetError;
  if (library) FreeLibrary(library);
  gGl.getError();

  // Presentation never waits for the vertical blank: pacing comes from the
  // window's timer.
  const PROC swapProc = wglGetProcAddress("wglSwapIntervalEXT");
  const intptr_t swapAddress = reinterpret_cast<intptr_t>(swapProc);
  if (swapProc && (swapAddress < -3 || swapAddress > 3))
    reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(swapProc)(0);

  if (ownDC) ReleaseDC(mWnd, dc);
  return true;
}

void IGfxWin::DestroyOpenGLContext()
{
  if (mHGLRC)
  {
    ActivateGLContext();
    OnViewTornDown();
    DeactivateGLContext();
    // The deleted context must not stay current; a host's own context that
    // was current before stays so.
    if (wglGetCurrentContext() == mHGLRC) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(mHGLRC);
    mHGLRC = nullptr;
  }
  if (mGLDC)
  {
    ReleaseDC(mWnd, mGLDC);
    mGLDC = nullptr;
  }
}

void IGfxWin::ActivateGLContext()
{
  if (mVulkan) return;
  mSavedGLDC = wglGetCurrentDC();
  mSavedGLContext = wglGetCurrentContext();
  if (mGLDC && mHGLRC && (mGLDC != mSavedGLDC || mHGLRC != mSavedGLContext)) wglMakeCurrent(mGLDC, mHGLRC);
}

void IGfxWin::DeactivateGLContext()
{
  if (mVulkan) return;
  if (mSavedGLDC != mGLDC || mSavedGLContext != mHGLRC) wglMakeCurrent(mSavedGLDC, mSavedGLContext);
}

} // namespace ikit::igfx
