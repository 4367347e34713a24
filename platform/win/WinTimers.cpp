// Timer queues and window timers of the Win32 stand-in.
// Thread: any. Owns the timer-queue thread (started with the first timer,
// joined when the host is done with the module) and the table of
// timer-queue timers.
#include "platform/win/WinTimers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinWindowRecord.h"

namespace {

// Runs callbacks at their due times for timer queues, and keeps window timers that turn into
// WM_TIMER messages. Queue timers live in one table under one lock; a worker thread sleeps until
// the earliest due time and fires what is due, or, on a manual clock, leaves that to whoever calls
// RunDueTimerQueueTimers. Callbacks run with the table's lock released, so they may call back into
// the timer functions. Window timers live instead in the message queue of a thread, under that
// queue's lock, and are polled from there.
struct QueueTimer {
  uintptr_t queueId = 0;
  WAITORTIMERCALLBACK callback = nullptr;
  void* parameter = nullptr;
  // An absolute time on standin::Clock, not a delay.
  uint64_t dueMs = 0;
  uint32_t periodMs = 0;
  bool deleted = false;
  bool finished = false;  // a one-shot timer that has fired
  // Stays at 0 or 1, because Fire refuses a timer whose callback is still running.
  int running = 0;
  std::thread::id runningThread;
};

// Owns the queues, their timers and the worker thread. Timers are shared pointers so that a record
// outlives its removal from the table while its callback runs.
class TimerQueues {
 public:
  ~TimerQueues() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Set under the lock so that the worker cannot miss it between testing stop_ and going to
      // sleep. The join then waits for a callback still in progress.
      stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  uintptr_t CreateQueue() {
    std::lock_guard<std::mutex> guard(lock_);
    // Ids double as handle values, so they start above zero and are not reused: 0x5100, then
    // 0x5108. Zero stands for the default queue.
    uintptr_t id = nextQueueId_;
    nextQueueId_ += 8;
    queues_.insert(id);
    return id;
  }

  bool DeleteQueue(uintptr_t queueId, bool wait) {
    std::vector<uintptr_t> ids;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // The default queue 0 is never in the set, so trying to delete it fails here.
      if (!queues_.erase(queueId)) return false;
      for (auto& [id, t] : timers_)
        if (t->queueId == queueId) ids.push_back(id);
    }
    // Done after the lock is released, because DeleteTimer takes the same non-recursive lock.
    for (auto id : ids) DeleteTimer(id, wait);
    return true;
  }

  bool QueueExists(uintptr_t queueId) {
    std::lock_guard<std::mutex> guard(lock_);
    return queueId == 0 || queues_.count(queueId) != 0;
  }

  uintptr_t CreateTimer(uintptr_t queueId, WAITORTIMERCALLBACK cb, void* param, uint32_t dueMs, uint32_t periodMs) {
    auto t = std::make_shared<QueueTimer>();
    t->queueId = queueId;
    t->callback = cb;
    t->parameter = param;
    t->dueMs = standin::Clock::NowMs() + dueMs;
    t->periodMs = periodMs;
    uintptr_t id;
    {
      std::lock_guard<std::mutex> guard(lock_);
      id = nextTimerId_;
      nextTimerId_ += 8;
      timers_[id] = t;
      // The thread starts with the first timer. Testing under the lock keeps two simultaneous
      // callers from both starting one.
      if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    }
    // The worker may be asleep until a later due time and has to work out its wait again.
    wake_.notify_all();
    return id;
  }

