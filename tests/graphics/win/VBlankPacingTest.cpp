// Vertical-blank pacing and the dispatcher: gating of paint requests, posting
// with retries, drop and pause, health checks with alert and one soft reset,
// resume, acknowledgement, and lifetime safety of stop and unsubscribe.
#include "graphics/win/VBlankPacing.h"

#include <gtest/gtest.h>

#include "graphics/win/VBlankDispatcher.h"
#include "tests/graphics/win/PaintTestSupport.h"

using namespace ikit::igfx;
using painttest::Eventually;
using painttest::FakeHost;

namespace {

// Drives VBlankPacing and PaintScheduler over a fake window host, with the process-wide
// VBlankDispatcher posting between them. Most tests call OnVBlank, Enqueue or PauseVBlank by hand
// instead of starting the pacing thread, and move a manual clock so that retry delays and pause
// lengths come out exact. The dispatcher posts from its own worker, so what follows an enqueue is
// polled with Eventually. Results are read from the window's message queue, the pacing's counters
// and the captured telemetry text. Each pacing must be stopped before the test ends, because the
// dispatcher is shared by all tests.
struct Editor {
  FakeHost host{1200, 500};
  PaintScheduler scheduler{host};
  // Declared last because it is built from the two members above, and so it is also destroyed
  // before them.
  VBlankPacing pacing{host, scheduler};
  Editor() {
    pacing.SetEnabled(true);
    // Closes the loop between the two: the pacing was built with the scheduler, and the scheduler
    // now reaches the pacing, which is how OnDisplayTick clears the in-flight flag and
    // acknowledges blanks.
    scheduler.AttachPacing(&pacing);
  }
  // Unsubscribes before the members go away; TearDown's count of zero subscribers depends on it.
  // Tests that have already stopped the pacing come through here a second time, so stopping must
  // be repeatable.
  ~Editor() { pacing.StopVBlankThread(); }
  // Messages of the paint-request kind waiting in the window's queue.
  std::vector<WPARAM> TakeRequests() {
    std::vector<WPARAM> out;
    MSG msg{};
    // Equal filter bounds take only this message kind, and peeking does not block. Each call
    // empties the queue, so a polling test sees a request once; the WPARAM kept is the blank's
    // sequence number.
    while (PeekMessageW(&msg, host.window, kPaintRequestMessage, kPaintRequestMessage, PM_REMOVE))
      out.push_back(msg.wParam);
    return out;
  }
};

class VBlankPacingTest : public ::testing::Test {
 protected:
  // The dispatcher outlives each test, so a high-water mark left by an earlier one would hide new
  // queue-depth maxima.
  void SetUp() override { VBlankDispatcher::Instance().ResetStatistics(); }
  // Runs after the test body's locals are destroyed, so a subscriber still counted here has
  // leaked.
  void TearDown() override { EXPECT_EQ(VBlankDispatcher::Instance().Subscribers(), 0); }
  painttest::SchedulerCapture mCapture;
};

bool QueueEmpty() { return VBlankDispatcher::Instance().QueueSnapshot().empty(); }

}  // namespace

TEST_F(VBlankPacingTest, VerticalBlankQueuesOneRequestAtATime) {
  Editor e;
  e.pacing.BeginPacing(e.host.window);
  e.pacing.OnVBlank();
  ASSERT_TRUE(Eventually([&] { return e.TakeRequests() == std::vector<WPARAM>{1}; }));
  // Taking the message out of the queue does not clear the flag; handling the tick in
  // OnDisplayTick does.
  EXPECT_TRUE(e.pacing.dispatchInFlight.load());
  e.pacing.OnVBlank();  // a tick is on its way: nothing queued
  EXPECT_TRUE(Eventually(QueueEmpty));
  EXPECT_TRUE(e.TakeRequests().empty());
  // Blanks are counted even when the gate lets no request through.
  EXPECT_EQ(e.pacing.vblankCount.load(), 2u);
  // Polled as well, since the worker may write its record after the message has become visible.
  EXPECT_TRUE(Eventually([] { return painttest::CountRecords("\"event\":\"dispatch\",\"count\":1,\"retryCount\":0") == 1; }));
}

