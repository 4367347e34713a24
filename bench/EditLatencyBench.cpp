// From an edit to its render published for the audio thread, on the
// initial sound, with the plug-in's own 20 ms idle timer running and this
// thread pumping the window layer's queue as a host's message loop does.
// The time of an iteration runs from the idle tick that notices the edit
// to the publication of the render it asked for; "render ms" is one render
// of the same chain on its own, and "ticks" the idle ticks in between (the
// noticing one included). An edit that waits for later ticks to start its
// render or to be picked up shows here as a tick period or two more than
// the render.
// Thread: ui (the benchmark's thread pumps the timer and runs the ticks).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "platform/win/Windows.h"
#include "tests/app/TestPlugin.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using apptest::TickingPlugin;

void BM_EditToPublished(benchmark::State& state) {
  TickingPlugin plugin;
  VELMOR::VelmorThumpkin& main = plugin.main;
  VELMOR::DeviceManager& chain = *main.MainChain;
  int& ticks = plugin.ticks;
  bool noticed = false, published = false;
  Clock::time_point noticedAt, publishedAt;
  chain.Chain.OnUserInteraction = [&] {
    noticed = true;
    noticedAt = Clock::now();
  };
  const std::function<void()> published0 = chain.Chain.OnResultPublished;
  chain.Chain.OnResultPublished = [&, published0] {
    published0();
    if (!published) publishedAt = Clock::now();
    published = true;
  };
  plugin.CreateTimer();
  auto pumpUntil = [&](const std::function<bool()>& done, double limitMs) {
    const Clock::time_point start = Clock::now();
    while (!done() && Ms(Clock::now() - start) < limitMs) {
      standin::win::PumpMessages();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return done();
  };
  // The initial sound, rendered and published, and the chain at rest.
  if (!pumpUntil([&] { return published && !chain.Chain.processor.WorkerRunning; }, 30000.0)) {
    state.SkipWithError("the initial sound was not published");
    return;
  }
  const Clock::time_point renderStart = Clock::now();
  chain.Chain.processor.RenderNow();
  const double renderMs = Ms(Clock::now() - renderStart);

  double ticksTotal = 0.0;
  for (auto _ : state) {
    noticed = published = false;
    const int ticksBefore = ticks;
    chain.InteractionPending = true;  // an edit, as a curve or knob reports it
    if (!pumpUntil([&] { return published; }, 5000.0) || !noticed) {
      state.SkipWithError("the edit's render was not published");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(publishedAt - noticedAt).count());
    ticksTotal += ticks - ticksBefore;
    pumpUntil([&] { return !chain.Chain.processor.WorkerRunning; }, 5000.0);
  }
  plugin.StopTimer();
  state.counters["render ms"] = renderMs;
  state.counters["ticks"] = benchmark::Counter(ticksTotal, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EditToPublished)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
