// Finding images, icons and fonts by name: an embedded resource of the module
// (names compared without regard to letter case) or else a file on disk, and
// reading an embedded resource's bytes.
// Thread: any (no state of its own); called on the user-interface thread.
#pragma once

#include "foundation/HeapBuffer.h"
#include "platform/win/WinTypes.h"

namespace ikit::igfx {

// Where a resource name resolved to.
enum EResourceLocation { kNotFound = 0, kAbsolutePath = 1, kWinBinary = 2 };

// Resolves `name` of `type` ("png", "svg", "ttf"): kWinBinary with the
// resource's own name (with its quotation marks) in `location`, else
// kAbsolutePath with the name itself when a file of that path exists, else kNotFound.
EResourceLocation FindWinResource(const char* name, const char* type, HeapString& location, HINSTANCE module);

// The enumeration callback of FindWinResource: compares each string name,
// without its first and last characters (the quotation marks) and lower-cased,
// to the search state's name and stops at the first match.
BOOL MatchResourceNameProc(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR searchState);

// The bytes of an embedded resource, which stay valid for the module's life
// (the caller does not free them), and their count in `size`. Resources of
// 7 bytes or less count as missing. Null when missing or not lockable.
const void* LoadWinResource(const char* resourceName, const char* type, int& size, HINSTANCE module);

}  // namespace ikit::igfx
