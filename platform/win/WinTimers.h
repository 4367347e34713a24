// Timers of the Win32 stand-in: timer queues (callbacks on the layer's
// timer-queue thread) and window timers (WM_TIMER through the message queue).
// Times are milliseconds of the stand-in clock (GetTickCount64). On the
// manual test clock no thread fires timer-queue timers: the test pump
// (standin::win::PumpMessages) or RunDueTimerQueueTimers runs the due ones.
// Thread: any. Timer-queue callbacks must return quickly (they only post).
#pragma once

#include "platform/win/WinMessages.h"

using WAITORTIMERCALLBACK = void (*)(void* parameter, BOOL timerOrWaitFired);

constexpr ULONG WT_EXECUTEDEFAULT = 0x00000000;
constexpr ULONG WT_EXECUTEINTIMERTHREAD = 0x00000020;
constexpr ULONG WT_EXECUTEONLYONCE = 0x00000008;

// Null on failure (scripted "CreateTimerQueue").
HANDLE CreateTimerQueue();
// completionEvent INVALID_HANDLE_VALUE: waits for running callbacks.
BOOL DeleteTimerQueueEx(HANDLE timerQueue, HANDLE completionEvent);
BOOL DeleteTimerQueue(HANDLE timerQueue);
// First call after dueTimeMs, then every periodMs (0: once). A null queue
// means the process's default queue. Missed periods are skipped, not queued.
BOOL CreateTimerQueueTimer(HANDLE* newTimer, HANDLE timerQueue, WAITORTIMERCALLBACK callback, void* parameter,
                           DWORD dueTimeMs, DWORD periodMs, ULONG flags);
BOOL ChangeTimerQueueTimer(HANDLE timerQueue, HANDLE timer, ULONG dueTimeMs, ULONG periodMs);
// completionEvent INVALID_HANDLE_VALUE: returns only after a running callback
// has returned (unless called from inside that callback); null: no wait.
BOOL DeleteTimerQueueTimer(HANDLE timerQueue, HANDLE timer, HANDLE completionEvent);

// Window timers: WM_TIMER is produced by the queue of the window's thread when
// no posted message waits, at most once per period (not queued up). With
// hwnd null the timer belongs to the calling thread and the id is chosen.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

namespace standin::win {
// Runs, on the calling thread, the timer-queue callbacks that are due now on
// the stand-in clock (each at most once). Returns how many ran.
int RunDueTimerQueueTimers();
// Number of live timer-queue timers (tests check clean-up with it).
int LiveTimerQueueTimers();
}  // namespace standin::win
