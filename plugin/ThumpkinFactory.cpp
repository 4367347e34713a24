// The plug-in factory: records, registration and instance creation.
// Thread: setup (the host's main thread); instance creation from any host thread.
#include "plugin/ThumpkinFactory.h"

#include <mutex>
#include <new>

#include "host/IKitRunLoopPump.h"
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

const Steinberg::PFactoryInfo& ThumpkinFactoryInfo() {
  static const Steinberg::PFactoryInfo info = [] {
    Steinberg::PFactoryInfo i{};
    Steinberg::CopyFixed8(i.vendor, sizeof i.vendor, "Velmor");
    Steinberg::CopyFixed8(i.url, sizeof i.url, "https://velmor.example/thumpkin");
    Steinberg::CopyFixed8(i.email, sizeof i.email, "thumpkin@velmor.example");
    i.flags = Steinberg::PFactoryInfo::kUnicode;
    return i;
  }();
  return info;
}

const Steinberg::PClassInfo2& ThumpkinClassInfo() {
  // Built once per process; C++ guarantees a thread-safe one-time initialisation.
  static const Steinberg::PClassInfo2 info = [] {
    Steinberg::PClassInfo2 c{};
    const uint8_t prefix[8] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F};
    std::memcpy(c.cid, prefix, 8);
    const uint32_t codes[2] = {ThumpkinDemo::kMakerCode, ThumpkinDemo::kPlugCode};
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < 4; ++b) c.cid[8 + 4 * k + b] = static_cast<char>(codes[k] >> (24 - 8 * b));
    c.cardinality = Steinberg::PClassInfo::kManyInstances;
    Steinberg::CopyFixed8(c.category, sizeof c.category, "Audio Module Class");
    Steinberg::CopyFixed8(c.name, sizeof c.name, "Thumpkin Demo");
    c.classFlags = Steinberg::Vst::kSimpleModeSupported;
    Steinberg::CopyFixed8(c.subCategories, sizeof c.subCategories, "Instrument");
    Steinberg::CopyFixed8(c.vendor, sizeof c.vendor, "");
    Steinberg::CopyFixed8(c.version, sizeof c.version, "2.8.2");
    Steinberg::CopyFixed8(c.sdkVersion, sizeof c.sdkVersion, "VST 3.7.14");
    return c;
  }();
  return info;
}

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