TEST_F(VBlankPacingTest, OutstandingPaintHoldsRequestsBackUntilDrained) {
  Editor e;
  e.pacing.BeginPacing(e.host.window);
  // One unpainted request closes the gate: the next two blanks raise latestSequence to 2 but put
  // nothing in flight.
  e.scheduler.Budget().pendingPaints = 1;
  e.pacing.OnVBlank();
  e.pacing.OnVBlank();
  EXPECT_EQ(e.pacing.latestSequence.load(), 2u);
  EXPECT_FALSE(e.pacing.dispatchInFlight.load());
  e.scheduler.Budget().pendingPaints = 0;
  e.pacing.OnVBlank();
  // The request carries 3: blanks held back earlier are not replayed.
  ASSERT_TRUE(Eventually([&] { return e.TakeRequests() == std::vector<WPARAM>{3}; }));
}

TEST_F(VBlankPacingTest, StaleRequestOnlyClearsInFlight) {
  Editor e;
  e.pacing.BeginPacing(e.host.window);
  e.pacing.vblankCount = 5;
  e.pacing.lastHandledCount = 5;
  e.pacing.dispatchInFlight = true;
  // Gives the tick something to paint, so that a missing paint can only come from the request
  // being stale: its count 5 is no newer than lastHandledCount.
  e.host.dirty = {{0, 0, 10, 10}};
  e.scheduler.OnDisplayTick(5, true);
  EXPECT_FALSE(e.pacing.dispatchInFlight.load());
  EXPECT_FALSE(e.scheduler.PaintPending());
  EXPECT_EQ(painttest::CountRecords("\"event\":\"ack\""), 0u);
  EXPECT_EQ(standin::CallLog::Count("InvalidateRect"), 0u);
}

TEST_F(VBlankPacingTest, FreshRequestPaintsAcknowledgesAndSkipsToNextBlank) {
  Editor e;
  e.pacing.BeginPacing(e.host.window);
  e.pacing.vblankCount = 7;
  e.pacing.latestSequence = 7;
  const uint64_t nowUs = SteadyNowNs() / 1000;
  // Slot 7 is 7 % 32. The manual clock stands still, so an enqueue time 1500 microseconds back
  // gives exactly the latency of 1.500 ms expected below.
  e.pacing.dispatchRing[7].count = 7;
  e.pacing.dispatchRing[7].enqueueMicros = nowUs - 1500;
  e.host.dirty = {{0, 0, 10, 10}};
  // The request says 6 while blank 7 has already happened; the tick handles 7, so no second paint
  // is owed for it.
  e.scheduler.OnDisplayTick(6, true);
  EXPECT_EQ(e.pacing.lastHandledCount, 7u);
  EXPECT_TRUE(e.scheduler.PaintPending());
  // Zero pending paints although one is pending afterwards: the acknowledgement is reported before
  // the new paint is counted.
  EXPECT_EQ(painttest::CountRecords("\"event\":\"ack\",\"count\":7,\"latencyMs\":1.500,\"pendingPaints\":0"), 1u);
  EXPECT_EQ(e.pacing.dispatchRing[7].enqueueMicros.load(), 0u);
  // An acknowledgement whose slot holds another count reports nothing.
  e.pacing.dispatchRing[9].count = 41;
  e.pacing.dispatchRing[9].enqueueMicros = 1;
  // 41 % 32 is also 9, so the slot number alone cannot tell the two counts apart; the stored count
  // has to match.
  e.pacing.AcknowledgeVBlank(9, nowUs);
  EXPECT_EQ(painttest::CountRecords("\"event\":\"ack\""), 1u);
}

