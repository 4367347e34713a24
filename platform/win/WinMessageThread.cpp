// The user-interface lock, the layer's message thread and the test pump.
// Thread: any. Owns the message thread (started with the first user, joined
// when the last user leaves).
#include "platform/win/WinMessageThread.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinTimers.h"
#include "platform/win/WinWindowRecord.h"

namespace standin::win {
namespace {

thread_local int tUiLockDepth = 0;

struct MessageThreadState {
  MessageThreadState() = default;
  MessageThreadState(const MessageThreadState&) = delete;
  MessageThreadState& operator=(const MessageThreadState&) = delete;
  // The thread has ended: joined, or (left inside a message of its own)
  // waited for until its loop let go of this state.
  ~MessageThreadState() {
    stop.store(true);
    parkChange.notify_all();
    if (thread.joinable()) thread.join();
    while (loops.load() > 0) std::this_thread::yield();
  }
  std::mutex lock;  // guards the fields below (never held while dispatching)
  bool enabled = false;
  int users = 0;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<DWORD> threadId{0};
  // Pauses asked for (a host's run loop pumps meanwhile). Changed under
  // `lock`; the thread reads it under the user-interface lock before every
  // dispatch, so a pauser that holds that lock knows the thread is idle.
  std::atomic<int> paused{0};
  std::condition_variable parkChange;
  std::atomic<int> loops{0};  // message loops still using this state (a detached one included)
};
// Module objects (freed when the host is done with the module, never at
// exit): the state and the user-interface lock.
constinit ModuleObject<MessageThreadState> gState;
constinit ModuleObject<std::recursive_mutex> gUserInterfaceLock;
MessageThreadState& M() { return gState.Get(); }

// Lets go of the user-interface lock the calling thread holds (as often as
// it holds it) and answers how often; RetakeUserInterfaceLock takes it back.
int ReleaseUserInterfaceLock() {
  const int depth = tUiLockDepth;
  for (int i = 0; i < depth; ++i) UserInterfaceLock().unlock();
  tUiLockDepth = 0;
  return depth;
}

void RetakeUserInterfaceLock(int depth) {
  for (int i = 0; i < depth; ++i) UserInterfaceLock().lock();
  tUiLockDepth = depth;
}

// While paused the thread waits here, dispatching nothing. True when it
// parked (the loop then checks again).
bool ParkWhilePaused(MessageThreadState& m) {
  std::unique_lock<std::mutex> guard(m.lock);
  if (m.paused.load() == 0 || m.stop.load()) return false;
  m.parkChange.wait(guard, [&] { return m.paused.load() == 0 || m.stop.load(); });
  return true;
}

// One step of the loop under the user-interface lock: the display's events
// or one message, unless a pause came meanwhile. False when there was
// nothing to do (or a pause).
bool DispatchOne(MessageThreadState& m, bool displayEvents) {
  UserInterfaceLockGuard uiLock;
  if (m.paused.load() != 0 || m.stop.load()) return false;
  if (displayEvents) return ProcessScreenEvents() > 0;
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message != WM_QUIT) DispatchMessageW(&msg);  // the layer's thread ends only with its last user
  return true;
}

void MessageLoop(std::promise<void>* ready) {
  auto& m = M();
  m.loops.fetch_add(1);
  auto queue = LayerQueue();
  AdoptQueue(queue);
  m.threadId.store(GetCurrentThreadId());
  ready->set_value();  // the starter may go on: the queue is pumped from now on
  while (!m.stop.load()) {
    if (ParkWhilePaused(m)) continue;
    DispatchOne(m, true);
    bool any = false;
    while (DispatchOne(m, false)) any = true;
    if (any || m.stop.load() || m.paused.load() != 0) continue;
    // Display events do not wake the queue: look for them every pump period.
    const int64_t longest = ScreenConnectionCount() > 0 ? kPumpPeriodMs : 20;
    int64_t waitMs = MsUntilNextTimer(*queue);
    if (waitMs < 0 || waitMs > longest) waitMs = longest;
    std::unique_lock<std::mutex> guard(queue->lock);
    if (queue->posted.empty() && !m.stop.load()) queue->wake.wait_for(guard, std::chrono::milliseconds(waitMs));
  }
  m.threadId.store(0);
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    queue->threadId = 0;
  }
  m.loops.fetch_sub(1);  // the last use of the state
}

// Starts the thread and returns once it pumps the layer's queue.
void StartThreadLocked(MessageThreadState& m) {
  m.stop.store(false);
  std::promise<void> ready;
  std::future<void> started = ready.get_future();
  m.thread = std::thread(MessageLoop, &ready);
  started.wait();
}

