// The test host's run loop.
// Thread: any (see RunLoop.h).
#include "tools/vst3host/RunLoop.h"

#include <poll.h>

#include <algorithm>

#include "platform/common/StandIn.h"

namespace vst3host {

// Keeps lists of watched descriptors and timers behind one mutex and serves them with poll on the
// thread that calls RunUntil. Each round copies what it needs under mLock, waits, then calls the
// handlers with the lock free, so a handler can register or unregister from inside its own call. A
// stored entry owns one reference to its handler, taken at registration and dropped at
// unregistration or here. Registration results and handler calls are logged for the accessors at
// the end, which answer with copies.
RunLoop::~RunLoop() {
  for (Watch& w : mWatches) w.handler->release();
  for (Timer& t : mTimers) t.handler->release();
}

tresult RunLoop::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (QueryAs<Linux::IRunLoop>(this, iid, obj)) return kResultOk;
  return FObject::queryInterface(iid, obj);
}

// Takes no lock itself: the callers already hold mLock, and std::mutex cannot be locked twice by
// one thread.
void RunLoop::Record(const std::string& entry) {
  mCalls.push_back(entry);
  standin::CallLog::Record("vst3host", entry);
}

tresult RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
  std::lock_guard<std::mutex> guard(mLock);
  // Uniqueness is by descriptor alone, so one handler may watch several descriptors.
  const bool taken = std::any_of(mWatches.begin(), mWatches.end(), [&](const Watch& w) { return w.fd == fd; });
  if (handler == nullptr || fd < 0 || taken) {
    Record("registerEventHandler refused");
    return kInvalidArgument;
  }
  Record("registerEventHandler");
  handler->addRef();
  mWatches.push_back({handler, fd});
  return kResultTrue;
}

tresult RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
  std::lock_guard<std::mutex> guard(mLock);
  // Finds the first entry only; a handler watching two descriptors needs two calls.
  auto it = std::find_if(mWatches.begin(), mWatches.end(), [&](const Watch& w) { return w.handler == handler; });
  if (it == mWatches.end()) {
    Record("unregisterEventHandler unknown");
    return kResultFalse;
  }
  Record("unregisterEventHandler");
  // Released before the erase, which invalidates the iterator.
  it->handler->release();
  mWatches.erase(it);
  return kResultTrue;
}

tresult RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
  std::lock_guard<std::mutex> guard(mLock);
  if (handler == nullptr || milliseconds == 0) {
    Record("registerTimer refused");
    return kInvalidArgument;
  }
  Record("registerTimer " + std::to_string(milliseconds));
  handler->addRef();
  const auto period = std::chrono::milliseconds(milliseconds);
  // The first call comes one full period after registration: a 20 ms timer registered at 100 is
  // due at 120.
  mTimers.push_back({handler, period, std::chrono::steady_clock::now() + period});
  return kResultTrue;
}

tresult RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
  std::lock_guard<std::mutex> guard(mLock);
  auto it = std::find_if(mTimers.begin(), mTimers.end(), [&](const Timer& t) { return t.handler == handler; });
  if (it == mTimers.end()) {
    Record("unregisterTimer unknown");
    return kResultFalse;
  }
  Record("unregisterTimer");
  it->handler->release();
  mTimers.erase(it);
  return kResultTrue;
}

// Must be called with mLock free, since it takes it. A thread's id is stored once, however many
// calls it makes.
void RunLoop::NoteHandlerCall() {
  std::lock_guard<std::mutex> guard(mLock);
  ++mHandlerCalls;
  if (std::find(mHandlerThreads.begin(), mHandlerThreads.end(), std::this_thread::get_id()) == mHandlerThreads.end())
    mHandlerThreads.push_back(std::this_thread::get_id());
}

// The predicate runs before the deadline test and without the lock, so it may use the accessors.
// With maxMs 0 it is asked once and no round runs.
bool RunLoop::RunUntil(const std::function<bool()>& done, int maxMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(maxMs);
  while (true) {
    if (done()) return true;
    const Clock::time_point now = Clock::now();
    if (now >= end) return false;
    std::vector<pollfd> fds;
    Clock::time_point wake = end;
    {
      std::lock_guard<std::mutex> guard(mLock);
      for (const Watch& w : mWatches) fds.push_back({w.fd, POLLIN, 0});
      for (const Timer& t : mTimers) wake = std::min(wake, t.due);
    }
    // The cast rounds down: 0.7 ms left becomes 0, and the loop polls without waiting until the
    // time is reached.
    const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
    // The cap of 50 ms bounds how late a changed predicate or a registration from another thread
    // is noticed: 400 ms to the next timer still waits only 50. An overdue timer gives a negative
    // wait, raised to 0.
    poll(fds.data(), fds.size(), int(std::clamp<long long>(waitMs, 0, 50)));
    // Handlers may register and unregister while they run: each is looked up
    // again (and kept alive) right before its call.
    for (const pollfd& p : fds) {
      // poll reports POLLHUP and POLLERR without being asked, so a closed peer reaches its handler
      // too.
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Linux::IEventHandler* handler = nullptr;
      {
        std::lock_guard<std::mutex> guard(mLock);
        for (const Watch& w : mWatches)
          if (w.fd == p.fd) handler = w.handler;
        if (handler) handler->addRef();
      }
      if (!handler) continue;
      NoteHandlerCall();
      handler->onFDIsSet(p.fd);
      handler->release();
    }
    std::vector<Linux::ITimerHandler*> due;
    {
      std::lock_guard<std::mutex> guard(mLock);
      const Clock::time_point at = Clock::now();
      for (Timer& t : mTimers)
        if (t.due <= at) {
          // Counted from now and not from the old due time, so missed periods are not made up:
          // period 10, due at 100, seen at 135 gives one call and 145 as the next.
          t.due = at + t.period;
          t.handler->addRef();
          due.push_back(t.handler);
        }
    }
    for (Linux::ITimerHandler* handler : due) {
      bool registered;
      {
        std::lock_guard<std::mutex> guard(mLock);
        // A handler called earlier in this round may have unregistered this one. The extra
        // reference keeps the pointer valid, but the call is then skipped.
        registered = std::any_of(mTimers.begin(), mTimers.end(), [&](const Timer& t) { return t.handler == handler; });
      }
      if (registered) {
        NoteHandlerCall();
        handler->onTimer();
      }
      handler->release();
    }
  }
}

size_t RunLoop::EventHandlerCount() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mWatches.size();
}

size_t RunLoop::TimerCount() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mTimers.size();
}

std::vector<int> RunLoop::WatchedFds() const {
  std::lock_guard<std::mutex> guard(mLock);
  std::vector<int> fds;
  for (const Watch& w : mWatches) fds.push_back(w.fd);
  return fds;
}

std::vector<std::string> RunLoop::Calls() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mCalls;
}

int RunLoop::HandlerCalls() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mHandlerCalls;
}

std::vector<std::thread::id> RunLoop::HandlerThreads() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mHandlerThreads;
}

}  // namespace vst3host
