// Dispatcher queue, worker loop, posting with retries, drop and pause.
// Thread: any (see the header).
#include "graphics/win/VBlankDispatcher.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

#include "graphics/Telemetry.h"
#include "graphics/win/VBlankPacing.h"

namespace ikit::igfx {
namespace {

// Paced windows share one queue here, and a single worker thread turns its events into posted
// paint requests. Enqueue appends an event, WorkerLoop takes the front one once it is due, and
// Dispatch posts it or asks for it to be queued again with a new due time. mLock guards the queue,
// the subscriber count and the stop flag, but is released while Dispatch runs. Subscribe has to
// come first, because it starts the worker and yields the subscription that an event carries.
// Unsubscribe waits out a running dispatch, through mDispatching or by joining the worker.
constexpr const char* kCategory = "/IGFX/SCHED/VBlankDispatch";

std::string Fixed3(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%0.3f", v);
  return buf;
}

}  // namespace

VBlankDispatcher& VBlankDispatcher::Instance() {
  static VBlankDispatcher dispatcher;
  return dispatcher;
}

VBlankDispatcher::VBlankDispatcher() : mRandom(static_cast<uint32_t>(GetTickCount64())) {}

VBlankDispatcher::~VBlankDispatcher() {
  std::unique_lock<std::mutex> lock(mLock);
  // Set under mLock so that the worker cannot test the flag, miss the notify and then go to sleep.
  // The join below lasts until the worker has emptied the queue.
  mStop = true;
  lock.unlock();
  mWake.notify_all();
  if (mWorker.joinable()) mWorker.join();
}

VBlankSubscriptionPtr VBlankDispatcher::Subscribe(VBlankPacing* owner, HWND window) {
  if (!owner || !window) return nullptr;
  auto subscription = std::make_shared<VBlankSubscription>();
  subscription->owner = owner;
  subscription->window = window;
  {
    std::lock_guard<std::mutex> lock(mLock);
    // The last Unsubscribe leaves mStop true. Without this reset a new worker would return at once
    // on an empty queue and Enqueue would refuse events.
    mStop = false;
    if (!mWorker.joinable()) mWorker = std::thread([this] { WorkerLoop(); });
    ++mSubscribers;
  }
  mWake.notify_all();
  return subscription;
}

void VBlankDispatcher::Unsubscribe(VBlankSubscriptionPtr subscription) {
  if (!subscription) return;
  // Cleared before the lock is taken, so events still queued for this subscription are skipped by
  // WorkerLoop and need not be searched for and removed.
  subscription->active = false;
  std::unique_lock<std::mutex> lock(mLock);
  if (mSubscribers > 1) {
    --mSubscribers;
    lock.unlock();
    mWake.notify_all();
    // The owner may go away once this returns: wait for a dispatch that the
    // worker already began for it (never from the worker itself).
    if (mWorker.get_id() != std::this_thread::get_id()) {
      lock.lock();
      mDispatchDone.wait(lock, [&] { return mDispatching != subscription.get(); });
    }
    return;
  }
  mSubscribers = 0;
  mStop = true;
  const bool onWorker = mWorker.joinable() && mWorker.get_id() == std::this_thread::get_id();
  // The worker cannot join itself; it ends on its own once the queue is empty.
  if (onWorker) mWorker.detach();
  // Moving the handle out under the lock leaves mWorker empty, so a later Subscribe starts a new
  // thread. The join comes after the unlock because the worker needs mLock to finish.
  std::thread worker = std::move(mWorker);
  lock.unlock();
  mWake.notify_all();
  if (onWorker) throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
  if (worker.joinable()) worker.join();
}

// Call with mLock held. A warning needs more than two events per subscriber and a new deepest
// value: with 3 subscribers the threshold is 6, so depth 7 warns, another 7 does not, and 8 warns
// again. Zero subscribers count as one.
bool VBlankDispatcher::NoteDepth(uint32_t depth, std::optional<uint32_t>& warnedThreshold) {
  mHighWater = std::max(mHighWater, depth);
  const uint32_t editors = static_cast<uint32_t>(std::max(mSubscribers, 1));
  const uint32_t threshold = 2 * editors;
  if (depth > threshold && depth > mLastWarnedDepth) {
    mLastWarnedDepth = depth;
    warnedThreshold = threshold;
    return true;
  }
  return false;
}

// Locks mLock itself, so the caller must have released it: std::mutex is not recursive. The report
// is sent after the lock is dropped.
void VBlankDispatcher::WarnDepth(uint32_t depth, uint32_t threshold) {
  uint32_t highWater, editors;
  {
    std::lock_guard<std::mutex> lock(mLock);
    highWater = mHighWater;
    editors = static_cast<uint32_t>(std::max(mSubscribers, 1));
  }
  ReportSchedulerTelemetry(kCategory, "worker", TelemetrySeverity::Warn,
                           {TelemetryField::Text("event", "queue_depth"), TelemetryField::FromUnsigned("depth", depth),
                            TelemetryField::FromUnsigned("threshold", threshold),
                            TelemetryField::FromUnsigned("activeEditors", editors),
                            TelemetryField::FromUnsigned("highWater", highWater)});
}

bool VBlankDispatcher::Enqueue(const VBlankSubscriptionPtr& subscription, uint32_t count) {
  if (!subscription) return false;
  const int64_t now = static_cast<int64_t>(SteadyNowNs());
  VBlankEvent event{subscription, count, 0, now, now, 0, 0, 0};
  std::optional<uint32_t> warned;
  uint32_t depth = 0;
  {
    std::lock_guard<std::mutex> lock(mLock);
    // Tested under the lock, yet the subscription may still go inactive while the event is queued,
    // so WorkerLoop tests it again before dispatching.
    if (!subscription->active || mStop) return false;
    mQueue.push_back(std::move(event));
    depth = static_cast<uint32_t>(mQueue.size());
    mQueue.back().enqueueDepth = depth;
    mQueue.back().activeEditors = static_cast<uint32_t>(std::max(mSubscribers, 0));
    NoteDepth(depth, warned);
  }
  mWake.notify_all();
  if (warned) WarnDepth(depth, *warned);
  return true;
}

void VBlankDispatcher::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mLock);
  for (;;) {
    // A stop drains the queue before the thread ends. Retries are no longer put back once mStop is
    // set, so the queue does run empty.
    if (mStop && mQueue.empty()) return;
    if (mQueue.empty()) {
      mWake.wait(lock);
      continue;
    }
    const int64_t now = static_cast<int64_t>(SteadyNowNs());
    if (mQueue.front().dueTimeNs > now) {
      // Whole milliseconds, rounded up. The stand-in clock may be driven by a
      // test, so never sleep longer than a millisecond at a time on it.
      const int64_t waitMs = std::min<int64_t>((mQueue.front().dueTimeNs - now + 999999) / 1000000, 1);
      mWake.wait_for(lock, std::chrono::milliseconds(waitMs));
      continue;
    }
    VBlankEvent event = std::move(mQueue.front());
    // Taken before the pop, so the event counts itself: a lone event reports 1.
    event.dequeueDepth = static_cast<uint32_t>(mQueue.size());
    mQueue.pop_front();
    const bool live = event.subscription && event.subscription->active;
    // Published in the same locked section that read the active flag. Unsubscribe, which clears
    // the flag before locking, therefore either has its event skipped here or finds mDispatching
    // set and waits.
    if (live) mDispatching = event.subscription.get();
    lock.unlock();
    const bool requeue = live && Dispatch(event);
    lock.lock();
    mDispatching = nullptr;
    mDispatchDone.notify_all();
    if (requeue && !mStop) {
      mQueue.push_back(std::move(event));
      const uint32_t depth = static_cast<uint32_t>(mQueue.size());
      // A retry keeps the depth of its first enqueue; only a zero is filled in.
      if (mQueue.back().enqueueDepth == 0) mQueue.back().enqueueDepth = depth;
      if (mQueue.back().activeEditors == 0) mQueue.back().activeEditors = static_cast<uint32_t>(std::max(mSubscribers, 0));
      std::optional<uint32_t> warned;
      NoteDepth(depth, warned);
      if (warned) {
        lock.unlock();
        WarnDepth(depth, *warned);
        lock.lock();
      }
    }
  }
}