void StopThreadLocked(MessageThreadState& m, std::unique_lock<std::mutex>& guard) {
  if (!m.thread.joinable()) return;
  m.stop.store(true);
  LayerQueue()->wake.notify_all();
  m.parkChange.notify_all();
  std::thread t = std::move(m.thread);
  guard.unlock();
  if (t.get_id() == std::this_thread::get_id()) {
    t.detach();  // the last user went away inside a dispatched message
  } else {
    // A caller holding the user-interface lock (a host call into the plug-in)
    // would deadlock with a thread waiting for it to dispatch: let go of it
    // while waiting, then take it back as often as it was held.
    const int depth = ReleaseUserInterfaceLock();
    t.join();
    RetakeUserInterfaceLock(depth);
  }
  guard.lock();
}

}  // namespace

std::recursive_mutex& UserInterfaceLock() { return gUserInterfaceLock.Get(); }

bool HoldsUserInterfaceLock() { return tUiLockDepth > 0; }

UserInterfaceLockGuard::UserInterfaceLockGuard() {
  UserInterfaceLock().lock();
  ++tUiLockDepth;
}

UserInterfaceLockGuard::~UserInterfaceLockGuard() {
  --tUiLockDepth;
  UserInterfaceLock().unlock();
}

void EnableMessageThread(bool enabled) {
  auto& m = M();
  std::unique_lock<std::mutex> guard(m.lock);
  m.enabled = enabled;
  if (!enabled) {
    StopThreadLocked(m, guard);
  } else if (m.users > 0 && !m.thread.joinable()) {
    StartThreadLocked(m);
  }
}

void EndMessageThread() {
  EnableMessageThread(false);
  // A thread left inside a message of its own was detached: it ends at once.
  while (M().loops.load() > 0) std::this_thread::yield();
}

bool MessageThreadEnabled() {
  std::lock_guard<std::mutex> guard(M().lock);
  return M().enabled;
}

void AddMessageThreadUser() {
  auto& m = M();
  std::lock_guard<std::mutex> guard(m.lock);
  ++m.users;
  if (m.enabled && !m.thread.joinable()) {
    standin::CallLog::Record("win", "message thread start");
    StartThreadLocked(m);
  }
}

void RemoveMessageThreadUser() {
  auto& m = M();
  std::unique_lock<std::mutex> guard(m.lock);
  if (m.users > 0) --m.users;
  if (m.users == 0 && m.thread.joinable()) {
    standin::CallLog::Record("win", "message thread stop");
    StopThreadLocked(m, guard);
  }
}

bool MessageThreadRunning() {
  auto& m = M();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.thread.joinable();
}

DWORD MessageThreadId() { return M().threadId.load(); }

void PauseMessageThread() {
  auto& m = M();
  {
    std::lock_guard<std::mutex> guard(m.lock);
    m.paused.fetch_add(1);
  }
  LayerQueue()->wake.notify_all();
  // A message the thread dispatches right now finishes first; after it the
  // thread sees the pause under the same lock and dispatches nothing more.
  UserInterfaceLockGuard barrier;
}

void ResumeMessageThread() {
  auto& m = M();
  std::lock_guard<std::mutex> guard(m.lock);
  if (m.paused.load() > 0 && m.paused.fetch_sub(1) == 1) m.parkChange.notify_all();
}

bool MessageThreadPaused() { return M().paused.load() > 0; }

int PumpLayerQueue(int maxMessages) {
  auto& m = M();
  bool layerQueue;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    if (m.thread.joinable() && m.paused.load() == 0) return 0;  // the message thread pumps
    layerQueue = m.thread.joinable();
  }
  UserInterfaceLockGuard uiLock;
  if (!layerQueue) return PumpMessages(maxMessages);
  int handled = ProcessScreenEvents();
  std::shared_ptr<ThreadQueue> own = ExchangeThreadQueue(LayerQueue());
  MSG msg;
  for (int dispatched = 0; dispatched < maxMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++dispatched) {
    if (msg.message == WM_QUIT) continue;  // the layer's queue ends only with its last user
    DispatchMessageW(&msg);
    ++handled;
  }
  ExchangeThreadQueue(std::move(own));
  std::lock_guard<std::mutex> guard(LayerQueue()->lock);
  LayerQueue()->threadId = m.threadId.load();
  return handled;
}

int PumpMessages(int maxMessages) {
  RunDueTimerQueueTimers();
  ProcessScreenEvents();
  int dispatched = 0;
  MSG msg;
  while (dispatched < maxMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the caller's own loop
      break;
    }
    DispatchMessageW(&msg);
    ++dispatched;
  }
  return dispatched;
}

}  // namespace standin::win
