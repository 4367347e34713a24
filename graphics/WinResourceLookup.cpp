// Resource lookup through the window layer's resource functions.
// Thread: any.
#include "graphics/WinResourceLookup.h"

#include <cstring>
#include <string>

#include "platform/common/Ascii.h"
#include "platform/common/Utf.h"
#include "platform/win/WinFileMapping.h"
#include "platform/win/WinResources.h"

namespace ikit::igfx {
namespace {

// Resolves a resource name first among the module's embedded resources and then as a path on disk,
// and reads the bytes of an embedded one. FindWinResource hands a SearchState on its own stack
// through the enumeration to MatchResourceNameProc, which fills it at a match. The name found
// keeps its quotation marks, the form LoadWinResource needs because it looks names up as given.
struct SearchState {
  std::string searchName;
  std::string found;
  bool isFound = false;
};

}  // namespace

BOOL MatchResourceNameProc(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  // A numeric resource id is carried in the pointer value itself, so it must be skipped before the
  // pointer is read as text.
  if (IS_INTRESOURCE(name)) return TRUE;
  auto* state = reinterpret_cast<SearchState*>(param);
  const std::string full = utf::Utf16ZToUtf8(name);
  if (full.size() < 2) return TRUE;
  // With its quotation marks "Knob.PNG" has 10 characters; the middle 8 become knob.png for the
  // comparison.
  if (standin::LowerAscii(full.substr(1, full.size() - 2)) == state->searchName) {
    state->found = full;
    state->isFound = true;
    return FALSE;
  }
  return TRUE;
}

EResourceLocation FindWinResource(const char* name, const char* type, HeapString& location, HINSTANCE module) {
  if (!name || !*name) return kNotFound;
  SearchState state;
  state.searchName = standin::LowerAscii(name);
  // Types are matched in upper case here and in LoadWinResource, so png finds resources stored
  // under PNG.
  const std::u16string resourceType = standin::UpperAscii(utf::Utf8ZToUtf16(type));
  EnumResourceNamesW(module, resourceType.c_str(), MatchResourceNameProc, reinterpret_cast<LONG_PTR>(&state));
  if (state.isFound) {
    location.Set(state.found.c_str());
    return kWinBinary;
  }
  if (PathFileExistsW(utf::Utf8ZToUtf16(name).c_str())) {
    location.Set(name);
    return kAbsolutePath;
  }
  return kNotFound;
}

const void* LoadWinResource(const char* resourceName, const char* type, int& size, HINSTANCE module) {
  const std::u16string wideName = utf::Utf8ZToUtf16(resourceName);
  const std::u16string wideType = standin::UpperAscii(utf::Utf8ZToUtf16(type));
  HRSRC resource = FindResourceW(module, wideName.c_str(), wideType.c_str());
  if (!resource) return nullptr;
  const DWORD bytes = SizeofResource(module, resource);
  if (bytes <= 7) return nullptr;
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) {
    size = 0;
    return nullptr;
  }
  size = static_cast<int>(bytes);
  return data;
}

}  // namespace ikit::igfx
