// Embedded resources of the Win32 stand-in: the module's images, icons and
// fonts (the table the build compiles from img/) found by type and name.
// Thread: any. The table is constant; test modules added through the control
// below are guarded by a lock.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"

using ENUMRESNAMEPROCW = BOOL (*)(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);

// A numeric resource id passed where a name is expected (the high bits are 0).
inline bool IS_INTRESOURCE(const void* name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// Calls `proc` for each string-named resource of `type` (compared without
// regard to ASCII letter case) until it returns FALSE. Returns FALSE when the
// module has no resource of that type or the callback stopped the walk.
BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param);
// The resource of that name and type (both compared without ASCII case), or null.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's bytes; they stay valid for the life of the process.
LPVOID LockResource(HGLOBAL loaded);

namespace standin::win {

// Every module handle reads the library's embedded table unless a test gave
// that handle resources of its own; those replace the table for that handle.
// Names and types are stored as given (names usually with their quotation marks).
void AddModuleResource(HMODULE module, std::string_view type, std::string_view name,
                       std::vector<uint8_t> bytes);
void ClearModuleResources();

}  // namespace standin::win
