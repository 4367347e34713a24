// Showing editor pictures on an X11 display (a private Xvfb).
// BM_PresentOnX11: one 1200 x 500 picture handed to the window layer, the
// copy into the mirror window and the server's round trip, through MIT-SHM
// and through plain put-image, for a frame where every row changed and for
// one where a knob-sized 60 x 60 square changed.
// BM_DrawAndPresentOnX11: an editor window (the product's Vulkan path) inside
// a host window on the display, at scale 1 and 2 (the display's Xft.dpi):
// one display tick finds one dirty control, draws it and presents it (the
// renderer's copy, the swapchain present, the mirror, the server), for a
// knob-sized control and for the whole window's background; "gl" draws
// through the OpenGL fallback instead (its swap shows the swap hints).
// Time per iteration is the cost a presented frame adds on the painting
// thread; "sync" waits for the server each frame (a round trip the editor
// itself does not make), else the mirror's bounded queue paces the frames.
// Thread: ui (the benchmark's main thread). Owns its display and windows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/IControl.h"
#include "graphics/IGfxEditorDelegate.h"
#include "graphics/win/IGfxWin.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinDisplay.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinUser.h"
#include "platform/win/Windows.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

namespace {

void BM_PresentOnX11(benchmark::State& state) {
  const bool sharedMemory = state.range(0) != 0;
  const bool everyRow = state.range(1) != 0;
  testsupport::XvfbServer server;
  if (!server.Running()) {
    state.SkipWithError(server.Error().c_str());
    return;
  }
  testsupport::X11TestClient host;
  const xcb_window_t hostWindow = host.MakeWindow(1300, 600);
  if (!sharedMemory) standin::Faults::Script("shmget", 1, -1);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = u"BenchEditorWindow";
  RegisterClassW(&wc);
  HWND standIn = standin::win::AdoptForeignWindow(reinterpret_cast<void*>(uintptr_t(hostWindow)));
  HWND window = CreateWindowExW(0, u"BenchEditorWindow", u"", WS_CHILD | WS_VISIBLE, 0, 0, 1200, 500, standIn,
                                nullptr, nullptr, nullptr);
  std::vector<uint32_t> picture(1200 * 500);
  uint32_t frame = 0;
  for (auto _ : state) {
    if (everyRow) {
      for (size_t i = 0; i < picture.size(); i += 97) picture[i] = 0xFF000000u | uint32_t(frame * 2654435761u + i);
    } else {
      for (int y = 300; y < 360; ++y)
        for (int x = 500; x < 560; ++x) picture[size_t(y) * 1200 + x] = 0xFF000000u | (frame * 40503u + uint32_t(x));
    }
    ++frame;
    standin::win::PresentWindowPixels(window, 1200, 500, picture.data(), 1200 * 4);
    standin::win::SyncScreen();
  }
  state.SetLabel(standin::win::ScreenUsesSharedMemory(window) ? "MIT-SHM" : "put-image");
  DestroyWindow(window);
  DestroyWindow(standIn);
  UnregisterClassW(u"BenchEditorWindow", nullptr);
  standin::Faults::ClearAll();
}
BENCHMARK(BM_PresentOnX11)->ArgNames({"shm", "everyRow"})->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMillisecond);

using namespace ikit::igfx;

class PresentBenchDelegate : public IGfxEditorDelegate {
 public:
  PresentBenchDelegate() : IGfxEditorDelegate(0) { SetEditorSize(1200, 500); }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
};

// A knob-like control: a rounded body and a value arc that moves each frame.
class MovingKnob : public IControl {
 public:
  explicit MovingKnob(const IRECT& r) : IControl(r) {}
  void Draw(IGfx& g) override {
    ++draws;
    const IRECT& r = mRECT;
    g.FillRoundRect(IColor(255, 40, 44, 56), r, 6.f);
    g.DrawArc(IColor(255, 255, 170, 60), r.MW(), r.MH(), r.W() * 0.35f, -135.f, -135.f + float(mStep % 270), nullptr,
              3.f);
  }
  int mStep = 0;
  int draws = 0;
};

class Background : public IControl {
 public:
  explicit Background(const IRECT& r) : IControl(r) {}
  void Draw(IGfx& g) override {
    ++draws;
    g.FillRect(IColor(255, 24, 26, 32 + mStep % 8), mRECT);
  }
  int mStep = 0;
  int draws = 0;
};

void BM_DrawAndPresentOnX11(benchmark::State& state) {
  const int scale = int(state.range(0));
  const bool whole = state.range(1) != 0;
  const bool sync = state.range(2) != 0;
  const bool gl = state.range(3) != 0;
  if (gl) setenv("IGFX_FORCE_GL_FALLBACK", "1", 1);
  testsupport::XvfbServer server;
  if (!server.Running()) {
    state.SkipWithError(server.Error().c_str());
    return;
  }
  testsupport::X11TestClient host;
  if (scale != 1) host.SetResources(scale == 2 ? "Xft.dpi:\t192\n" : "Xft.dpi:\t96\n");
  const xcb_window_t hostWindow = host.MakeWindow(2500, 1100);
  // Window timer 2 drives the display tick, which the benchmark sends itself.
  standin::win::SetWindowsVersion(6, 1);
  Background* background = nullptr;
  MovingKnob* knob = nullptr;
  {
    PresentBenchDelegate delegate;
    delegate.SetGraphicsFactory([&delegate]() -> IGfx* { return new IGfxWin(delegate, 1200, 500, 60, 1.f); });
    delegate.SetLayoutFunction([&](IGfx* g) {
      if (g->NControls() > 0) return;
      background = new Background(IRECT(0, 0, 1200, 500));
      g->AddControl(background);
      knob = new MovingKnob(IRECT(570, 220, 630, 280));
      g->AddControl(knob);
    });
    delegate.OpenWindow(reinterpret_cast<void*>(uintptr_t(hostWindow)));
    auto* g = static_cast<IGfxWin*>(delegate.GetUI());
    if (!g || !knob) {
      state.SkipWithError("the editor window did not open");
      return;
    }
    HWND window = static_cast<HWND>(g->GetWindow());
    auto tick = [&] {
      SendMessageW(window, WM_TIMER, 2, 0);
      UpdateWindow(window);
    };
    tick();
    standin::win::SyncScreen();
    const int drawsBefore = whole ? background->draws : knob->draws;
    for (auto _ : state) {
      if (whole) {
        ++background->mStep;
        background->SetDirty(false);
      } else {
        ++knob->mStep;
        knob->SetDirty(false);
      }
      tick();
      if (sync) standin::win::SyncScreen();
    }
    standin::win::SyncScreen();
    // 1 when every tick drew the dirty control.
    state.counters["drawn"] = double((whole ? background->draws : knob->draws) - drawsBefore) /
                              double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.SetLabel(std::string(g->UsesVulkan() ? "Vulkan" : "OpenGL") + ", " +
                   (standin::win::ScreenUsesSharedMemory(window) ? "MIT-SHM" : "put-image") + ", screen scale " +
                   std::to_string(g->GetScreenScale()).substr(0, 3));
    delegate.CloseWindow();
  }
  unsetenv("IGFX_FORCE_GL_FALLBACK");
  standin::Faults::ClearAll();
}
BENCHMARK(BM_DrawAndPresentOnX11)
    ->ArgNames({"scale", "whole", "sync", "gl"})
    ->ArgsProduct({{1, 2}, {0, 1}, {1, 0}, {0}})
    ->ArgsProduct({{1, 2}, {0, 1}, {1}, {1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
