// The layer's pump on a host's run loop.
// Thread: ui (the host's run-loop thread).
#include "host/IKitRunLoopPump.h"

#include "platform/win/WinMessageThread.h"
#include "platform/win/WinScreen.h"

namespace ikit {

using namespace Steinberg;

RunLoopPump::~RunLoopPump() { Stop(); }

tresult RunLoopPump::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (QueryAs<Linux::ITimerHandler>(this, iid, obj) || QueryAs<Linux::IEventHandler>(this, iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

bool RunLoopPump::Start(Linux::IRunLoop* runLoop) {
  if (runLoop == nullptr || Started()) return false;
  if (runLoop->registerTimer(this, standin::win::kPumpPeriodMs) != kResultTrue) return false;
  mRunLoop.reset(runLoop);
  standin::win::PauseMessageThread();
  return true;
}

void RunLoopPump::Watch(void* window) {
  mWindow = window;
  WatchFd(window ? standin::win::ScreenEventFd(static_cast<HWND>(window)) : -1);
}

void RunLoopPump::WatchFd(int fd) {
  if (!Started() || fd == mFd) return;
  if (mFd >= 0) mRunLoop->unregisterEventHandler(this);
  mFd = -1;
  if (fd >= 0 && mRunLoop->registerEventHandler(this, fd) == kResultTrue) mFd = fd;
}

void RunLoopPump::Stop() {
  if (!Started()) return;
  WatchFd(-1);
  mWindow = nullptr;
  mRunLoop->unregisterTimer(this);
  mRunLoop.reset();
  standin::win::ResumeMessageThread();
}

void RunLoopPump::Pump() {
  if (!Started()) return;
  IPtr<RunLoopPump> keep(this);  // a host call made while pumping may stop us
  standin::win::PumpLayerQueue();
  // The display may have dropped the connection: never leave a closed
  // descriptor with the host.
  if (mWindow) WatchFd(standin::win::ScreenEventFd(static_cast<HWND>(mWindow)));
}

void RunLoopPump::onTimer() { Pump(); }

void RunLoopPump::onFDIsSet(Linux::FileDescriptor) { Pump(); }

}  // namespace ikit
