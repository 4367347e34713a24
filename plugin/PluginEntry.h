// The library's entry points and the process-wide values they keep: the
// module-use count, the module handle published to editor windows, the
// library's path, and the factory singleton.
// Thread: setup (the host's main thread; no lock, as hosts call these one at a time).
// Owns nothing but the factory pointer (the factory owns itself).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

namespace Steinberg {
class IPluginFactory;
}

#define THUMPKIN_EXPORT extern "C" __attribute__((visibility("default")))

THUMPKIN_EXPORT bool InitDll();
THUMPKIN_EXPORT bool ExitDll();
THUMPKIN_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
// Ends the module's use; once the host is done with it (count 0, no
// factory, no plug-in object) its process-wide objects are freed.
THUMPKIN_EXPORT bool ModuleExit();
THUMPKIN_EXPORT Steinberg::IPluginFactory* GetPluginFactory();

namespace ikit {

// The handle recorded when the library was loaded (the address it was mapped at).
HINSTANCE EntryInstance();
// The handle published by the first InitDll; handed to every editor window.
HINSTANCE ModuleInstance();
// Number of InitDll calls not yet matched by ExitDll.
int32_t ModuleUseCount();
// Path of the library file (from the loader), empty when unknown.
const std::string& ModulePath();
// The handle the host passed to the last ModuleEntry (null before).
void* HostLibraryHandle();

}  // namespace ikit
