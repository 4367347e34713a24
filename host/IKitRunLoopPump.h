// ikit::RunLoopPump: the window layer's pump driven by a Linux host's run
// loop (IRunLoop). Linux hosts expect the plug-in's calls into the host on
// the thread that runs their loop, so while a pump is started the layer's own
// message thread pauses and the host's thread pumps instead: a timer at the
// layer's pump period, and an event handler on the display connection's
// descriptor while an editor is on screen. Stopping gives the pumping back
// to the message thread.
// Thread: ui (the host's run-loop thread) for every call. Owns one reference
// to the run loop; the host holds references to this object while it is
// registered.
#pragma once

#include "platform/vst3/FObject.h"
#include "platform/vst3/VstView.h"

namespace ikit {

class RunLoopPump : public Steinberg::FObject,
                    public Steinberg::Linux::ITimerHandler,
                    public Steinberg::Linux::IEventHandler {
 public:
  RunLoopPump() = default;
  ~RunLoopPump() override;

  const char* isA() const override { return "RunLoopPump"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "RunLoopPump") || (askBaseClass && FObject::isTypeOf(name, true));
  }
  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 addRef() override { return FObject::addRef(); }
  Steinberg::uint32 release() override { return FObject::release(); }

  // Registers the timer and pauses the layer's message thread. False (and
  // nothing changed) when the run loop refuses the timer.
  bool Start(Steinberg::Linux::IRunLoop* runLoop);
  // Watches the display connection of `window` (the editor's), replacing the
  // descriptor watched before; null or a window off screen stops watching.
  void Watch(void* window);
  // Unregisters everything and lets the message thread pump again.
  void Stop();
  bool Started() const { return mRunLoop.get() != nullptr; }
  int WatchedFd() const { return mFd; }

  void onTimer() override;
  void onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;

 private:
  void Pump();
  void WatchFd(int fd);

  Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
  void* mWindow = nullptr;
  int mFd = -1;
};

}  // namespace ikit
