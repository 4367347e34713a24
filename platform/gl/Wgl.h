// WGL and the few OpenGL 3 calls of the editor's fallback drawing path, over a
// memory back buffer per window; SwapBuffers shows it in the window's pixels.
// Thread: any (contexts are current per thread, as in WGL; the tables are locked).
// Owns every context and every window back buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/WinTypes.h"

using PROC = void (*)();

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR is 40 bytes");

constexpr DWORD PFD_DOUBLEBUFFER = 0x1;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x4;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x20;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;

constexpr int WGL_CONTEXT_MAJOR_VERSION_ARB = 0x2091;
constexpr int WGL_CONTEXT_MINOR_VERSION_ARB = 0x2092;
constexpr int WGL_CONTEXT_PROFILE_MASK_ARB = 0x9126;
constexpr int WGL_CONTEXT_CORE_PROFILE_BIT_ARB = 0x1;

using PFNWGLCREATECONTEXTATTRIBSARBPROC = HGLRC (*)(HDC dc, HGLRC share, const int* attributes);
using PFNWGLSWAPINTERVALEXTPROC = BOOL (*)(int interval);
using PFNWGLGETSWAPINTERVALEXTPROC = int (*)();

// The only pixel format: 32-bit RGBA, 24 depth, 8 stencil, double-buffered,
// for windows. Answers 1, or 0 when the request cannot be met.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* format);
// A window's pixel format can be set once (as on Windows).
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
int GetPixelFormat(HDC dc);

// Needs a pixel format set on the DC's window; gives an OpenGL 2.1
// compatibility (legacy) context.
HGLRC wglCreateContext(HDC dc);
BOOL wglDeleteContext(HGLRC context);
// (null, null) leaves no context current on this thread.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
HDC wglGetCurrentDC();
HGLRC wglGetCurrentContext();
// Extension and GL entry points by name; null for unknown names and before
// any context is current (as WGL).
PROC wglGetProcAddress(LPCSTR name);
// Shows the window's back buffer in its pixels: only the rectangles of the
// swap hints given since the last swap when there are any, else all of it.
BOOL SwapBuffers(HDC dc);

// OpenGL 3.3 subset.
using GLenum = uint32_t;
using GLint = int32_t;
using GLuint = uint32_t;
using GLsizei = int32_t;
using GLfloat = float;
using GLbitfield = uint32_t;
using GLubyte = uint8_t;

constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_INVALID_ENUM = 0x0500;
constexpr GLenum GL_INVALID_OPERATION = 0x0502;
constexpr GLenum GL_VENDOR = 0x1F00;
constexpr GLenum GL_RENDERER = 0x1F01;
constexpr GLenum GL_VERSION = 0x1F02;
constexpr GLenum GL_MAJOR_VERSION = 0x821B;
constexpr GLenum GL_MINOR_VERSION = 0x821C;
constexpr GLenum GL_CONTEXT_PROFILE_MASK = 0x9126;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x4000;

GLenum glGetError();
const GLubyte* glGetString(GLenum name);
void glGetIntegerv(GLenum name, GLint* value);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glClear(GLbitfield mask);
void glFlush();
void glFinish();
// GL_WIN_swap_hint: a rectangle of the current context's window (window
// coordinates, rows counted from the bottom) for the next SwapBuffers to show.
void glAddSwapHintRectWIN(GLint x, GLint y, GLsizei width, GLsizei height);

namespace standin::gl {

struct ContextInfo {
  bool exists = false;
  bool legacy = true;  // made by wglCreateContext
  int major = 0;
  int minor = 0;
  int profileMask = 0;
  int swapInterval = 1;
  HWND window = nullptr;  // the window whose DC made it
};
ContextInfo Describe(HGLRC context);
int LiveContextCount();

// The back buffer of the current context's window, sized to the window's
// client area (pixels 0xAARRGGBB, rows top-down); empty when no context is
// current. The renderer draws into it; SwapBuffers presents it.
struct Framebuffer {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  size_t rowBytes = 0;
};
Framebuffer CurrentFramebuffer();

// Tests: make wglGetProcAddress answer null for an extension name.
void SetProcMissing(const char* name, bool missing);
void ResetGl();

}  // namespace standin::gl