TEST_F(VBlankPacingTest, RefusedPostsRetryThenDropAndPause) {
  Editor e;
  e.pacing.BeginPacing(e.host.window);
  e.pacing.latestSequence = 3;
  // Refuses four posts, which is the whole allowance: two at once, one after 2 or 3 ms and one 5
  // ms later. The fourth refusal drops the event and pauses.
  standin::Faults::Script("PostMessageW", 0, 4);
  // Enqueued directly, which bypasses the gating in OnVBlank.
  ASSERT_TRUE(VBlankDispatcher::Instance().Enqueue(e.pacing.Subscription(), 3));
  const int64_t start = int64_t(SteadyNowNs());
  // Attempts 1 and 2 at once; the event then waits 2 or 3 ms.
  ASSERT_TRUE(Eventually([&] {
    auto q = VBlankDispatcher::Instance().QueueSnapshot();
    return q.size() == 1 && q.front().retryCount == 2;
  }));
  const int64_t wait2 = VBlankDispatcher::Instance().QueueSnapshot().front().dueTimeNs - start;
  EXPECT_TRUE(wait2 == 2000000 || wait2 == 3000000) << wait2;
  // Covers the longer of the two possible waits.
  standin::Clock::AdvanceMs(3);
  ASSERT_TRUE(Eventually([&] {
    auto q = VBlankDispatcher::Instance().QueueSnapshot();
    return q.size() == 1 && q.front().retryCount == 3;
  }));
  EXPECT_EQ(VBlankDispatcher::Instance().QueueSnapshot().front().dueTimeNs - int64_t(SteadyNowNs()), 5000000);
  standin::Clock::AdvanceMs(5);
  // The worker reports the pause and sets timer 3 after raising the flag.
  ASSERT_TRUE(Eventually([&] { return e.pacing.fallbackTimerRunning.load(); }));
  ASSERT_TRUE(Eventually([] { return painttest::CountRecords("\"event\":\"pause\"") == 1; }));
  EXPECT_TRUE(e.pacing.paused.load());
  EXPECT_EQ(e.pacing.droppedTotal.load(), 1u);
  EXPECT_EQ(painttest::CountRecords("\"event\":\"drop\",\"count\":3,\"error\":8,\"droppedTotal\":1"), 1u);
  EXPECT_EQ(painttest::CountRecords("\"event\":\"pause\",\"count\":3,\"error\":8"), 1u);
  EXPECT_TRUE(e.pacing.fallbackTimerRunning.load());
  EXPECT_TRUE(e.TakeRequests().empty());
}

TEST_F(VBlankPacingTest, RetryPostsLatestSequence) {
  Editor e;
  e.pacing.BeginPacing(e.host.window);
  e.pacing.latestSequence = 9;
  standin::Faults::Script("PostMessageW", 0, 1);
  ASSERT_TRUE(VBlankDispatcher::Instance().Enqueue(e.pacing.Subscription(), 4));
  // The event was queued for 4, but the retry reads the sequence afresh and posts 9.
  ASSERT_TRUE(Eventually([&] { return e.TakeRequests() == std::vector<WPARAM>{9}; }));
  // The ring records the posted count, not the queued one, so that an acknowledgement of 9 finds
  // its slot.
  EXPECT_EQ(e.pacing.dispatchRing[9 % 32].count.load(), 9u);
  EXPECT_TRUE(Eventually([] { return painttest::CountRecords("\"event\":\"dispatch\",\"count\":9,\"retryCount\":1") == 1; }));
}

TEST_F(VBlankPacingTest, QueueDepthWarnsPerNewMaximum) {
  // Two subscribers make the warning threshold 4, two events for each active editor.
  Editor a, b;
  a.pacing.BeginPacing(a.host.window);
  b.pacing.BeginPacing(b.host.window);
  a.pacing.latestSequence = 1;
  // Hold the head back: two refused posts leave it waiting 2-3 ms on the test clock.
  standin::Faults::Script("PostMessageW", 0, 2);
  auto sub = a.pacing.Subscription();
  ASSERT_TRUE(VBlankDispatcher::Instance().Enqueue(sub, 1));
  ASSERT_TRUE(Eventually([&] {
    auto q = VBlankDispatcher::Instance().QueueSnapshot();
    return q.size() == 1 && q.front().retryCount == 2;
  }));
  for (int i = 0; i < 4; ++i) VBlankDispatcher::Instance().Enqueue(sub, 1);  // depth 5 > 2 x 2
  EXPECT_EQ(painttest::CountRecords("\"event\":\"queue_depth\",\"depth\":5,\"threshold\":4,\"activeEditors\":2"), 1u);
  VBlankDispatcher::Instance().Enqueue(sub, 1);  // depth 6
  // Depth 6 is a new maximum and warns again.
  EXPECT_EQ(painttest::CountRecords("\"event\":\"queue_depth\""), 2u);
  EXPECT_EQ(VBlankDispatcher::Instance().HighWater(), 6u);
  standin::Clock::AdvanceMs(10);
  ASSERT_TRUE(Eventually(QueueEmpty));
  VBlankDispatcher::Instance().ResetStatistics();
}

