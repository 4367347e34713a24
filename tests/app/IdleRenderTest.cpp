// The idle step and the main chain's render: an edit's render starts in the
// tick that notices the edit, and its end wakes the idle step to publish it
// without waiting for the timer's period.
// These tests run a render worker; run them under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "app/VelmorThumpkin.h"
#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"
#include "render/RenderPool.h"
#include "tests/app/TestPlugin.h"

namespace {

using apptest::TickingPlugin;

bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Keeps every thread of the shared render pool busy until released, so
// that a render submitted meanwhile waits in the queue.
class PoolHold {
 public:
  PoolHold() {
    VELMOR::RenderPool& pool = VELMOR::RenderPool::Shared();
    for (int i = 0; i < pool.ThreadCount(); ++i)
      mTasks.push_back(pool.Submit([this] {
        ++mRunning;
        while (mHold.load()) std::this_thread::yield();
      }));
    mAllRunning = WaitFor([&] { return mRunning.load() == pool.ThreadCount(); });
  }
  ~PoolHold() { Release(); }
  bool AllRunning() const { return mAllRunning; }
  void Release() {
    mHold = false;
    for (VELMOR::RenderTask& task : mTasks) task.CancelOrWait();
  }

 private:
  std::atomic<bool> mHold{true};
  std::atomic<int> mRunning{0};
  std::vector<VELMOR::RenderTask> mTasks;
  bool mAllRunning = false;
};

class IdleRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    // The test clock stands still: no tick of the timer's period comes.
    standin::Clock::UseManual(true, 1'000'000'000ull);
    VELMOR::DeviceManager& chain = *p.main.MainChain;
    const std::function<void()> publish = chain.Chain.OnResultPublished;
    chain.Chain.OnResultPublished = [this, publish] {
      publish();
      ++published;
    };
    // The initial sound, rendered and published, and both chains at rest
    // for a while (the main chain's render waits while the designer's runs).
    int quiet = 0, seen = 0;
    ASSERT_TRUE(WaitFor([&] {
      p.main.OnIdle();
      const bool busy = chain.Chain.processor.WorkerRunning || chain.Chain.processor.RenderRequested ||
                        p.main.DesignerChain.Chain.processor.WorkerRunning || published != seen;
      seen = published;
      quiet = busy ? 0 : quiet + 1;
      return published > 0 && quiet >= 10;
    }));
  }
  void TearDown() override {
    p.StopTimer();
    standin::ResetAll();
  }

  TickingPlugin p;
  int published = 0;
};

TEST_F(IdleRenderTest, AnEditsRenderStartsInTheTickThatNoticesIt) {
  VELMOR::RenderProcessor& processor = p.main.MainChain->Chain.processor;
  const int renders = processor.RenderCount;
  p.main.MainChain->InteractionPending = true;  // an edit, as a knob or curve reports it
  p.main.OnIdle();
  EXPECT_EQ(processor.RenderCount, renders + 1);
  EXPECT_TRUE(p.main.Core.State.Work.IsAltered);
}

TEST_F(IdleRenderTest, TheRendersEndWakesTheIdleStepToPublishIt) {
  p.CreateTimer();
  VELMOR::RenderProcessor& processor = p.main.MainChain->Chain.processor;
  const int before = published;
  PoolHold hold;  // the render waits until the tick is over
  ASSERT_TRUE(hold.AllRunning());
  p.main.MainChain->InteractionPending = true;
  p.main.OnIdle();
  ASSERT_TRUE(processor.WorkerRunning);
  const int ticks = p.ticks;
  hold.Release();
  // No time passes on the test clock: only the worker's wake brings a tick.
  ASSERT_TRUE(WaitFor([&] {
    standin::win::PumpMessages();
    return published > before;
  }));
  EXPECT_EQ(p.ticks, ticks + 1);
  EXPECT_FALSE(processor.WorkerRunning);
}

TEST_F(IdleRenderTest, WithoutATimerTheNextTickPublishes) {
  VELMOR::RenderProcessor& processor = p.main.MainChain->Chain.processor;
  const int before = published;
  PoolHold hold;
  ASSERT_TRUE(hold.AllRunning());
  p.main.MainChain->InteractionPending = true;
  p.main.OnIdle();
  ASSERT_TRUE(processor.WorkerRunning);
  hold.Release();
  ASSERT_TRUE(WaitFor([&] { return processor.Worker.IsReady(); }));
  standin::win::PumpMessages();
  EXPECT_EQ(published, before) << "nothing ticks by itself";
  p.main.OnIdle();
  EXPECT_EQ(published, before + 1);
}

}  // namespace
