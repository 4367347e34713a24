// WGL contexts, pixel formats, back buffers and the OpenGL query subset.
// Thread: any; the current context is per thread, the tables share one lock.
#include "platform/gl/Wgl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/WinPresent.h"
#include "platform/win/Windows.h"

namespace {

// Plays WGL and a small part of OpenGL in memory, with contexts as heap records and back buffers
// as pixel vectors. A DC needs a pixel format first, then a context can be created for it and made
// current. From there the gl calls act on the calling thread's current context and on the back
// buffer of its DC's window, and SwapBuffers hands the pixels to the window layer. The tables
// share one non-recursive mutex, so Find, Current and SizedBackBuffer expect the caller to hold
// it.
struct Context {
  standin::gl::ContextInfo info;
  GLenum error = GL_NO_ERROR;
  float clear[4] = {0, 0, 0, 0};
};

struct BackBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  std::vector<RECT> hints;  // rows top-down; shown by the next SwapBuffers
};

struct GlTable {
  std::mutex lock;
  std::unordered_map<HGLRC, Context*> contexts;
  std::unordered_map<const void*, int> pixelFormats;  // by window (or DC without window)
  std::unordered_map<HWND, BackBuffer> backBuffers;
  // Names that wglGetProcAddress answers with null, so that a test can play a driver without them.
  std::set<std::string> missingProcs;
};
GlTable& Table() {
  static GlTable table;
  return table;
}

thread_local HDC tCurrentDc = nullptr;
// Kept as a handle and looked up through Current at each use, because another thread may delete
// the context while this thread still names it.
thread_local HGLRC tCurrentContext = nullptr;

void Log(const std::string& entry) { standin::CallLog::Record("gl", entry); }

std::string Hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// The format is kept by window, so a second DC of the same window finds the format set through the
// first. A DC without a window is its own key.
const void* FormatKey(HDC dc) {
  HWND window = WindowFromDC(dc);
  return window ? static_cast<const void*>(window) : static_cast<const void*>(dc);
}

// Caller holds the lock. The handle serves as a key and is not dereferenced, so an unknown one
// gives null.
Context* Find(HGLRC handle) {
  auto it = Table().contexts.find(handle);
  return it == Table().contexts.end() ? nullptr : it->second;
}

Context* Current() { return tCurrentContext ? Find(tCurrentContext) : nullptr; }

// Resizes the window's back buffer to its client area; caller holds the lock.
BackBuffer* SizedBackBuffer(HWND window) {
  if (!window) return nullptr;
  RECT client{0, 0, 0, 0};
  GetClientRect(window, &client);
  const int w = std::max(0, static_cast<int>(client.right - client.left));
  const int h = std::max(0, static_cast<int>(client.bottom - client.top));
  // operator[] makes a 0 x 0 entry at the window's first use. The size test below then allocates
  // its pixels, or leaves them empty while the client area is empty.
  BackBuffer& buffer = Table().backBuffers[window];
  if (buffer.width != w || buffer.height != h) {
    buffer.width = w;
    buffer.height = h;
    // A new size clears the whole image to 0 and may move the storage, so pointers into the old
    // pixels no longer hold. The pending hints go as well, since their rows were worked out from
    // the old height.
    buffer.pixels.assign(static_cast<size_t>(w) * h, 0);
    buffer.hints.clear();
  }
  return &buffer;
}

HGLRC NewContext(HDC dc, bool legacy, int major, int minor, int profile) {
  HWND window = WindowFromDC(dc);
  std::lock_guard<std::mutex> guard(Table().lock);
  auto formatIt = Table().pixelFormats.find(FormatKey(dc));
  if (formatIt == Table().pixelFormats.end()) return nullptr;  // no pixel format: no context
  auto* context = new Context;
  context->info = {true, legacy, major, minor, profile, 1, window};
  // The handle is the record's own address, unique while the context lives. The table owns the
  // record until wglDeleteContext or ResetGl frees it.
  HGLRC handle = reinterpret_cast<HGLRC>(context);
  Table().contexts[handle] = context;
  return handle;
}

