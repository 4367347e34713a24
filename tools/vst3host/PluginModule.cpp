// Loading a VST 3 bundle and driving one instance through the host calls.
// Thread: any (the caller's).
#include "tools/vst3host/PluginModule.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "tools/vst3host/ElfCheck.h"

namespace vst3host {

// Turns a bundle path into a loaded library with a factory, then drives one plug-in instance made
// from that factory. Load resolves and checks the path, opens the library and runs its entry point
// before asking for the factory; Unload goes the opposite way. An instance goes through Create,
// Initialize, Prepare, Process and Unprepare, and Destroy drops its references. Plug-in code lives
// in the mapped library, so each instance must be destroyed before its module is unloaded.
std::string PluginModule::LibraryPathOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const size_t slash = dir.find_last_of('/');
    std::string name = slash == std::string::npos ? dir : dir.substr(slash + 1);
    // "/p/Kick.vst3/" has become "/p/Kick.vst3" by now, so the name is "Kick" and the result
    // "/p/Kick.vst3/Contents/x86_64-linux/Kick.so". A directory named just ".vst3" keeps its name,
    // which would otherwise be empty.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
    return dir + "/Contents/x86_64-linux/" + name + ".so";
  }
  return path;
}

bool PluginModule::Load(const std::string& bundleOrLibrary) {
  // A second Load first gives back the earlier factory and handle, even if the new path then
  // fails.
  Unload();
  mError.clear();
  mLibraryPath = LibraryPathOf(bundleOrLibrary);
  // A library cut short would be mapped anyway and fault on first touch.
  if (std::string why = CheckLoadableLibrary(mLibraryPath); !why.empty()) {
    mError = std::move(why);
    return false;
  }
#ifdef THUMPKIN_KEEP_UNLOADED_CODE
  // Sanitizer builds: a leak report names no frame of an unmapped library.
  constexpr int kKeepMapped = RTLD_NODELETE;
#else
  constexpr int kKeepMapped = 0;
#endif
  // RTLD_LOCAL keeps the plug-in's symbols from resolving those of libraries loaded later.
  mHandle = dlopen(mLibraryPath.c_str(), RTLD_LAZY | RTLD_LOCAL | kKeepMapped);
  if (mHandle == nullptr) {
    // dlerror clears its message when read, so it is called once; it may return null, which
    // std::string must not be given.
    const char* why = dlerror();
    mError = std::string("cannot open ") + mLibraryPath + ": " + (why ? why : "unknown error");
    return false;
  }
  moduleEntry = reinterpret_cast<ModuleEntryFn>(dlsym(mHandle, "ModuleEntry"));
  moduleExit = reinterpret_cast<ModuleExitFn>(dlsym(mHandle, "ModuleExit"));
  getPluginFactory = reinterpret_cast<FactoryFn>(dlsym(mHandle, "GetPluginFactory"));
  // These two are optional: they may stay null, as the check below leaves them out.
  initDll = reinterpret_cast<InitFn>(dlsym(mHandle, "InitDll"));
  exitDll = reinterpret_cast<InitFn>(dlsym(mHandle, "ExitDll"));
  if (!moduleEntry || !moduleExit || !getPluginFactory) {
    mError = mLibraryPath + " lacks ModuleEntry, ModuleExit or GetPluginFactory";
    dlclose(mHandle);
    mHandle = nullptr;
    return false;
  }
  // When the entry call fails, the exit call is not made; nulling mHandle also keeps Unload from
  // making it.
  if (!moduleEntry(mHandle)) {
    mError = "ModuleEntry failed";
    dlclose(mHandle);
    mHandle = nullptr;
    return false;
  }
  mFactory = getPluginFactory();
  if (mFactory == nullptr) {
    mError = "GetPluginFactory returned no factory";
    // The entry call succeeded here, so it is paired with an exit call before the library closes.
    moduleExit();
    dlclose(mHandle);
    mHandle = nullptr;
    return false;
  }
  return true;
}

void PluginModule::Unload() {
  // The factory's release runs code in the library, so it comes before ModuleExit and dlclose.
  if (mFactory) {
    mFactory->release();
    mFactory = nullptr;
  }
  if (mHandle) {
    if (moduleExit) moduleExit();
    dlclose(mHandle);
    mHandle = nullptr;
  }
}

bool PluginInstance::Create(IPluginFactory* factory, const char* classId, std::string* error) {
  Destroy();
  if (factory == nullptr) {
    if (error) *error = "no factory";
    return false;
  }
  void* obj = nullptr;
  if (factory->createInstance(classId, IComponent::iid.data, &obj) != kResultOk || obj == nullptr) {
    if (error) *error = "createInstance refused the class";
    return false;
  }
  component = static_cast<IComponent*>(obj);
  obj = nullptr;
  // Each successful query adds a reference of its own, which is why Destroy releases all three
  // pointers separately.
  if (component->queryInterface(IAudioProcessor::iid.data, &obj) == kResultOk) processor = static_cast<IAudioProcessor*>(obj);
  obj = nullptr;
  if (component->queryInterface(IEditController::iid.data, &obj) == kResultOk)
    controller = static_cast<IEditController*>(obj);
  if (processor == nullptr || controller == nullptr) {
    if (error) *error = "the component answers no IAudioProcessor or IEditController";
    // Copes with a half-filled instance: null pointers are skipped and terminate is not called.
    Destroy();
    return false;
  }
  host = new HostApplication(hostName);
  handler = new ComponentHandler();
  return true;
}

