// The library's entry points: module counting, load-time module record, the
// factory export and, at the module's exit, the end of its process-wide
// objects. Thread: setup (the host's main thread).
#include "plugin/PluginEntry.h"

#include <dlfcn.h>

#include <atomic>

#include "platform/common/ModuleObjects.h"
#include "platform/kit/KitTypeface.h"
#include "platform/win/WinMessageThread.h"
#include "plugin/ThumpkinDemo.h"
#include "plugin/ThumpkinFactory.h"

namespace {

HINSTANCE gEntryInstance = nullptr;
HINSTANCE gModuleInstance = nullptr;
std::atomic<int32_t> gModuleUseCount{0};
void* gHostLibraryHandle = nullptr;

std::string& ModulePathStorage() {
  static std::string path;
  return path;
}

// Two libraries the bundle brings in stay loaded once it was loaded, so that
// a host that loads and unloads it again and again loses nothing at each
// round. FFTW keeps its planner's tables until the library goes, and the
// call that frees them (fftw_cleanup) would make every plan of the process
// undefined, those of a host or another plug-in that uses FFTW too; pixman
// allocates its tables when it is loaded and never frees them. A library
// already kept (or not loaded) is left as it is.
void KeepLeakyLibrariesLoaded() {
  for (const char* name : {"libfftw3.so.3", "libpixman-1.so.0"})
    if (void* handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
}

// The 2D library keeps the font faces an editor drew with in its caches
// after the editor went, and releasing one calls this library's code: it is
// made to let them go while the library is mapped. Should it keep one all
// the same, the library stays loaded for the process's life, since that
// call would otherwise jump into unmapped code and crash the host.
void ReleaseFontsOrStayLoaded() {
  if (kit::Typeface::LetCairoReleaseHeldFaces() || ModulePathStorage().empty()) return;
  if (void* handle = dlopen(ModulePathStorage().c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
}

// Stands in for the Windows entry point's process attach: records where the
// library was mapped and its file path.
__attribute__((constructor)) void RecordModuleOnLoad() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&RecordModuleOnLoad), &info) != 0) {
    gEntryInstance = static_cast<HINSTANCE>(info.dli_fbase);
    if (info.dli_fname) ModulePathStorage() = info.dli_fname;
  }
  KeepLeakyLibrariesLoaded();
}

}  // namespace

namespace ikit {
HINSTANCE EntryInstance() { return gEntryInstance; }
HINSTANCE ModuleInstance() { return gModuleInstance; }
int32_t ModuleUseCount() { return gModuleUseCount.load(); }
const std::string& ModulePath() { return ModulePathStorage(); }
void* HostLibraryHandle() { return gHostLibraryHandle; }
}  // namespace ikit

bool InitDll() {
  if (++gModuleUseCount == 1) gModuleInstance = gEntryInstance;
  return true;
}

bool ExitDll() {
  // Nothing is released here: objects may outlive the count in some hosts.
  return --gModuleUseCount >= 0;
}

bool ModuleEntry(void* sharedLibraryHandle) {
  gHostLibraryHandle = sharedLibraryHandle;
  if (gEntryInstance == nullptr) RecordModuleOnLoad();
  // Inside a host the window layer pumps its own message thread (idle timer,
  // state loads), started with the first plug-in object.
  standin::win::EnableMessageThread(true);
  return InitDll();
}

bool ModuleExit() {
  const bool counted = ExitDll();
  // The host is done with the module once its count is back at 0 and neither
  // the factory nor a plug-in object is left: the layer's message thread
  // ends and the process-wide objects are freed, so that unloading the
  // library loses nothing. A later ModuleEntry starts again from scratch.
  if (gModuleUseCount.load() <= 0 && !ikit::PluginFactoryAlive() && ThumpkinDemo::LiveInstances() == 0) {
    standin::win::EndMessageThread();
    standin::FreeModuleObjects();
    ReleaseFontsOrStayLoaded();
  }
  return counted;
}

Steinberg::IPluginFactory* GetPluginFactory() { return ikit::AcquirePluginFactory(); }