HGLRC CreateContextAttribs(HDC dc, HGLRC share, const int* attributes) {
  if (standin::Faults::Take("wglCreateContextAttribsARB")) {
    Log("wglCreateContextAttribsARB failed");
    return nullptr;
  }
  int major = 1, minor = 0, profile = WGL_CONTEXT_CORE_PROFILE_BIT_ARB;
  // The list holds name and value pairs and ends at a name of 0: {major, 3, minor, 3, 0} asks for
  // 3.3. A null list leaves version 1.0 with the core profile, and names not tested here are
  // passed over.
  for (const int* a = attributes; a && a[0] != 0; a += 2) {
    if (a[0] == WGL_CONTEXT_MAJOR_VERSION_ARB) major = a[1];
    else if (a[0] == WGL_CONTEXT_MINOR_VERSION_ARB) minor = a[1];
    else if (a[0] == WGL_CONTEXT_PROFILE_MASK_ARB) profile = a[1];
  }
  // This implementation offers up to OpenGL 4.6.
  if (major > 4 || (major == 4 && minor > 6)) return nullptr;
  // NewContext takes the lock itself, so it must not be held here. Without a pixel format it
  // returns null, which the log line and the caller both get.
  HGLRC context = NewContext(dc, false, major, minor, profile);
  Log("wglCreateContextAttribsARB " + Hex(dc) + " " + std::to_string(major) + "." + std::to_string(minor) +
      " profile " + std::to_string(profile) + " -> " + Hex(context));
  return context;
}

BOOL SwapInterval(int interval) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Context* context = Current();
  if (!context) return FALSE;
  // The interval is stored per context and only reported back: SwapBuffers does not read it and
  // never waits.
  context->info.swapInterval = interval;
  Log("wglSwapIntervalEXT " + std::to_string(interval));
  return TRUE;
}

int GetSwapInterval() {
  std::lock_guard<std::mutex> guard(Table().lock);
  Context* context = Current();
  return context ? context->info.swapInterval : 0;
}

}  // namespace

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* format) {
  // A scripted value is returned as it is, before the arguments are looked at or the call is
  // logged.
  if (auto scripted = standin::Faults::Take("ChoosePixelFormat")) return static_cast<int>(*scripted);
  if (!dc || !format || format->nSize != sizeof(PIXELFORMATDESCRIPTOR)) return 0;
  const DWORD required = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if ((format->dwFlags & required) != required || format->iPixelType != PFD_TYPE_RGBA) return 0;
  // These are the upper limits of the single format offered: a request for 32 colour, 24 depth and
  // 8 stencil bits gets format 1, one for 32 depth bits gets 0, which means failure.
  if (format->cColorBits > 32 || format->cDepthBits > 24 || format->cStencilBits > 8) return 0;
  Log("ChoosePixelFormat " + Hex(dc) + " -> 1");
  return 1;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor) {
  if (auto scripted = standin::Faults::Take("SetPixelFormat")) return static_cast<BOOL>(*scripted);
  Log("SetPixelFormat " + Hex(dc) + " " + std::to_string(format));
  if (!dc || format != 1) return FALSE;
  std::lock_guard<std::mutex> guard(Table().lock);
  // emplace leaves an existing entry alone. Only format 1 gets this far, so setting it again on
  // the same window succeeds and changes nothing.
  auto [it, inserted] = Table().pixelFormats.emplace(FormatKey(dc), format);
  return inserted || it->second == format ? TRUE : FALSE;
}

int GetPixelFormat(HDC dc) {
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().pixelFormats.find(FormatKey(dc));
  return it == Table().pixelFormats.end() ? 0 : it->second;
}

