// The window layer's user-interface thread control: the user-interface lock,
// the layer's own message thread (inside a host), and the pump tests call.
// Thread: any. The user-interface lock is held by whoever dispatches a
// message; host threads that call into user-interface code take it too. The
// audio thread never takes it.
#pragma once

#include <cstdint>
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
// Disables the thread and returns once no message loop runs any more (also
// one detached because its last user left inside a message it dispatched).
// Not on the message thread.
void EndMessageThread();
bool MessageThreadEnabled();
void AddMessageThreadUser();
void RemoveMessageThreadUser();
bool MessageThreadRunning();
DWORD MessageThreadId();  // 0 while not running

// Hosts with a run loop of their own (Linux VST 3 hosts) want the plug-in's
// calls on the thread that runs it. While paused (counted: as many resumes as
// pauses), the message thread dispatches nothing and the host's run loop
// pumps the layer's queue with PumpLayerQueue. Pause returns once a message
// the thread was dispatching has finished (it takes the user-interface lock
// once); a thread started while paused starts parked. Resume lets it pump
// again.
void PauseMessageThread();
void ResumeMessageThread();
bool MessageThreadPaused();

// How long a queued message or display event waits at most while a display
// connection is open (the period of a host's run-loop timer, too).
constexpr uint32_t kPumpPeriodMs = 10;

// One pass of the layer's pump on the calling thread, for a host's run loop:
// display events, then the messages of the layer's queue (adopted by the
// calling thread for the pass) while the message thread is paused, or of the
// calling thread's own queue while no message thread is enabled. Nothing
// while the message thread runs unpaused (it pumps). Dispatches at most
// `maxMessages`; returns the number of messages handled.
int PumpLayerQueue(int maxMessages = 200);

// Test pump, on the calling thread: runs the timer-queue timers that are due
// on the manual stand-in clock (their callbacks run here in place of the
// timer-queue thread), delivers pending display events, then dispatches the
// messages of the calling thread's queue until it is empty (window timers
// that are due included). Dispatches at most `maxMessages`. Returns the
// number dispatched.
int PumpMessages(int maxMessages = 10000);

}  // namespace standin::win

// Earlier name of the layer's namespace, kept for code written against it.
namespace winstandin = standin::win;
