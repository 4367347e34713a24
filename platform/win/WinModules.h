// Loading of system libraries and lookup of their exports by name
// (LoadLibraryA/W, GetProcAddress, FreeLibrary). The stand-in knows a fixed
// set of system modules; exports are the layer's own functions, registered by
// the layer that implements them. Tests can make a module missing.
// Thread: any (one internal lock).
#pragma once

#include "platform/win/WinTypes.h"

using FARPROC = intptr_t (*)();

// Known modules: "gdi32.dll", "user32.dll", "kernel32.dll", "vulkan-1.dll",
// "opengl32.dll" (names compared without regard to case). Unknown or missing
// modules give null with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryW(LPCWSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

namespace standin::win {

// Publishes `address` as the export `name` of `module` (replacing an earlier one).
void RegisterModuleExport(const char* module, const char* name, void* address);
// A missing module fails to load; a hidden export is not found.
void SetModuleMissing(const char* module, bool missing);
void SetExportHidden(const char* module, const char* name, bool hidden);
// Loads not yet matched by FreeLibrary, per module (for leak checks).
int ModuleLoadCount(const char* module);
// Forgets missing/hidden marks (registered exports stay).
void ResetModules();

}  // namespace standin::win
