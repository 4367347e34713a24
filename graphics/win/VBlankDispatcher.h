// The process-wide vertical-blank dispatcher: one worker thread that turns
// the vertical-blank events of every paced editor window into paint-request
// messages posted to that window, retrying a refused post after 0, 2-3 and
// 5 ms and pausing the window's pacing after the fourth failure. The worker
// runs while at least one window is subscribed.
// Thread: any (Enqueue from vertical-blank threads and ui; Subscribe and
// Unsubscribe from ui; the worker runs Dispatch). Owns: the queue and worker.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "platform/win/Windows.h"

namespace ikit::igfx {

class VBlankPacing;

// Shared by the window's pacing, queued events and the vertical-blank thread.
struct VBlankSubscription {
  VBlankPacing* owner = nullptr;  // valid while active, and while a dispatch for it runs
  HWND window = nullptr;
  std::atomic<bool> active{true};
};
using VBlankSubscriptionPtr = std::shared_ptr<VBlankSubscription>;

struct VBlankEvent {
  VBlankSubscriptionPtr subscription;
  uint32_t count = 0;
  uint32_t retryCount = 0;
  int64_t dueTimeNs = 0;
  int64_t enqueueTimeNs = 0;
  uint32_t enqueueDepth = 0;
  uint32_t dequeueDepth = 0;
  uint32_t activeEditors = 0;
};

class VBlankDispatcher {
 public:
  static VBlankDispatcher& Instance();

  // Empty when owner or window is null.
  VBlankSubscriptionPtr Subscribe(VBlankPacing* owner, HWND window);
  // Deactivates the subscription and returns only when the worker no longer
  // dispatches for it; the last one stops and joins the worker.
  void Unsubscribe(VBlankSubscriptionPtr subscription);
  // False when the subscription is inactive or the dispatcher is stopping.
  bool Enqueue(const VBlankSubscriptionPtr& subscription, uint32_t count);

  // Inspection for tests: subscribers, deepest queue seen, whether the worker
  // runs, a copy of the queue; ResetStatistics forgets high water and the
  // last warned depth (which otherwise only grow for the process's life).
  int32_t Subscribers();
  uint32_t HighWater();
  bool WorkerRunning();
  std::deque<VBlankEvent> QueueSnapshot();
  void ResetStatistics();

 private:
  VBlankDispatcher();
  ~VBlankDispatcher();
  void WorkerLoop();
  bool Dispatch(VBlankEvent& event);
  // Under the lock: depth statistics and the warning decision.
  bool NoteDepth(uint32_t depth, std::optional<uint32_t>& warnedThreshold);
  void WarnDepth(uint32_t depth, uint32_t threshold);

  std::mutex mLock;
  std::condition_variable mWake;
  std::condition_variable mDispatchDone;
  std::deque<VBlankEvent> mQueue;
  std::thread mWorker;
  bool mStop = false;
  int32_t mSubscribers = 0;
  std::mt19937 mRandom;
  uint32_t mHighWater = 0;
  uint32_t mLastWarnedDepth = 0;
  std::optional<int64_t> mLastDispatchNs;
  const VBlankSubscription* mDispatching = nullptr;  // the subscription Dispatch works for now
};

}  // namespace ikit::igfx