HGLRC wglCreateContext(HDC dc) {
  // "opengl32.dll" publishes its lookup once the first context is asked for.
  static std::once_flag published;
  // call_once keeps threads that ask for contexts at the same time from registering the export
  // twice. It runs ahead of the scripted fault, so the lookup is published even when the creation
  // fails.
  std::call_once(published, [] {
    standin::win::RegisterModuleExport("opengl32.dll", "wglGetProcAddress",
                                       reinterpret_cast<void*>(&wglGetProcAddress));
  });
  if (standin::Faults::Take("wglCreateContext")) {
    Log("wglCreateContext failed");
    return nullptr;
  }
  HGLRC context = NewContext(dc, true, 2, 1, 0);
  Log("wglCreateContext " + Hex(dc) + " -> " + Hex(context));
  return context;
}

BOOL wglDeleteContext(HGLRC handle) {
  Log("wglDeleteContext " + Hex(handle));
  Context* context = nullptr;
  {
    // The entry is taken out under the lock, so when two threads delete one handle, a single one
    // gets the record to free and the other returns FALSE.
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().contexts.find(handle);
    if (it == Table().contexts.end()) return FALSE;
    context = it->second;
    Table().contexts.erase(it);
  }
  // Only the calling thread's variables can be reset here; another thread with this context
  // current keeps the handle.
  if (tCurrentContext == handle) {
    tCurrentContext = nullptr;
    tCurrentDc = nullptr;
  }
  delete context;
  return TRUE;
}

BOOL wglMakeCurrent(HDC dc, HGLRC handle) {
  Log("wglMakeCurrent " + Hex(dc) + " " + Hex(handle));
  if (standin::Faults::Take("wglMakeCurrent")) return FALSE;
  // Releasing touches only this thread's variables, so it needs neither the lock nor a DC. The
  // fault is asked for first, so a test can make a release fail too.
  if (!handle) {
    tCurrentDc = nullptr;
    tCurrentContext = nullptr;
    return TRUE;
  }
  std::lock_guard<std::mutex> guard(Table().lock);
  // The checks all come before the thread's variables change, so a refused call leaves the former
  // context current.
  if (!Find(handle) || !dc) return FALSE;
  auto formatIt = Table().pixelFormats.find(FormatKey(dc));
  if (formatIt == Table().pixelFormats.end()) return FALSE;
  tCurrentDc = dc;
  tCurrentContext = handle;
  // Makes the back buffer exist from now on, so that swap hints find one even before the first
  // glClear.
  SizedBackBuffer(WindowFromDC(dc));
  return TRUE;
}

HDC wglGetCurrentDC() { return tCurrentDc; }
HGLRC wglGetCurrentContext() { return tCurrentContext; }

PROC wglGetProcAddress(LPCSTR name) {
  // As with the system's own WGL, there is no lookup without a current context.
  if (!name || !tCurrentContext) return nullptr;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    // Tested ahead of the names below, so that an entry implemented here can be hidden as well.
    if (Table().missingProcs.count(name)) return nullptr;
  }
  const std::string n = name;
  if (n == "wglCreateContextAttribsARB") return reinterpret_cast<PROC>(&CreateContextAttribs);
  if (n == "wglSwapIntervalEXT") return reinterpret_cast<PROC>(&SwapInterval);
  if (n == "wglGetSwapIntervalEXT") return reinterpret_cast<PROC>(&GetSwapInterval);
  if (n == "glGetError") return reinterpret_cast<PROC>(&glGetError);
  if (n == "glGetString") return reinterpret_cast<PROC>(&glGetString);
  if (n == "glGetIntegerv") return reinterpret_cast<PROC>(&glGetIntegerv);
  if (n == "glViewport") return reinterpret_cast<PROC>(&glViewport);
  if (n == "glClearColor") return reinterpret_cast<PROC>(&glClearColor);
  if (n == "glClear") return reinterpret_cast<PROC>(&glClear);
  if (n == "glFlush") return reinterpret_cast<PROC>(&glFlush);
  if (n == "glFinish") return reinterpret_cast<PROC>(&glFinish);
  if (n == "glAddSwapHintRectWIN") return reinterpret_cast<PROC>(&glAddSwapHintRectWIN);
  return nullptr;
}

