// Showing one 1200 x 500 editor picture on an X11 display (a private Xvfb):
// the copy into the mirror window and the server's round trip, through
// MIT-SHM and through plain put-image, for a frame where every row changed
// and for one where a knob-sized 60 x 60 square changed. Time per iteration
// is the cost a presented frame adds on the painting thread; the goal is a
// small part of a 16 ms frame.
// Thread: ui (the benchmark's main thread). Owns its display and windows.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/WinDisplay.h"
#include "platform/win/WinScreen.h"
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

}  // namespace