tresult PluginInstance::Initialize() {
  if (component == nullptr) return kNotInitialized;
  const tresult r = component->initialize(static_cast<IHostApplication*>(host));
  // initialized stays false on failure, so Destroy releases the component without terminating it.
  if (r != kResultOk) return r;
  initialized = true;
  controller->setComponentHandler(static_cast<IComponentHandler*>(handler));
  return kResultOk;
}

// Needs a successful Create, as the pointers are used unchecked. Stops at the first step that
// fails, but the result of setProcessing is not looked at.
tresult PluginInstance::Prepare(double sampleRate, int32 maxBlock, int32 sampleSize, int32 mode) {
  processMode = mode;
  ProcessSetup setup{mode, sampleSize, maxBlock, sampleRate};
  tresult r = processor->setupProcessing(setup);
  if (r != kResultOk) return r;
  r = component->setActive(1);
  if (r != kResultOk) return r;
  processor->setProcessing(1);
  return kResultOk;
}

void PluginInstance::Unprepare() {
  // Reverse order of Prepare: processing stops before the component is deactivated.
  if (processor) processor->setProcessing(0);
  if (component) component->setActive(0);
}

void PluginInstance::Destroy() {
  // The controller lets go of the handler before terminate, and the host objects are released
  // last, so they outlive the plug-in's own shutdown calls.
  if (controller && initialized) controller->setComponentHandler(nullptr);
  if (component && initialized) component->terminate();
  initialized = false;
  if (controller) controller->release();
  if (processor) processor->release();
  if (component) component->release();
  controller = nullptr;
  processor = nullptr;
  component = nullptr;
  if (handler) handler->release();
  if (host) host->release();
  handler = nullptr;
  host = nullptr;
}

tresult PluginInstance::Process(const Block& b) {
  // A negative count gives empty buffers, while the plug-in still receives the raw number: -1
  // yields n = 0 but data.numSamples = -1.
  const auto n = static_cast<size_t>(std::max(b.numSamples, 0));
  std::vector<float*> in32p, out32p;
  std::vector<double*> in64p, out64p;
  in32.assign(static_cast<size_t>(b.inputChannels), std::vector<float>(n, 0.f));
  // Outputs start at 0.25 rather than silence, so samples the plug-in never writes can be told
  // from zeros it wrote.
  out32.assign(static_cast<size_t>(b.outputChannels), std::vector<float>(n, 0.25f));
  in64.assign(static_cast<size_t>(b.inputChannels), std::vector<double>(n, 0.0));
  out64.assign(static_cast<size_t>(b.outputChannels), std::vector<double>(n, 0.25));
  // Pointers are taken only after every buffer has its final size, since a later resize could
  // leave them dangling.
  for (auto& c : in32) in32p.push_back(c.data());
  for (auto& c : out32) out32p.push_back(c.data());
  for (auto& c : in64) in64p.push_back(c.data());
  for (auto& c : out64) out64p.push_back(c.data());
  AudioBusBuffers in{}, out{};
  in.numChannels = b.inputChannels;
  out.numChannels = b.outputChannels;
  if (b.sampleSize == kSample64) {
    in.channelBuffers64 = in64p.data();
    out.channelBuffers64 = out64p.data();
  } else {
    in.channelBuffers32 = in32p.data();
    out.channelBuffers32 = out32p.data();
  }
  ProcessData data{};
  data.processMode = processMode;
  data.symbolicSampleSize = b.sampleSize;
  data.numSamples = b.numSamples;
  data.numInputs = b.numInputBuses;
  data.numOutputs = 1;
  data.inputs = b.numInputBuses > 0 ? &in : nullptr;
  if (b.nullOutputPointers) out.channelBuffers32 = nullptr;
  data.outputs = &out;
  data.inputParameterChanges = b.params;
  data.inputEvents = b.inputEvents;
  data.outputEvents = b.outputEvents;
  data.processContext = b.context;
  return processor->process(data);
}

std::vector<uint8> PluginInstance::GetState(tresult* result) {
  auto* stream = new MemoryStream();
  const tresult r = component->getState(stream);
  if (result) *result = r;
  // The bytes are copied out before the release below, which may end the stream.
  std::vector<uint8> bytes = r == kResultOk ? stream->bytes() : std::vector<uint8>{};
  stream->release();
  return bytes;
}

tresult PluginInstance::SetState(const std::vector<uint8>& bytes) {
  auto* stream = new MemoryStream(bytes.data(), static_cast<int64>(bytes.size()));
  const tresult r = component->setState(stream);
  stream->release();
  return r;
}

}  // namespace vst3host
