// The bundle's only own source: it references the exported functions so the
// linker takes them (and everything they reach) from the static libraries.
// Besides the five VST 3 entry points, the window layer's display table lets
// the command-line host find and read the headless editor window.
// Thread: any (data only). Owns nothing.
#include "plugin/PluginEntry.h"
#include "platform/win/WinDisplay.h"

namespace {
[[maybe_unused]] __attribute__((used)) void* const kEntryPoints[] = {
    reinterpret_cast<void*>(&GetPluginFactory), reinterpret_cast<void*>(&ModuleEntry),
    reinterpret_cast<void*>(&ModuleExit),       reinterpret_cast<void*>(&InitDll),
    reinterpret_cast<void*>(&ExitDll),          reinterpret_cast<void*>(&ThumpkinGetStandInDisplay),
};
}  // namespace
