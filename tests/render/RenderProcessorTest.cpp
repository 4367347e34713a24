// The render processor: requests, the worker, publishing, re-renders after
// edits, start blocking, the designer hold-back, stopping, synchronous
// renders (published at once or not) and the hand-over to a concurrently
// running audio reader.
// These tests run threads; run them under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "FakeChain.h"

namespace {

using namespace enginetest;
using VELMOR::AudioData;
using VELMOR::RenderPool;
using VELMOR::RenderTask;

std::vector<double> Ready(RenderProcessor& proc, bool left) {
  const int slot = proc.ClaimResult();
  if (slot < 0) return {};
  std::vector<double> copy = (left ? proc.LeftSlot(slot) : proc.RightSlot(slot))->Samples;
  proc.FinishTakeOver();
  return copy;
}

// Starts a render whose gate holds it inside the device until released.
bool StartHeldRender(RenderProcessor& proc, GateSourceDsp& gate) {
  gate.hold = true;
  const int entered = gate.entered.load();
  proc.RequestRender();
  proc.Process();
  return WaitFor([&] { return gate.entered.load() > entered; });
}

TEST(RenderProcessorTest, ARequestRendersPublishesAndSettles) {
  RenderProcessor proc;
  FakeChain chain(proc);
  chain.devices.push_back(std::make_shared<ConstantSourceDsp>(0.5, -0.25));
  proc.RequestRender();
  ASSERT_TRUE(TickUntil([&] { proc.Process(); }, [&] { return chain.settled == 1; }));
  EXPECT_EQ(proc.RenderCount, 1);
  EXPECT_EQ(chain.published, 1);
  EXPECT_TRUE(proc.ResultReady());
  EXPECT_DOUBLE_EQ(chain.lastPeak, 0.5);
  const auto left = Ready(proc, true);
  ASSERT_EQ(left.size(), 64u + 2001u);
  EXPECT_DOUBLE_EQ(left.front(), 0.5);
  EXPECT_DOUBLE_EQ(left.back(), 0.5);
  for (int i = 0; i < 5; ++i) proc.Process();
  EXPECT_EQ(proc.RenderCount, 1);  // nothing pending, nothing more
  EXPECT_FALSE(proc.ResultReady());
}

// A host asks for the rate of the sound it is going to play: the rate the
// published render started at, not the one that came while it ran, and only
// while no newer render is due.
TEST(RenderProcessorTest, APublishedResultCarriesTheRateItsRenderStartedAt) {
  RenderProcessor proc;
  FakeChain chain(proc);
  auto gate = chain.AddGate();
  EXPECT_EQ(proc.PublishedSampleRate.load(), 0.0) << "nothing published yet";
  chain.sampleRate = 44100.0;
  ASSERT_TRUE(StartHeldRender(proc, *gate));
  chain.sampleRate = 96000.0;  // the host's rate arrives meanwhile
  proc.RequestRender();
  gate->hold = false;
  ASSERT_TRUE(TickUntil([&] { proc.Process(); }, [&] { return proc.PublishCount == 1; }));
  EXPECT_EQ(proc.PublishedSampleRate.load(), 44100.0);
  EXPECT_EQ(proc.CurrentResultSampleRate(), 0.0) << "the render at the new rate is due";
  ASSERT_TRUE(TickUntil([&] { proc.Process(); }, [&] { return chain.settled == 1; }));
  EXPECT_EQ(proc.PublishCount, 2);
  EXPECT_EQ(proc.PublishedSampleRate.load(), 96000.0);
  EXPECT_EQ(proc.CurrentResultSampleRate(), 96000.0);
  proc.RequestRender();
  EXPECT_EQ(proc.CurrentResultSampleRate(), 0.0) << "an edit makes it old";
}

TEST(RenderProcessorTest, AnEmptyChainPublishesSilenceWithPeakZero) {
  RenderProcessor proc;
  FakeChain chain(proc);
  chain.signalLength = 100;
  proc.RequestRender();
  ASSERT_TRUE(TickUntil([&] { proc.Process(); }, [&] { return chain.settled == 1; }));
  EXPECT_EQ(proc.Peak, 0.0);
  const int slot = proc.ClaimResult();
  ASSERT_GE(slot, 0);
  EXPECT_EQ(proc.LeftSlot(slot)->Samples, std::vector<double>(2101, 0.0));
  EXPECT_EQ(proc.LeftSlot(slot)->PeakIndex, 0);
  EXPECT_EQ(proc.RightSlot(slot)->PeakIndex, 0);
  proc.FinishTakeOver();
}

TEST(RenderProcessorTest, ARequestDuringARenderGivesExactlyOneRerender) {
  RenderProcessor proc;
  FakeChain chain(proc);
  auto gate = chain.AddGate();
  ASSERT_TRUE(StartHeldRender(proc, *gate));
  chain.live = 7;  // an edit the states comparison would not see is still rendered
  chain.saved = 7;
  proc.RequestRender();
  proc.RequestRender();
  proc.Process();  // taken while running: polled, not restarted, not aborted
  EXPECT_EQ(proc.RenderCount, 1);
  gate->hold = false;
  ASSERT_TRUE(TickUntil([&] { proc.Process(); }, [&] { return chain.settled == 1; }));
  EXPECT_EQ(proc.RenderCount, 2);
  EXPECT_EQ(chain.published, 2);
  EXPECT_DOUBLE_EQ(Ready(proc, true).front(), 7.0);
  for (int i = 0; i < 5; ++i) proc.Process();
  EXPECT_EQ(proc.RenderCount, 2);
}

TEST(RenderProcessorTest, ALiveStateThatChangedDuringARenderRendersAgain) {
  RenderProcessor proc;
  FakeChain chain(proc);
  auto gate = chain.AddGate();
  chain.live = 1;
  ASSERT_TRUE(StartHeldRender(proc, *gate));
  chain.live = 2;  // no request: only the comparison at publishing notices it
  gate->hold = false;
  ASSERT_TRUE(TickUntil([&] { proc.Process(); }, [&] { return chain.settled == 1; }));
  EXPECT_EQ(proc.RenderCount, 2);
  EXPECT_DOUBLE_EQ(Ready(proc, false).front(), -2.0);
}

TEST(RenderProcessorTest, StartBlockedDropsARequestInsteadOfDeferringIt) {
  RenderProcessor proc;
  FakeChain chain(proc);
  proc.StartBlocked = true;
  proc.RequestRender();
  proc.Process();
  EXPECT_EQ(chain.taken, 1);
  EXPECT_FALSE(proc.RenderRequested);
  EXPECT_FALSE(proc.WorkerRunning);
  proc.StartBlocked = false;
  for (int i = 0; i < 3; ++i) proc.Process();
  EXPECT_EQ(proc.RenderCount, 0);
  EXPECT_EQ(chain.saves, 0);
}

TEST(RenderProcessorTest, MainChainRequestsWaitForTheDesignerWorker) {
  RenderProcessor designer;
  FakeChain designerChain(designer);
  auto gate = designerChain.AddGate();
  RenderProcessor main;
  FakeChain mainChain(main);
  main.HeldBackBy = &designer;
  int designerPublishedWhenMainStarted = -1;
  mainChain.onTaken = [&] { designerPublishedWhenMainStarted = designerChain.published; };

  gate->hold = true;
  designer.RequestRender();
  main.RequestRender();
  const auto tick = [&] {
    designer.Process();  // the designer chain goes first in every tick
    main.Process();
  };
  tick();
  ASSERT_TRUE(WaitFor([&] { return gate->entered.load() == 1; }));
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_TRUE(main.RenderRequested);  // still pending
  EXPECT_EQ(main.RenderCount, 0);
  gate->hold = false;
  ASSERT_TRUE(TickUntil(tick, [&] { return mainChain.settled == 1; }));
  EXPECT_EQ(designerPublishedWhenMainStarted, 1);  // taken in the tick that collected the designer result
  EXPECT_EQ(designer.RenderCount, 1);
}

TEST(RenderProcessorTest, StoppingARunningRenderPublishesNothing) {
  RenderProcessor proc;
  FakeChain chain(proc);
  auto gate = chain.AddGate();
  chain.live = 3;
  ASSERT_TRUE(StartHeldRender(proc, *gate));
  proc.StopWorker();  // the gate sees the abort and gives up
  EXPECT_FALSE(proc.WorkerRunning);
  EXPECT_FALSE(proc.AbortRender.load());
  EXPECT_FALSE(proc.ResultWanted.load());
  for (int i = 0; i < 3; ++i) proc.Process();
  EXPECT_FALSE(proc.ResultReady());
  EXPECT_EQ(chain.published, 0);
  EXPECT_EQ(proc.LeftSlot(proc.PlayingSlot())->Samples, std::vector<double>(10, 0.0));

  gate->hold = false;  // the next request renders from scratch
  proc.RequestRender();
  ASSERT_TRUE(TickUntil([&] { proc.Process(); }, [&] { return chain.settled == 1; }));
  EXPECT_EQ(chain.published, 1);
  EXPECT_DOUBLE_EQ(Ready(proc, true).front(), 3.0);
}

TEST(RenderProcessorTest, StoppingARenderThatHasNotStartedCancelsItWithoutWaiting) {
  RenderPool pool(1);
  std::atomic<bool> blocking{true};
  RenderTask blocker = pool.Submit([&] {
    while (blocking.load()) std::this_thread::yield();
  });
  RenderProcessor proc(pool);
  FakeChain chain(proc);
  auto gate = chain.AddGate();
  proc.RequestRender();
  proc.Process();  // queued behind the blocker
  proc.StopWorker();  // returns although the pool's only thread is busy
  EXPECT_TRUE(proc.Worker.WasCancelled());
  blocking = false;
  blocker.CancelOrWait();
  RenderTask marker = pool.Submit([] {});
  marker.CancelOrWait();
  EXPECT_EQ(gate->entered.load(), 0);  // the cancelled render never ran
  EXPECT_EQ(chain.published, 0);
}

TEST(RenderProcessorTest, RenderNowRendersOnTheCallerAndPublishesNothing) {
  RenderProcessor proc;
  FakeChain chain(proc);
  chain.devices.push_back(std::make_shared<ConstantSourceDsp>(0.25, 0.25));
  chain.signalLength = 4096;
  proc.RenderNow();
  ASSERT_EQ(proc.Engine.RenderLeft.size(), 4096u + 2001u);
  EXPECT_DOUBLE_EQ(proc.Engine.RenderLeft[100], 0.25);
  EXPECT_FALSE(proc.ResultReady());
  EXPECT_FALSE(proc.StartBlocked);
  EXPECT_EQ(proc.RenderCount, 0);

  proc.SynchronousRender = true;  // a synchronous render ignores the abort flag
  proc.AbortRender = true;
  EXPECT_FALSE(proc.AbortTest());
  EXPECT_TRUE(proc.ResultWanted.load());
  proc.SynchronousRender = false;
  EXPECT_TRUE(proc.AbortTest());
  EXPECT_FALSE(proc.ResultWanted.load());
  proc.AbortRender = false;
}

TEST(RenderProcessorTest, PublishNowRendersOnTheCallerAndPublishesBeforeItReturns) {
  RenderProcessor proc;
  FakeChain chain(proc);
  auto gate = chain.AddGate();
  chain.live = 3;
  ASSERT_TRUE(StartHeldRender(proc, *gate));    // a worker under way, held in its device
  chain.live = 5;                                // the sound changed meanwhile
  chain.onTaken = [&] { gate->hold = false; };  // the render here is not held
  proc.RequestRender();
  EXPECT_TRUE(proc.PublishNow());
  // No tick ran: the result is out already.
  EXPECT_FALSE(proc.WorkerRunning);
  EXPECT_FALSE(proc.RenderRequested);
  EXPECT_EQ(chain.taken, 2);
  EXPECT_EQ(chain.published, 1);
  EXPECT_EQ(chain.settled, 1);
  EXPECT_EQ(proc.RenderCount, 2);
  ASSERT_TRUE(proc.ResultReady());
  EXPECT_DOUBLE_EQ(Ready(proc, true).front(), 5.0) << "the stopped worker's result is never published";
  for (int i = 0; i < 3; ++i) proc.Process();
  EXPECT_EQ(chain.published, 1);  // nothing left pending
  EXPECT_EQ(proc.RenderCount, 2);

  proc.StartBlocked = true;  // renders are dropped: so is this one
  proc.RequestRender();
  EXPECT_FALSE(proc.PublishNow());
  EXPECT_EQ(chain.published, 1);
  EXPECT_EQ(proc.RenderCount, 2);
}

// The audio side takes results over while the user-interface side publishes
// a render after every edit. Every buffer it reads must be one whole result
// (left all v, right all -v), never a mix of two.
TEST(RenderProcessorTest, AnAudioReaderRunningConcurrentlyNeverSeesATornSwap) {
  RenderProcessor proc;
  FakeChain chain(proc);
  chain.AddGate();
  std::atomic<bool> stop{false};
  std::atomic<int> takeOvers{0};
  std::atomic<int> torn{0};
  std::thread audio([&] {
    const auto whole = [](const AudioData& left, const AudioData& right) {
      if (left.Samples.size() != right.Samples.size() || left.Samples.empty()) return false;
      const double v = left.Samples.front();
      for (size_t i = 0; i < left.Samples.size(); ++i)
        if (left.Samples[i] != v || right.Samples[i] != -v) return false;
      return true;
    };
    double last = 0.0;
    while (!stop.load()) {
      const int slot = proc.ClaimResult();
      if (slot >= 0) {
        const double v = proc.LeftSlot(slot)->Samples.front();
        if (!whole(*proc.LeftSlot(slot), *proc.RightSlot(slot)) || v < last) torn.fetch_add(1);
        last = v;
        proc.FinishTakeOver();
        takeOvers.fetch_add(1);
      }
      const int playing = proc.PlayingSlot();
      if (!whole(*proc.LeftSlot(playing), *proc.RightSlot(playing))) torn.fetch_add(1);
    }
  });
  constexpr int kEdits = 150;
  for (int edit = 1; edit <= kEdits; ++edit) {
    chain.live = edit;
    proc.RequestRender();
    ASSERT_TRUE(TickUntil([&] { proc.Process(); }, [&] { return chain.settled == edit; }));
  }
  ASSERT_TRUE(WaitFor([&] { return !proc.ResultReady(); }));
  stop = true;
  audio.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GE(takeOvers.load(), 1);
  EXPECT_EQ(proc.LeftSlot(proc.PlayingSlot())->Samples.front(), static_cast<double>(kEdits));
}

TEST(RenderPoolTest, APoolStartsItsThreadsWithTheFirstJob) {
  RenderPool pool(3);
  EXPECT_EQ(pool.StartedThreads(), 0) << "nothing submitted";
  std::atomic<int> ran{0};
  RenderTask task = pool.Submit([&] { ran.fetch_add(1); });
  EXPECT_EQ(pool.StartedThreads(), 3);
  task.CancelOrWait();
  pool.Submit([&] { ran.fetch_add(1); }).CancelOrWait();
  EXPECT_EQ(pool.StartedThreads(), 3);
}

TEST(RenderPoolTest, TheSharedPoolRunsJobsOnTwoToFourThreads) {
  RenderPool& pool = RenderPool::Shared();
  EXPECT_GE(pool.ThreadCount(), 2);
  EXPECT_LE(pool.ThreadCount(), 4);
  std::atomic<int> ran{0};
  std::vector<RenderTask> tasks;
  for (int i = 0; i < 8; ++i) tasks.push_back(pool.Submit([&] { ran.fetch_add(1); }));
  for (auto& task : tasks) {
    task.CancelOrWait();
    EXPECT_TRUE(task.IsReady());
  }
  int cancelled = 0;
  for (auto& task : tasks) cancelled += task.WasCancelled() ? 1 : 0;
  EXPECT_EQ(ran.load() + cancelled, 8);
}

TEST(RenderPoolTest, WaitingForARunningJobReturnsOnlyOnceItFinished) {
  RenderPool pool(1);
  std::atomic<bool> started{false}, release{false}, finished{false};
  RenderTask task = pool.Submit([&] {
    started = true;
    while (!release.load()) std::this_thread::yield();
    finished = true;
  });
  ASSERT_TRUE(WaitFor([&] { return started.load(); }));
  EXPECT_FALSE(task.IsReady());
  std::thread releaser([&] { release = true; });
  task.CancelOrWait();
  EXPECT_TRUE(finished.load());
  EXPECT_FALSE(task.WasCancelled());
  releaser.join();
}

TEST(RenderPoolTest, TheDoneCallbackRunsOnceTheJobReportsReadyAndNeverForACancelledJob) {
  RenderPool pool(1);
  std::atomic<bool> blocking{true}, readyInside{false};
  std::atomic<int> called{0};
  RenderTask blocker = pool.Submit([&] {
    while (blocking.load()) std::this_thread::yield();
  });
  RenderTask cancelled = pool.Submit([] {}, [&] { called += 100; });
  cancelled.CancelOrWait();
  ASSERT_TRUE(cancelled.WasCancelled());
  // The handle is written before the callback runs; read only through a
  // copy here, as an owner that outlives the job would.
  auto task = std::make_shared<RenderTask>();
  *task = pool.Submit([] {}, [&, task] {
    readyInside = task->IsReady();
    ++called;
  });
  blocking = false;
  blocker.CancelOrWait();
  ASSERT_TRUE(WaitFor([&] { return called.load() > 0; }));
  EXPECT_EQ(called.load(), 1);
  EXPECT_TRUE(readyInside.load());
}

TEST(RenderProcessorTest, AFinishedWorkerCallsWhatItsLaunchAskedFor) {
  RenderProcessor proc;
  FakeChain chain(proc);
  chain.devices.push_back(std::make_shared<ConstantSourceDsp>(0.5, -0.25));
  auto woken = std::make_shared<std::atomic<int>>(0);
  int launches = 0;
  proc.WakeWhenDone = [&launches, woken] {
    ++launches;
    return std::function<void()>([woken] { ++*woken; });
  };
  proc.RequestRender();
  proc.Process();
  EXPECT_EQ(launches, 1);
  ASSERT_TRUE(WaitFor([&] { return woken->load() == 1; }));
  // Woken, the next Process publishes at once: the worker is done.
  proc.Process();
  EXPECT_EQ(chain.published, 1);
}

}  // namespace
