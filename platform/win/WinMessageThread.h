// The window layer's user-interface thread control: the user-interface lock,
// the layer's own message thread (inside a host), and the pump tests call.
// Thread: any. The user-interface lock is held by whoever dispatches a
// message; host threads that call into user-interface code take it too. The
// audio thread never takes it.
#pragma once

#include <mutex>

#include "platform/win/WinTypes.h"

namespace standin::win {

// Re-entrant. Never take it on the audio thread.
std::recursive_mutex& UserInterfaceLock();
bool HoldsUserInterfaceLock();  // by the calling thread

class UserInterfaceLockGuard {
 public:
  UserInterfaceLockGuard();
  ~UserInterfaceLockGuard();
  UserInterfaceLockGuard(const UserInterfaceLockGuard&) = delete;
  UserInterfaceLockGuard& operator=(const UserInterfaceLockGuard&) = delete;
};

// The layer's message thread pumps timers, posted messages and paints of the
// windows created while it runs (the layer's queue). It runs only when
// enabled (the bundle's module entry enables it; tests leave it off and pump
// themselves) and while at least one user (plug-in object) is registered:
// started with the first user, stopped (and joined) with the last.
void EnableMessageThread(bool enabled);
bool MessageThreadEnabled();
void AddMessageThreadUser();
void RemoveMessageThreadUser();
bool MessageThreadRunning();
DWORD MessageThreadId();  // 0 while not running

// Test pump, on the calling thread: runs the timer-queue timers that are due
// on the manual stand-in clock (their callbacks run here in place of the
// timer-queue thread), then dispatches the messages of the calling thread's
// queue until it is empty (window timers that are due included). Dispatches
// at most `maxMessages`. Returns the number dispatched.
int PumpMessages(int maxMessages = 10000);

}  // namespace standin::win

// Earlier name of the layer's namespace, kept for code written against it.
namespace winstandin = standin::win;