TEST_F(VBlankPacingTest, UnsubscribedEventsAreDiscardedAndEnqueueRefused) {
  Editor e;
  EXPECT_EQ(VBlankDispatcher::Instance().Subscribe(nullptr, e.host.window), nullptr);
  EXPECT_EQ(VBlankDispatcher::Instance().Subscribe(&e.pacing, nullptr), nullptr);
  EXPECT_EQ(VBlankDispatcher::Instance().Subscribers(), 0);
  e.pacing.BeginPacing(e.host.window);
  // This handle is read after the stop, so the subscription must outlive its removal from the
  // dispatcher; a late holder then finds it inactive and is refused.
  auto sub = e.pacing.Subscription();
  e.pacing.StopVBlankThread();
  EXPECT_FALSE(sub->active.load());
  EXPECT_FALSE(VBlankDispatcher::Instance().Enqueue(sub, 1));
  // The worker ends with the last subscriber.
  EXPECT_FALSE(VBlankDispatcher::Instance().WorkerRunning());
  EXPECT_TRUE(e.TakeRequests().empty());
}

TEST_F(VBlankPacingTest, HealthChecksAlertAndResetOncePerPause) {
  Editor e;
  e.pacing.BeginPacing(e.host.window);
  e.pacing.PauseVBlank(2, 8);
  EXPECT_EQ(standin::CallLog::Count("SetTimer 3 15"), 1u);
  // A second pause only extends the first: the drop is added, but timer 3 is not set again.
  e.pacing.PauseVBlank(2, 8);
  EXPECT_EQ(painttest::CountRecords("\"event\":\"pause_extend\",\"count\":2,\"error\":8,\"drops\":2"), 1u);
  EXPECT_EQ(standin::CallLog::Count("SetTimer 3 15"), 1u);
  // Six checks 15 ms apart reach the attempt threshold at 90 ms, which is still below the duration
  // threshold.
  for (int i = 1; i <= 6; ++i) {
    standin::Clock::AdvanceMs(15);
    e.pacing.CheckVBlankHealth();
    // Probes go out only while no dispatch is in flight.
    e.pacing.dispatchInFlight = false;
  }
  EXPECT_EQ(painttest::CountRecords("\"event\":\"health_check\""), 6u);
  EXPECT_EQ(painttest::CountRecords("\"event\":\"vblank_pause_alert\",\"attempt\":6,\"sincePauseMs\":90,"), 1u);
  EXPECT_EQ(painttest::CountRecords("\"attemptThreshold\":true,\"durationThreshold\":false"), 1u);
  standin::Clock::AdvanceMs(90);  // 180 ms
  e.pacing.CheckVBlankHealth();
  EXPECT_EQ(painttest::CountRecords("\"sincePauseMs\":180,\"latestCount\":0,\"drops\":2,\"attemptThreshold\":true,"
                                    "\"durationThreshold\":true"),
            1u);
  EXPECT_EQ(e.host.recreated, 0);
  standin::Clock::AdvanceMs(70);  // 250 ms
  // The eighth check, at 250 ms, asks for the soft reset. The ninth, at 265 ms, must not repeat it
  // within the same pause.
  e.pacing.CheckVBlankHealth();
  standin::Clock::AdvanceMs(15);
  e.pacing.CheckVBlankHealth();
  EXPECT_EQ(e.host.recreated, 1);
  EXPECT_EQ(painttest::CountRecords("\"event\":\"soft_reset_request\",\"pausedMs\":250"), 1u);
  EXPECT_EQ(painttest::CountRecords("\"event\":\"soft_reset_complete\",\"pausedMs\":250"), 1u);

  // A tick ends the pause: timer 3 killed, resume reported, then a new pause may reset again.
  e.pacing.ResumeVBlank(5, 0);
  EXPECT_FALSE(e.pacing.paused.load());
  EXPECT_EQ(standin::CallLog::Count("KillTimer 3"), 1u);
  EXPECT_EQ(painttest::CountRecords("\"event\":\"resume\",\"count\":5,\"pausedMs\":265,\"healthChecks\":9,\"drops\":2"), 1u);
  // A failed recreation still counts as a call, so the host's total reaches 2.
  e.host.recreateResult = false;
  e.pacing.PauseVBlank(6, 8);
  standin::Clock::AdvanceMs(300);
  e.pacing.CheckVBlankHealth();
  EXPECT_EQ(e.host.recreated, 2);
  EXPECT_EQ(painttest::CountRecords("\"event\":\"soft_reset_failed\""), 1u);
  ASSERT_TRUE(Eventually(QueueEmpty));
}

