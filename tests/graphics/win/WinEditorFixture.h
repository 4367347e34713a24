// Test helpers for the editor window: a minimal editor delegate, a control
// that records its input and drops and fills itself, a host window tree, and
// a fixture that resets the window-layer stand-ins around each test.
// Thread: ui (the test thread, which pumps the window layer).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/IControl.h"
#include "graphics/IGfxEditorDelegate.h"
#include "graphics/win/IGfxWin.h"
#include "graphics/win/WinFont.h"
#include "platform/common/StandIn.h"
#include "platform/gl/Wgl.h"
#include "platform/win/Windows.h"

namespace wintest {

using namespace ikit::igfx;

class TestDelegate : public IGfxEditorDelegate
{
public:
  explicit TestDelegate(int nParams = 3) : IGfxEditorDelegate(nParams) { SetEditorSize(1200, 500); }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void OnUIOpen() override
  {
    ++uiOpens;
    IGfxEditorDelegate::OnUIOpen();
  }
  int uiOpens = 0;
};

class RecordingControl : public IControl
{
public:
  explicit RecordingControl(const IRECT& r, IColor fill = IColor(255, 200, 40, 40)) : IControl(r), mFill(fill) {}
  void Draw(IGfx& g) override
  {
    ++draws;
    g.FillRect(mFill, GetRECT());
  }
  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    downs.push_back({x, y});
    mods.push_back(mod);
  }
  void OnMouseUp(float x, float y, const IMouseMod& mod) override { ++ups; }
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override
  {
    drags.push_back({dX, dY});
  }
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override { wheels.push_back(d); }
  void OnDrop(const char* path) override { drops.push_back(path); }
  void OnDropList(const std::vector<const char*>& paths) override
  {
    std::vector<std::string> list(paths.begin(), paths.end());
    dropLists.push_back(list);
  }
  struct Point
  {
    float x, y;
  };
  std::vector<Point> downs, drags;
  std::vector<IMouseMod> mods;
  std::vector<float> wheels;
  std::vector<std::string> drops;
  std::vector<std::vector<std::string>> dropLists;
  int ups = 0;
  int draws = 0;

private:
  IColor mFill;
};

// Keys that reached the host's windows.
inline std::vector<UINT>& HostKeys()
{
  static std::vector<UINT> keys;
  return keys;
}

inline LRESULT HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
  if (m == WM_KEYDOWN || m == WM_KEYUP) HostKeys().push_back(m);
  return DefWindowProcW(w, m, wp, lp);
}

class EditorFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    standin::ResetAll();
    standin::win::ResetUserState();
    standin::win::ResetMenus();
    standin::win::ResetDialogs();
    standin::win::ResetOle();
    standin::gl::ResetGl();
    HostKeys().clear();
    // The OpenGL fallback unless a test asks for Vulkan.
    setenv("IGFX_FORCE_GL_FALLBACK", "1", 1);
    // Windows 7: ticks come from window timer 2, which the tests send themselves.
    standin::win::SetWindowsVersion(6, 1);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HostProc;
    wc.lpszClassName = u"TestHostWindow";
    RegisterClassW(&wc);
    top = CreateWindowExW(0, u"TestHostWindow", u"host", WS_VISIBLE, 100, 50, 1600, 900, nullptr, nullptr, nullptr,
                          nullptr);
    parent = CreateWindowExW(0, u"TestHostWindow", u"frame", WS_CHILD | WS_VISIBLE, 10, 20, 1400, 700, top, nullptr,
                             nullptr, nullptr);
    // A cached font for the text entry's style (the font layer fills this cache in the product).
    LOGFONTW lf{};
    lf.lfHeight = 14;
    std::u16string face = u"Roboto-Regular";
    for (size_t i = 0; i < face.size(); ++i) lf.lfFaceName[i] = face[i];
    cachedFont = PlatformFontCache().Add(std::make_unique<KeptFontHandle>(CreateFontIndirectW(&lf)), "Roboto-Regular",
                                         1.0);
  }
  void TearDown() override
  {
    delegate.CloseWindow();
    PlatformFontCache().Remove(cachedFont);
    if (IsWindow(top)) DestroyWindow(top);
    UnregisterClassW(u"TestHostWindow", nullptr);
    standin::win::ResetOle();
    standin::gl::ResetGl();
    standin::win::ResetUserState();
    standin::ResetAll();
    unsetenv("IGFX_FORCE_GL_FALLBACK");
  }

  // Opens the editor as the host does; the layout adds one control per entry.
  IGfxWin* Open(std::vector<IRECT> controls = {IRECT(100, 100, 300, 200)}, HWND in = nullptr)
  {
    delegate.SetGraphicsFactory([this]() -> IGfx* {
      auto* g = new IGfxWin(delegate, 1200, 500, 60, 1.f);
      g->EnableTooltips(tooltips);
      g->EnableMouseOver(tooltips);
      return g;
    });
    delegate.SetLayoutFunction([this, controls](IGfx* g) {
      if (g->NControls() > 0) return;
      recorders.clear();
      for (const IRECT& r : controls)
      {
        auto* c = new RecordingControl(r);
        recorders.push_back(c);
        g->AddControl(c);
      }
    });
    delegate.OpenWindow(in ? in : parent);
    return Editor();
  }
  IGfxWin* Editor() { return static_cast<IGfxWin*>(delegate.GetUI()); }
  HWND Wnd() { return Editor() ? static_cast<HWND>(Editor()->GetWindow()) : nullptr; }
  // One display tick and the paint it asks for.
  void Tick()
  {
    SendMessageW(Wnd(), WM_TIMER, 2, 0);
    UpdateWindow(Wnd());
  }
  LRESULT Mouse(UINT msg, int x, int y, WPARAM keys = 0, LPARAM extra = 0)
  {
    return standin::win::InjectInput(Wnd(), msg, keys, MAKELPARAM(x, y), extra);
  }

  TestDelegate delegate;
  bool tooltips = false;  // set before Open
  std::vector<RecordingControl*> recorders;
  HWND top = nullptr;
  HWND parent = nullptr;
  KeptFontHandle* cachedFont = nullptr;
};

} // namespace wintest
