// The idle timer: timer-queue timer -> posted message -> window procedure.
// Thread: ui (see IKitTimer.h). The live list, the window and the timer queue are
// guarded by one process-wide critical section, always taken after the
// user-interface lock when both are held.
#include "host/IKitTimer.h"

#include <algorithm>
#include <vector>

#include "platform/common/ModuleObjects.h"

namespace ikit {
namespace {

struct Shared {
  Shared() { InitializeCriticalSection(&lock); }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  // Once every timer has stopped. The window goes with the window layer's
  // tables.
  ~Shared() {
    if (queue != nullptr) DeleteTimerQueue(queue);
    DeleteCriticalSection(&lock);
  }
  CRITICAL_SECTION lock;
  HWND window = nullptr;
  HANDLE queue = nullptr;
  std::vector<Timer_impl*> live;
};

// Built by a static initialiser; a module object: never destroyed at exit,
// because posted ticks and the window outlive static destruction order, and
// freed when the host is done with the module.
constinit standin::ModuleObject<Shared> gShared;
Shared& S() { return gShared.Get(); }
[[maybe_unused]] const bool kSharedReady = (S(), true);

class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CRITICAL_SECTION& cs) : mCs(cs) { EnterCriticalSection(&mCs); }
  ~CriticalSectionLock() { LeaveCriticalSection(&mCs); }

 private:
  CRITICAL_SECTION& mCs;
};

constexpr const char16_t* kWindowClass = u"ikit_timer_window";

}  // namespace

Timer* Timer::Create(ITimerFunction function) { return new Timer_impl(std::move(function)); }

Timer_impl::Timer_impl(ITimerFunction function) : mFunction(std::move(function)) {
  Shared& s = S();
  {
    // Lock order: the user-interface lock, then the timer lock, as in the
    // window procedure (dispatched under the user-interface lock) and Stop.
    // Creating the window takes the user-interface lock itself, so it is
    // taken first here.
    standin::win::UserInterfaceLockGuard uiLock;
    CriticalSectionLock guard(s.lock);
    if (s.window == nullptr) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &Timer_impl::WindowProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = kWindowClass;
      if (RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        s.window = CreateWindowExW(0, kWindowClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    }
    mWindow = s.window;
    if (mWindow == nullptr) return;
    if (s.queue == nullptr) s.queue = CreateTimerQueue();
    if (s.queue == nullptr) return;
  }
  // Active before the timer exists so that its first tick is not lost.
  mActive.store(1);
  if (!CreateTimerQueueTimer(&mTimer, s.queue, &Timer_impl::CALLBACK_TimerFired, this, kPeriodMs, kPeriodMs,
                             WT_EXECUTEDEFAULT)) {
    mActive.store(0);
    mTimer = nullptr;
    return;
  }
  CriticalSectionLock guard(s.lock);
  s.live.push_back(this);
}

Timer_impl::~Timer_impl() { Stop(); }

void Timer_impl::Stop() {
  if (mTimer == nullptr && mActive.load() == 0) return;
  // A tick running on the user-interface thread finishes before the timer goes.
  standin::win::UserInterfaceLockGuard uiLock;
  mActive.store(0);
  if (mTimer != nullptr) {
    DeleteTimerQueueTimer(S().queue, mTimer, INVALID_HANDLE_VALUE);
    mTimer = nullptr;
  }
  {
    CriticalSectionLock guard(S().lock);
    auto& live = S().live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
  }
  mPending.store(0);
}

void Timer_impl::CALLBACK_TimerFired(void* parameter, BOOL) noexcept {
  auto* timer = static_cast<Timer_impl*>(parameter);
  if (timer->mActive.load() == 0) return;
  uint8_t expected = 0;
  if (!timer->mPending.compare_exchange_strong(expected, 1)) return;  // previous tick not delivered yet
  HWND window = timer->mWindow;
  if (window == nullptr || !PostMessageW(window, kTickMessage, reinterpret_cast<WPARAM>(timer), 0))
    timer->mPending.store(0);
}

void Timer::TickSoon(Timer* timer) {
  if (timer == nullptr) return;
  Timer_impl* impl = nullptr;
  HWND window = nullptr;
  {
    // Only a timer on the live list is touched (found by address: the
    // pointer itself may be stale); it cannot be destroyed while the lock is
    // held (Stop takes it to leave the list).
    CriticalSectionLock guard(S().lock);
    auto& live = S().live;
    const auto found = std::find_if(live.begin(), live.end(), [timer](Timer_impl* t) { return t == timer; });
    if (found == live.end() || (*found)->mActive.load() == 0) return;
    impl = *found;
    uint8_t expected = 0;
    if (!impl->mPending.compare_exchange_strong(expected, 1)) return;  // a tick is on its way
    window = impl->mWindow;
  }
  // Posted outside the lock (the window layer may take the user-interface
  // lock, which comes first). A failed post clears the mark again if the
  // timer is still there.
  if (window != nullptr && PostMessageW(window, kTickMessage, reinterpret_cast<WPARAM>(impl), 0)) return;
  CriticalSectionLock guard(S().lock);
  auto& live = S().live;
  if (std::find(live.begin(), live.end(), impl) != live.end()) impl->mPending.store(0);
}

LRESULT Timer_impl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kTickMessage) return DefWindowProcW(hwnd, msg, wParam, lParam);
  auto* timer = reinterpret_cast<Timer_impl*>(wParam);
  if (timer == nullptr) return 0;
  {
    CriticalSectionLock guard(S().lock);
    auto& live = S().live;
    if (std::find(live.begin(), live.end(), timer) == live.end()) return 0;  // destroyed since the post
    if (timer->mActive.load() == 0) return 0;
  }
  timer->mPending.store(0);
  if (timer->mFunction) timer->mFunction(*timer);
  return 0;
}

HWND Timer_impl::MessageWindow() {
  CriticalSectionLock guard(S().lock);
  return S().window;
}

int Timer_impl::LiveTimers() {
  CriticalSectionLock guard(S().lock);
  return static_cast<int>(S().live.size());
}

}  // namespace ikit