// Runs on the worker without mLock. True asks WorkerLoop to queue the event again; false ends it,
// whether it was posted, dropped or had nothing to post.
bool VBlankDispatcher::Dispatch(VBlankEvent& event) {
  VBlankSubscription* sub = event.subscription.get();
  VBlankPacing* owner = sub ? sub->owner : nullptr;
  HWND window = sub ? sub->window : nullptr;
  if (!sub || !owner || !window || owner->stop || owner->latestSequence == 0) return false;
  const uint32_t s = owner->latestSequence.load();
  // The newest count replaces the one given to Enqueue, so a delayed or retried event still
  // announces the latest vertical blank.
  event.count = s;
  if (PostMessageW(window, kPaintRequestMessage, s, 0)) {
    const int64_t t = static_cast<int64_t>(SteadyNowNs());
    // Measured between successful posts to whichever windows, not per window; the first post
    // reports 0.
    const double sinceMs = mLastDispatchNs ? static_cast<double>(t - *mLastDispatchNs) / 1000000.0 : 0.0;
    mLastDispatchNs = t;
    VBlankPacing::RingSlot& slot = owner->dispatchRing[s % VBlankPacing::kRingSize];
    slot.count = s;
    // The original enqueue time, so the latency that AcknowledgeVBlank computes includes retry
    // delays.
    slot.enqueueMicros = static_cast<uint64_t>(event.enqueueTimeNs / 1000);
    ReportSchedulerTelemetry(kCategory, "worker", TelemetrySeverity::Info,
                             {TelemetryField::Text("event", "dispatch"), TelemetryField::FromUnsigned("count", s),
                              TelemetryField::FromUnsigned("retryCount", event.retryCount),
                              TelemetryField::FromUnsigned("queueDepth", event.dequeueDepth),
                              TelemetryField::FromUnsigned("enqueueDepth", event.enqueueDepth),
                              TelemetryField::FromUnsigned("activeEditors", std::max(event.activeEditors, 1u)),
                              TelemetryField("sinceLastMs", Fixed3(sinceMs), false)});
    return false;
  }
  // Read straight after the failed post, before another call can overwrite the thread's last
  // error.
  const DWORD error = GetLastError();
  const int64_t now = static_cast<int64_t>(SteadyNowNs());
  event.retryCount += 1;
  switch (event.retryCount) {
    case 1:
      // Due at once, but the event goes to the back of the queue, so events already waiting are
      // handled first.
      event.dueTimeNs = now;
      return true;
    case 2:
      event.dueTimeNs = now + (2 + (mRandom() >> 31)) * 1000000ll;  // 2 or 3 ms
      return true;
    case 3:
      event.dueTimeNs = now + 5 * 1000000ll;
      return true;
    default: {
      const uint32_t dropped = owner->droppedTotal.fetch_add(1) + 1;
      // A successful post leaves this flag set. It is cleared for a drop because no message is on
      // its way, and the health check could not queue its probe otherwise.
      owner->dispatchInFlight = false;
      ReportSchedulerTelemetry(kCategory, "worker", TelemetrySeverity::Warn,
                               {TelemetryField::Text("event", "drop"), TelemetryField::FromUnsigned("count", s),
                                TelemetryField::FromUnsigned("error", error),
                                TelemetryField::FromUnsigned("droppedTotal", dropped)});
      owner->PauseVBlank(s, error);
      return false;
    }
  }
}

int32_t VBlankDispatcher::Subscribers() {
  std::lock_guard<std::mutex> lock(mLock);
  return mSubscribers;
}

uint32_t VBlankDispatcher::HighWater() {
  std::lock_guard<std::mutex> lock(mLock);
  return mHighWater;
}

std::deque<VBlankEvent> VBlankDispatcher::QueueSnapshot() {
  std::lock_guard<std::mutex> lock(mLock);
  return mQueue;
}

void VBlankDispatcher::ResetStatistics() {
  std::lock_guard<std::mutex> lock(mLock);
  mHighWater = 0;
  mLastWarnedDepth = 0;
}

// Stays true while the worker sleeps on an empty queue; it turns false when the last Unsubscribe
// moves the handle out.
bool VBlankDispatcher::WorkerRunning() {
  std::lock_guard<std::mutex> lock(mLock);
  return mWorker.joinable();
}

}  // namespace ikit::igfx
