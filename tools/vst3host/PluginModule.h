// The loading half of the VST 3 test host: opens a bundle like a real Linux
// host (dlopen, ModuleEntry, GetPluginFactory), creates instances and drives
// them (initialize, buses, setupProcessing, setActive, process in 32 or 64
// bits, state, terminate, release). Thread: any (the caller's: tests and the
// command-line host); one instance is driven by one thread at a time.
// Owns the library handle, the factory reference and each instance's references.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/vst3/MemoryStream.h"
#include "platform/vst3/VstController.h"
#include "platform/vst3/VstView.h"
#include "tools/vst3host/HostObjects.h"

namespace vst3host {

class PluginModule {
 public:
  using InitFn = bool (*)();
  using ModuleEntryFn = bool (*)(void*);
  using ModuleExitFn = bool (*)();
  using FactoryFn = IPluginFactory* (*)();

  PluginModule() = default;
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;
  ~PluginModule() { Unload(); }

  // Accepts "Name.vst3" (the bundle directory) or a path to the .so itself.
  // The file is checked against its program headers first (ElfCheck.h), so a
  // truncated library is refused instead of crashing the host.
  // On failure returns false and sets error().
  bool Load(const std::string& bundleOrLibrary);
  void Unload();
  bool loaded() const { return mHandle != nullptr; }
  const std::string& error() const { return mError; }
  const std::string& libraryPath() const { return mLibraryPath; }
  // The loader's handle (tests look up symbols with it).
  void* handle() const { return mHandle; }

  // The factory (borrowed; the module holds one reference).
  IPluginFactory* factory() const { return mFactory; }
  // Raw entry points, for tests of the module counting.
  InitFn initDll = nullptr;
  InitFn exitDll = nullptr;
  ModuleEntryFn moduleEntry = nullptr;
  ModuleExitFn moduleExit = nullptr;
  FactoryFn getPluginFactory = nullptr;

  // Resolves a bundle directory to the library inside it.
  static std::string LibraryPathOf(const std::string& bundleOrLibrary);

 private:
  void* mHandle = nullptr;
  IPluginFactory* mFactory = nullptr;
  std::string mError;
  std::string mLibraryPath;
};

// One plug-in instance created from a factory, with its host objects.
class PluginInstance {
 public:
  PluginInstance() = default;
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;
  ~PluginInstance() { Destroy(); }

  // createInstance(class, IComponent) and the queries for the other halves.
  bool Create(IPluginFactory* factory, const char* classId, std::string* error = nullptr);
  // initialize with the host application, then setComponentHandler.
  tresult Initialize();
  // setupProcessing + setActive(true) + setProcessing(true); the blocks that
  // follow are processed in `mode` (kRealtime or kOffline).
  tresult Prepare(double sampleRate, int32 maxBlock, int32 sampleSize, int32 mode = kRealtime);
  void Unprepare();
  // terminate (if initialized) and release every interface.
  void Destroy();

  // Runs one block. Outputs are (channels x numSamples) of the chosen size.
  struct Block {
    int32 numSamples = 0;
    int32 sampleSize = kSample32;
    ParameterChanges* params = nullptr;
    EventList* inputEvents = nullptr;
    EventList* outputEvents = nullptr;
    ProcessContext* context = nullptr;
    int32 outputChannels = 2;
    int32 inputChannels = 2;
    int32 numInputBuses = 1;          // 0: the host passes no input bus
    bool nullOutputPointers = false;  // the output bus carries no pointer array
  };
  tresult Process(const Block& block);
  // Buffers of the last Process call.
  std::vector<std::vector<float>> out32, in32;
  std::vector<std::vector<double>> out64, in64;

  // getState into a new memory stream; empty on failure.
  std::vector<uint8> GetState(tresult* result = nullptr);
  tresult SetState(const std::vector<uint8>& bytes);

  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
  HostApplication* host = nullptr;
  ComponentHandler* handler = nullptr;
  bool initialized = false;
  int32 processMode = kRealtime;  // of the last Prepare
  // The name the host application reports (set before Create).
  std::u16string hostName = u"Thumpkin Test Host";
};

}  // namespace vst3host
