// Resource lookup through the window layer's resource functions.
// Thread: any.
#include "graphics/WinResourceLookup.h"

#include <cstring>
#include <string>

#include "platform/win/WinFileMapping.h"
#include "platform/win/WinResources.h"

namespace ikit::igfx {
namespace {

std::u16string ToWide(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    uint32_t c = b;
    size_t n = 1;
    auto cont = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(text[i + k]) & 0x3F); };
    if (b >= 0xF0 && i + 3 < text.size()) {
      c = ((b & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
      n = 4;
    } else if (b >= 0xE0 && i + 2 < text.size()) {
      c = ((b & 0x0Fu) << 12) | (cont(1) << 6) | cont(2);
      n = 3;
    } else if (b >= 0xC0 && i + 1 < text.size()) {
      c = ((b & 0x1Fu) << 6) | cont(1);
      n = 2;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += n;
  }
  return out;
}

std::string ToUtf8(const char16_t* wide) {
  std::string out;
  for (const char16_t* p = wide; p && *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::u16string UpperAscii(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

struct SearchState {
  std::string searchName;
  std::string found;
  bool isFound = false;
};

}  // namespace

BOOL MatchResourceNameProc(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  if (IS_INTRESOURCE(name)) return TRUE;
  auto* state = reinterpret_cast<SearchState*>(param);
  const std::string full = ToUtf8(name);
  if (full.size() < 2) return TRUE;
  if (LowerAscii(full.substr(1, full.size() - 2)) == state->searchName) {
    state->found = full;
    state->isFound = true;
    return FALSE;
  }
  return TRUE;
}

EResourceLocation FindWinResource(const char* name, const char* type, HeapString& location, HINSTANCE module) {
  if (!name || !*name) return kNotFound;
  SearchState state;
  state.searchName = LowerAscii(name);
  const std::u16string resourceType = UpperAscii(ToWide(type ? type : ""));
  EnumResourceNamesW(module, resourceType.c_str(), MatchResourceNameProc, reinterpret_cast<LONG_PTR>(&state));
  if (state.isFound) {
    location.Set(state.found.c_str());
    return kWinBinary;
  }
  if (PathFileExistsW(ToWide(name).c_str())) {
    location.Set(name);
    return kAbsolutePath;
  }
  return kNotFound;
}

const void* LoadWinResource(const char* resourceName, const char* type, int& size, HINSTANCE module) {
  const std::u16string wideName = ToWide(resourceName ? resourceName : "");
  const std::u16string wideType = UpperAscii(ToWide(type ? type : ""));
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
