// The plug-in factory: records, registration and instance creation.
// Thread: setup (the host's main thread); instance creation from any host thread.
#include "plugin/ThumpkinFactory.h"

#include <mutex>
#include <new>

#include "host/IKitRunLoopPump.h"
#include "plugin/ThumpkinClassRecords.h"
#include "plugin/ThumpkinDemo.h"
#include "platform/vst3/PluginFactory.h"
#include "platform/vst3/VstProcessing.h"
#include "platform/vst3/VstText.h"
#include "platform/win/WinSync.h"

namespace ikit {

namespace {

// The process-wide factory; cleared by the factory's destructor.
class ThumpkinPluginFactory;
ThumpkinPluginFactory* gPluginFactory = nullptr;

class ThumpkinPluginFactory : public Steinberg::CPluginFactory {
 public:
  using CPluginFactory::CPluginFactory;
  ~ThumpkinPluginFactory() override {
    if (mPump) mPump->Stop();
    if (gPluginFactory == this) gPluginFactory = nullptr;
  }

  // A host context with a run loop: the layer pumps from it (and the
  // plug-in's calls into the host come on its thread) for as long as the
  // host keeps that context, editor or not.
  Steinberg::tresult setHostContext(Steinberg::FUnknown* context) override {
    if (mPump) mPump->Stop();
    mPump.reset();
    const Steinberg::tresult result = CPluginFactory::setHostContext(context);
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> loop = Steinberg::QueryFrom<Steinberg::Linux::IRunLoop>(context);
    Steinberg::IPtr<RunLoopPump> pump(new RunLoopPump(), false);
    if (loop && pump->Start(loop.get())) mPump = pump;
    return result;
  }

 private:
  Steinberg::IPtr<RunLoopPump> mPump;
};

// Serialises instance creation. Built once, thread-safely, on first use and
// deleted at process exit (a lazily created lock without a guard could be
// created twice by two host threads).
class InstanceLock {
 public:
  InstanceLock() { InitializeCriticalSection(&mSection); }
  ~InstanceLock() { DeleteCriticalSection(&mSection); }
  void Enter() { EnterCriticalSection(&mSection); }
  void Leave() { LeaveCriticalSection(&mSection); }
  static InstanceLock& Get() {
    static InstanceLock lock;
    return lock;
  }

 private:
  CRITICAL_SECTION mSection{};
};

Steinberg::FUnknown* CreateInstance(void*) {
  InstanceLock& lock = InstanceLock::Get();
  lock.Enter();
  ThumpkinDemo* plugin = nullptr;
  try {
    plugin = new ThumpkinDemo(InstanceInfo{});
  } catch (...) {
    plugin = nullptr;  // construction undid itself; the host gets no instance
  }
  lock.Leave();
  if (plugin == nullptr) return nullptr;
  return static_cast<Steinberg::Vst::IAudioProcessor*>(plugin);
}

}  // namespace

bool PluginFactoryAlive() { return gPluginFactory != nullptr; }

Steinberg::IPluginFactory* AcquirePluginFactory() {
  if (gPluginFactory != nullptr) {
    gPluginFactory->addRef();
    return gPluginFactory;
  }
  auto* factory = new (std::nothrow) ThumpkinPluginFactory(ThumpkinFactoryInfo());
  if (factory == nullptr) return nullptr;
  gPluginFactory = factory;
  factory->registerClass(ThumpkinClassInfo(), &CreateInstance);
  return factory;
}

}  // namespace ikit