  bool ChangeTimer(uintptr_t id, uint32_t dueMs, uint32_t periodMs) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto it = timers_.find(id);
      if (it == timers_.end()) return false;
      it->second->dueMs = standin::Clock::NowMs() + dueMs;
      it->second->periodMs = periodMs;
      // Rearms a one-shot timer that has already fired; it stays in the table until it is deleted.
      it->second->finished = false;
    }
    wake_.notify_all();
    return true;
  }

  // Takes the timer out of the table at once, so it cannot start again. With wait set, it returns
  // after a callback in progress has ended, unless called from that callback; without it, the
  // callback may still be using its parameter.
  bool DeleteTimer(uintptr_t id, bool wait) {
    std::unique_lock<std::mutex> guard(lock_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    // This copy keeps the record alive for the wait after the erase.
    auto t = it->second;
    t->deleted = true;
    timers_.erase(it);
    if (wait) {
      // A callback may delete its own timer: never wait for ourselves.
      done_.wait(guard, [&] { return t->running == 0 || t->runningThread == std::this_thread::get_id(); });
    }
    return true;
  }

  // Fires each due timer at most once per call and returns how many callbacks ran. Ids are
  // collected first because the callbacks run unlocked and may change the table.
  int RunDue() {
    std::vector<uintptr_t> due;
    {
      std::lock_guard<std::mutex> guard(lock_);
      uint64_t now = standin::Clock::NowMs();
      for (auto& [id, t] : timers_)
        if (!t->finished && t->running == 0 && t->dueMs <= now) due.push_back(id);
    }
    int ran = 0;
    for (auto id : due) ran += Fire(id) ? 1 : 0;
    return ran;
  }

  int Live() {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(timers_.size());
  }

 private:
  bool Fire(uintptr_t id) {
    std::shared_ptr<QueueTimer> t;
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto it = timers_.find(id);
      if (it == timers_.end()) return false;
      t = it->second;
      uint64_t now = standin::Clock::NowMs();
      // Checked again because another thread or an earlier callback may have changed or fired this
      // timer since RunDue listed it.
      if (t->deleted || t->finished || t->running > 0 || t->dueMs > now) return false;
      ++t->running;
      // Lets DeleteTimer recognise a call made from inside the callback.
      t->runningThread = std::this_thread::get_id();
      if (t->periodMs == 0) {
        t->finished = true;
      } else {
        // Counts from the planned time, not from now, so small delays do not add up. With period
        // 100 and due 1000, firing at 1030 gives 1100; firing at 1250 gives 1100 first, which has
        // passed, so 1350.
        t->dueMs += t->periodMs;
        if (t->dueMs <= now) t->dueMs = now + t->periodMs;  // skip missed periods
      }
    }
    // Called without the lock, since the callback may create, change or delete timers, including
    // its own.
    t->callback(t->parameter, TRUE);
    {
      std::lock_guard<std::mutex> guard(lock_);
      --t->running;
      t->runningThread = {};
    }
    // Wakes deleters that wait for running to reach 0; they check their own timer, as done_ is
    // shared.
    done_.notify_all();
    return true;
  }

  // Holds the lock except while waiting or firing. Every wake-up returns to the top of the loop,
  // where the stop flag, clock mode and earliest due time are read afresh.
  void Run() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!stop_) {
      if (standin::Clock::IsManual()) {
        // The test pump runs timers on the manual clock.
        wake_.wait_for(guard, std::chrono::milliseconds(20));
        continue;
      }
      uint64_t now = standin::Clock::NowMs();
      // The largest value means that no timer is waiting to fire.
      uint64_t next = UINT64_MAX;
      // A timer whose callback is running is left out, or its past due time would make this loop
      // spin.
      for (auto& [id, t] : timers_)
        if (!t->finished && t->running == 0) next = std::min(next, t->dueMs);
      if (next == UINT64_MAX) {
        // The wait is bounded, so a periodic timer left out while it ran on another thread is
        // picked up again.
        wake_.wait_for(guard, std::chrono::milliseconds(200));
        continue;
      }
      if (next > now) {
        wake_.wait_for(guard, std::chrono::milliseconds(next - now));
        continue;
      }
      // RunDue locks for itself and its callbacks need the lock free.
      guard.unlock();
      RunDue();
      guard.lock();
    }
  }

  // Guards all the members below it and the changing fields of each QueueTimer.
  std::mutex lock_;
  std::condition_variable wake_;
  // Separate from wake_: this one signals finished callbacks to deleters, the other signals new
  // work to the worker.
  std::condition_variable done_;
  std::set<uintptr_t> queues_;
  std::map<uintptr_t, std::shared_ptr<QueueTimer>> timers_;
  uintptr_t nextQueueId_ = 0x5100;
  uintptr_t nextTimerId_ = 0x7100;
  bool stop_ = false;
  std::thread worker_;
};

// A module object: its thread is stopped and joined when the host is done
// with the module, and a timer made after that starts a new one.
constinit standin::ModuleObject<TimerQueues> gTimerQueues;
TimerQueues& Queues() { return gTimerQueues.Get(); }

uintptr_t Id(HANDLE h) { return reinterpret_cast<uintptr_t>(h); }

constexpr UINT kMinimumElapseMs = 10;  // shorter window timers run at this rate

}  // namespace

