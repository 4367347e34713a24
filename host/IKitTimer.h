// ikit::Timer: the plug-in's 20 ms idle timer. A timer-queue thread only
// marks a tick pending and posts message 0xC4F3 to a process-wide
// message-only window; that window's procedure runs the timer function on the
// thread that pumps the window (the user-interface thread). Ticks coalesce:
// at most one message is in flight per timer, and a message for a timer that
// has been stopped since is ignored. Any thread may ask for the next tick at
// once (TickSoon: a render worker that has finished).
// Thread: ui (or the host's setup thread) constructs and stops it.
// Owns its timer-queue timer; the window, class and timer queue are
// process-wide and live until the process ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/win/Windows.h"

namespace ikit {

class Timer {
 public:
  using ITimerFunction = std::function<void(Timer&)>;
  static constexpr UINT kTickMessage = 0xC4F3;
  static constexpr DWORD kPeriodMs = 20;

  virtual ~Timer() = default;
  virtual void Stop() = 0;

  // A running timer, or an inactive one when the platform refused (the
  // plug-in then works without idle ticks).
  static Timer* Create(ITimerFunction function);

  // Any thread: the timer's next tick is delivered now rather than at the
  // end of its period (coalesced with one already on its way). Nothing when
  // the timer is null, stopped or destroyed, so a pointer taken earlier on
  // the user-interface thread stays safe to pass.
  static void TickSoon(Timer* timer);
};

class Timer_impl final : public Timer {
 public:
  explicit Timer_impl(ITimerFunction function);
  ~Timer_impl() override;
  void Stop() override;

  bool IsActive() const noexcept { return mActive.load() != 0; }
  bool IsPending() const noexcept { return mPending.load() != 0; }

  // The process-wide message window (null until the first timer made it).
  static HWND MessageWindow();
  // Number of timers in the live list.
  static int LiveTimers();

 private:
  friend class Timer;
  static void CALLBACK_TimerFired(void* parameter, BOOL) noexcept;
  static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HANDLE mTimer = nullptr;
  HWND mWindow = nullptr;
  std::atomic<uint8_t> mActive{0};
  std::atomic<uint8_t> mPending{0};
  ITimerFunction mFunction;
};

}  // namespace ikit