TEST_F(VBlankPacingTest, SoftResetWithoutSwapchainIsSkipped) {
  Editor e;
  e.host.hasSwapchain = false;
  e.pacing.BeginPacing(e.host.window);
  e.pacing.PauseVBlank(1, 8);
  // Past the 250 ms at which a reset was made above, so only the missing swapchain holds it back.
  standin::Clock::AdvanceMs(260);
  e.pacing.CheckVBlankHealth();
  EXPECT_EQ(e.host.recreated, 0);
  EXPECT_EQ(painttest::CountRecords("\"event\":\"soft_reset_skipped\",\"reason\":\"no_swapchain\",\"pausedMs\":260"), 1u);
  ASSERT_TRUE(Eventually(QueueEmpty));
}

TEST_F(VBlankPacingTest, StopDrainsOutstandingPaint) {
  Editor e;
  e.pacing.BeginPacing(e.host.window);
  e.host.dirty = {{0, 0, 10, 10}};
  e.scheduler.OnDisplayTick(0, false);
  ASSERT_EQ(e.scheduler.Budget().pendingPaints.load(), 1);
  // Nobody handles the window's paint here, so stopping has to settle the counters itself; a
  // leftover pending paint would keep the gate closed for later blanks.
  e.pacing.StopVBlankThread();
  EXPECT_FALSE(e.scheduler.PaintPending());
  EXPECT_EQ(e.scheduler.Budget().pendingPaints.load(), 0);
  EXPECT_EQ(e.scheduler.Budget().queuedInvalidates.load(), 0);
}

TEST_F(VBlankPacingTest, UnsubscribeWaitsForDispatchInProgress) {
  // Two windows; the first one's post keeps failing so the worker keeps
  // dispatching for it. Unsubscribing it must not return while a dispatch
  // for it runs; afterwards its object may go away safely.
  auto first = std::make_unique<Editor>();
  // Stays subscribed so that the worker keeps running; stopping the first editor cannot rely on
  // the worker ending.
  Editor second;
  first->pacing.BeginPacing(first->host.window);
  second.pacing.BeginPacing(second.host.window);
  first->pacing.latestSequence = 1;
  // A count of -1 refuses posts until the fault is cleared.
  standin::Faults::Script("PostMessageW", 0, -1);
  ASSERT_TRUE(VBlankDispatcher::Instance().Enqueue(first->pacing.Subscription(), 1));
  first->pacing.StopVBlankThread();
  first.reset();  // must be safe: no dispatch for it can be running now
  standin::Faults::Clear("PostMessageW");
  standin::Clock::AdvanceMs(20);
  EXPECT_TRUE(Eventually(QueueEmpty));
}

TEST_F(VBlankPacingTest, RealThreadPacesAndStopsPromptly) {
  // The thread waits in real time, which a manual clock would never let pass.
  standin::Clock::UseManual(false);
  Editor e;
  e.pacing.StartVBlankThread(e.host.window);
  EXPECT_TRUE(e.pacing.ThreadRunning());
  ASSERT_TRUE(Eventually([&] { return !e.TakeRequests().empty(); }));
  e.pacing.StopVBlankThread();
  EXPECT_FALSE(e.pacing.ThreadRunning());
  EXPECT_EQ(e.pacing.VBlankWindow(), nullptr);
  // Any adapter opened for the thread must be closed again by the time the stop returns.
  EXPECT_EQ(standin::win::OpenAdapterCount(), 0);
}