BOOL SwapBuffers(HDC dc) {
  HWND window = WindowFromDC(dc);
  if (!window) return FALSE;
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    if (Table().pixelFormats.find(FormatKey(dc)) == Table().pixelFormats.end()) return FALSE;
    auto it = Table().backBuffers.find(window);
    // No context was made current on this window yet, or its client area was empty: there is
    // nothing to show, which counts as success.
    if (it == Table().backBuffers.end() || it->second.pixels.empty()) return TRUE;
    BackBuffer& buffer = it->second;
    std::vector<RECT> hints;
    // The swap empties the buffer's list, so hints hold for one SwapBuffers even when clipping
    // drops them all.
    hints.swap(buffer.hints);
    if (!hints.empty()) {
      // Only the hinted rectangles are read and shown; the window layer reads
      // them before the call returns, so under the lock, without a copy.
      std::vector<RECT> rects;
      for (const RECT& r : hints) {
        // Cuts the hint to the buffer: with 100 x 50 pixels, {-10, 40, 20, 60} becomes {0, 40, 20,
        // 50}. One that lies wholly outside ends up without area and is dropped.
        const RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, buffer.width),
                     std::min<LONG>(r.bottom, buffer.height)};
        if (c.right > c.left && c.bottom > c.top) rects.push_back(c);
      }
      Log("SwapBuffers " + Hex(dc) + " rects=" + std::to_string(rects.size()));
      // When no hint survives the clipping nothing is presented; the call does not fall back to
      // the whole buffer.
      if (!rects.empty())
        standin::win::PresentWindowPixels(window, buffer.width, buffer.height, buffer.pixels.data(),
                                          sizeof(uint32_t) * buffer.width, rects.data(), int(rects.size()));
      return TRUE;
    }
    // Without hints the whole image is copied, so that the window layer can be called after the
    // lock is released while other threads go on drawing.
    shown = buffer.pixels;
    w = buffer.width;
    h = buffer.height;
  }
  Log("SwapBuffers " + Hex(dc));
  standin::win::PresentWindowPixels(window, w, h, shown.data(), sizeof(uint32_t) * w);
  return TRUE;
}

void glAddSwapHintRectWIN(GLint x, GLint y, GLsizei width, GLsizei height) {
  std::lock_guard<std::mutex> guard(Table().lock);
  if (!Current() || width <= 0 || height <= 0) return;
  // The height used is that of the last sizing. If the window has changed since, the next
  // SizedBackBuffer drops this hint with the others.
  auto it = Table().backBuffers.find(WindowFromDC(tCurrentDc));
  if (it == Table().backBuffers.end()) return;
  // Window coordinates count rows from the bottom.
  const LONG bottom = LONG(it->second.height) - y;
  // In a buffer 50 rows high, y = 10 and height = 20 give bottom = 40, so the rectangle covers
  // rows 20 to 40 from the top. Clipping is left to SwapBuffers.
  it->second.hints.push_back(RECT{LONG(x), bottom - height, LONG(x) + width, bottom});
}

GLenum glGetError() {
  std::lock_guard<std::mutex> guard(Table().lock);
  Context* context = Current();
  if (!context) return GL_NO_ERROR;
  // Reading the error also resets it, so a second call in a row returns GL_NO_ERROR.
  return std::exchange(context->error, GL_NO_ERROR);
}

const GLubyte* glGetString(GLenum name) {
  // String literals, so a returned pointer stays valid after the context is deleted.
  static const char* const kVendor = "Thumpkin";
  static const char* const kRenderer = "Memory framebuffer";
  static const char* const kLegacy = "2.1";
  static const char* const kCore = "3.3.0 Core Profile";
  std::lock_guard<std::mutex> guard(Table().lock);
  Context* context = Current();
  if (!context) return nullptr;
  switch (name) {
    case GL_VENDOR: return reinterpret_cast<const GLubyte*>(kVendor);
    case GL_RENDERER: return reinterpret_cast<const GLubyte*>(kRenderer);
    case GL_VERSION: return reinterpret_cast<const GLubyte*>(context->info.legacy ? kLegacy : kCore);
    default: context->error = GL_INVALID_ENUM; return nullptr;
  }
}

