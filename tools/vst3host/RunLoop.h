// The test host's run loop (Linux::IRunLoop), as Linux hosts hand it to
// plug-ins through the plug frame (and some through the factory's host
// context): event handlers on file descriptors and timers, run on the thread
// that calls Run. Every registration and unregistration is recorded, with
// the answers the SDK's example host gives (kInvalidArgument for a null
// handler, a descriptor already watched or a zero period; kResultFalse for an
// unknown handler).
// Thread: any for registrations (guarded); handlers are called on the
// thread that runs the loop. Holds one reference to each registered handler.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst3/FObject.h"
#include "platform/vst3/VstView.h"

namespace vst3host {

using namespace Steinberg;

class RunLoop : public FObject, public Linux::IRunLoop {
 public:
  ~RunLoop() override;
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }

  tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
  tresult unregisterEventHandler(Linux::IEventHandler* handler) override;
  tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
  tresult unregisterTimer(Linux::ITimerHandler* handler) override;

  // Runs the loop on the calling thread until `done` answers true (checked
  // after every round) or `maxMs` have passed; true when `done` was met.
  bool RunUntil(const std::function<bool()>& done, int maxMs);
  void RunFor(int ms) { RunUntil([] { return false; }, ms); }

  size_t EventHandlerCount() const;
  size_t TimerCount() const;
  std::vector<int> WatchedFds() const;
  std::vector<std::string> Calls() const;
  // Calls of the handlers: how many, and on which threads.
  int HandlerCalls() const;
  std::vector<std::thread::id> HandlerThreads() const;

 private:
  struct Watch {
    Linux::IEventHandler* handler;
    int fd;
  };
  struct Timer {
    Linux::ITimerHandler* handler;
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
  };
  void Record(const std::string& entry);
  void NoteHandlerCall();

  mutable std::mutex mLock;
  std::vector<Watch> mWatches;
  std::vector<Timer> mTimers;
  std::vector<std::string> mCalls;
  int mHandlerCalls = 0;
  std::vector<std::thread::id> mHandlerThreads;
};

}  // namespace vst3host