HANDLE CreateTimerQueue() {
  standin::CallLog::Record("win", "CreateTimerQueue");
  if (auto scripted = standin::Faults::Take("CreateTimerQueue")) {
    // Only a scripted 0 makes the call fail; other scripted values go on to create a real queue.
    if (*scripted == 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  return reinterpret_cast<HANDLE>(Queues().CreateQueue());
}

BOOL DeleteTimerQueueEx(HANDLE timerQueue, HANDLE completionEvent) {
  standin::CallLog::Record("win", "DeleteTimerQueueEx");
  // INVALID_HANDLE_VALUE as the event asks to wait for running callbacks; other values return
  // without waiting.
  if (!Queues().DeleteQueue(Id(timerQueue), completionEvent == INVALID_HANDLE_VALUE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteTimerQueue(HANDLE timerQueue) { return DeleteTimerQueueEx(timerQueue, nullptr); }

BOOL CreateTimerQueueTimer(HANDLE* newTimer, HANDLE timerQueue, WAITORTIMERCALLBACK callback, void* parameter,
                           DWORD dueTimeMs, DWORD periodMs, ULONG) {
  standin::CallLog::Record("win", "CreateTimerQueueTimer due " + std::to_string(dueTimeMs) + " period " +
                                      std::to_string(periodMs));
  if (newTimer == nullptr || callback == nullptr || !Queues().QueueExists(Id(timerQueue))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (auto scripted = standin::Faults::Take("CreateTimerQueueTimer")) {
    if (*scripted == 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      *newTimer = nullptr;
      return FALSE;
    }
  }
  *newTimer = reinterpret_cast<HANDLE>(Queues().CreateTimer(Id(timerQueue), callback, parameter, dueTimeMs, periodMs));
  return TRUE;
}

// The queue handle is ignored, because timer ids are unique across all queues.
BOOL ChangeTimerQueueTimer(HANDLE, HANDLE timer, ULONG dueTimeMs, ULONG periodMs) {
  if (!Queues().ChangeTimer(Id(timer), dueTimeMs, periodMs)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteTimerQueueTimer(HANDLE, HANDLE timer, HANDLE completionEvent) {
  standin::CallLog::Record("win", "DeleteTimerQueueTimer");
  if (!Queues().DeleteTimer(Id(timer), completionEvent == INVALID_HANDLE_VALUE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

// Adds or restarts a window timer. It belongs to the queue of the window's thread, or without a
// window to the calling thread's queue.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  standin::CallLog::Record("win", "SetTimer " + std::to_string(id) + " " + std::to_string(elapseMs));
  if (auto scripted = standin::Faults::Take("SetTimer")) {
    if (*scripted == 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
  }
  std::shared_ptr<standin::win::ThreadQueue> q;
  if (hwnd != nullptr) {
    auto w = standin::win::FindWindowRecord(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    q = w->queue;
  } else {
    q = standin::win::CurrentThreadQueue();
  }
  // A request for 1 ms becomes 10 ms; 25 ms stays as it is.
  UINT elapse = std::max(elapseMs, kMinimumElapseMs);
  {
    std::lock_guard<std::mutex> guard(q->lock);
    // Without a window the caller's id is ignored and a fresh one is handed out, so such a call
    // adds a timer rather than restarting one.
    if (hwnd == nullptr) id = q->nextThreadTimerId++;
    // Window and id together identify a timer; setting the same pair again replaces its interval,
    // procedure and due time.
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const standin::win::WindowTimer& t) { return t.hwnd == hwnd && t.id == id; });
    standin::win::WindowTimer timer{hwnd, id, elapse, proc, standin::Clock::NowMs() + elapse};
    if (it != q->timers.end())
      *it = timer;
    else
      q->timers.push_back(timer);
  }
  q->wake.notify_all();
  // Zero means failure, so a window timer with id 0 reports 1 although it is stored under 0.
  return hwnd == nullptr ? id : (id == 0 ? 1 : id);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  standin::CallLog::Record("win", "KillTimer " + std::to_string(id));
  std::shared_ptr<standin::win::ThreadQueue> q;
  if (hwnd != nullptr) {
    auto w = standin::win::FindWindowRecord(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = w->queue;
  } else {
    // Timers without a window are looked up in the calling thread's queue, so they must be killed
    // on the thread that set them.
    q = standin::win::CurrentThreadQueue();
  }
  std::lock_guard<std::mutex> guard(q->lock);
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const standin::win::WindowTimer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q->timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  q->timers.erase(it);
  return TRUE;
}

namespace standin::win {

// Callbacks run on the calling thread, before this returns.
int RunDueTimerQueueTimers() { return Queues().RunDue(); }
int LiveTimerQueueTimers() { return Queues().Live(); }

// Turns a due timer into a WM_TIMER message. The first due entry in list order is taken, not the
// one longest overdue; a null filter accepts every timer in the queue.
bool TakeDueTimer(ThreadQueue& queue, HWND filter, bool remove, MSG& out) {
  std::lock_guard<std::mutex> guard(queue.lock);
  uint64_t now = standin::Clock::NowMs();
  for (auto& t : queue.timers) {
    if (t.dueMs > now) continue;
    if (filter != nullptr && t.hwnd != filter) continue;
    out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), {}};
    // Without remove the timer stays due and the next call reports it again. With it, missed
    // periods collapse into one message: interval 10, due 100, taken at 145, next due 155.
    if (remove) t.dueMs = now + t.elapseMs;
    return true;
  }
  return false;
}

// Returns -1 without timers and 0 when one is already due, so a caller must not take -1 for a wait
// time.
int64_t MsUntilNextTimer(ThreadQueue& queue) {
  std::lock_guard<std::mutex> guard(queue.lock);
  if (queue.timers.empty()) return -1;
  uint64_t now = standin::Clock::NowMs();
  uint64_t next = UINT64_MAX;
  for (auto& t : queue.timers) next = std::min(next, t.dueMs);
  return next <= now ? 0 : static_cast<int64_t>(next - now);
}

void KillWindowTimers(HWND hwnd) {
  // The queue is reached through the window's record, so this has to run while that record can
  // still be found.
  auto w = FindWindowRecord(hwnd);
  if (!w) return;
  std::lock_guard<std::mutex> guard(w->queue->lock);
  auto& timers = w->queue->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const WindowTimer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

}  // namespace standin::win