void glGetIntegerv(GLenum name, GLint* value) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Context* context = Current();
  if (!context || !value) return;
  switch (name) {
    case GL_MAJOR_VERSION: *value = context->info.major; break;
    case GL_MINOR_VERSION: *value = context->info.minor; break;
    case GL_CONTEXT_PROFILE_MASK: *value = context->info.profileMask; break;
    // An unknown name leaves *value as it was; the caller learns of it through glGetError.
    default: context->error = GL_INVALID_ENUM; break;
  }
}

void glViewport(GLint, GLint, GLsizei width, GLsizei height) {
  std::lock_guard<std::mutex> guard(Table().lock);
  if (Context* context = Current(); context && (width < 0 || height < 0)) context->error = GL_INVALID_OPERATION;
}

void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
  std::lock_guard<std::mutex> guard(Table().lock);
  if (Context* context = Current()) {
    const float c[4] = {red, green, blue, alpha};
    // Clamped to 0..1 on the way in, so that each channel in glClear fits its eight bits.
    for (int i = 0; i < 4; ++i) context->clear[i] = c[i] < 0 ? 0 : (c[i] > 1 ? 1 : c[i]);
  }
}

void glClear(GLbitfield mask) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Context* context = Current();
  if (!context || !(mask & GL_COLOR_BUFFER_BIT)) return;
  // Adding a half makes the cast round to nearest: 0.5 gives 127.5 + 0.5 = 128.
  auto channel = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
  // Packed as 0xAARRGGBB: opaque red is 0xFFFF0000.
  const uint32_t pixel = (channel(context->clear[3]) << 24) | (channel(context->clear[0]) << 16) |
                         (channel(context->clear[1]) << 8) | channel(context->clear[2]);
  // Sizing the buffer here makes a clear after a window resize fill the new size. A DC without a
  // window has no buffer and is skipped.
  if (BackBuffer* buffer = SizedBackBuffer(WindowFromDC(tCurrentDc)))
    std::fill(buffer->pixels.begin(), buffer->pixels.end(), pixel);
}

// Nothing is ever queued: the calls above have done their work when they return, so there is
// nothing to flush or wait for.
void glFlush() {}
void glFinish() {}

namespace standin::gl {

ContextInfo Describe(HGLRC handle) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Context* context = Find(handle);
  // Returns a copy, which stays usable after the context is deleted; an unknown handle gives a
  // default ContextInfo.
  return context ? context->info : ContextInfo{};
}

int LiveContextCount() {
  std::lock_guard<std::mutex> guard(Table().lock);
  return static_cast<int>(Table().contexts.size());
}

Framebuffer CurrentFramebuffer() {
  std::lock_guard<std::mutex> guard(Table().lock);
  if (!Current()) return {};
  BackBuffer* buffer = SizedBackBuffer(WindowFromDC(tCurrentDc));
  if (!buffer || buffer->pixels.empty()) return {};
  // The pointer leads into the back buffer itself and outlives the lock. It holds until the buffer
  // is resized or ResetGl runs, so fetch it again for each frame.
  return {buffer->pixels.data(), buffer->width, buffer->height, sizeof(uint32_t) * buffer->width};
}

void SetProcMissing(const char* name, bool missing) {
  std::lock_guard<std::mutex> guard(Table().lock);
  if (missing) Table().missingProcs.insert(name);
  else Table().missingProcs.erase(name);
}

void ResetGl() {
  std::lock_guard<std::mutex> guard(Table().lock);
  for (auto& [handle, context] : Table().contexts) delete context;
  Table().contexts.clear();
  Table().pixelFormats.clear();
  Table().backBuffers.clear();
  Table().missingProcs.clear();
  // Other threads keep their current handles, which a reset cannot reach; have them release their
  // contexts first.
  tCurrentDc = nullptr;
  tCurrentContext = nullptr;
}

}  // namespace standin::gl
