// Embedded resources of the Win32 stand-in over the build's generated table
// (img/EmbeddedResources.h), plus per-handle test modules.
// Thread: any; test modules are guarded by a mutex, the table is constant.
#include "platform/win/WinResources.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "img/EmbeddedResources.h"
#include "platform/common/StandIn.h"

namespace {

// One resource as the functions below hand it out (HRSRC and HGLOBAL point here).
struct ResourceRecord {
  std::string type;
  std::string name;
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::vector<uint8_t> owned;  // bytes of a test resource
};

struct ModuleTables {
  std::mutex lock;
  std::vector<std::unique_ptr<ResourceRecord>> embedded;
  std::map<HMODULE, std::vector<std::unique_ptr<ResourceRecord>>> testModules;
};

ModuleTables& Tables() {
  static ModuleTables* tables = [] {
    auto* t = new ModuleTables;  // lives for the process: resource pointers must stay valid
    for (const auto& r : thumpkin::resources::EmbeddedTable()) {
      auto rec = std::make_unique<ResourceRecord>();
      rec->type = r.type;
      rec->name = r.name;
      rec->data = r.data;
      rec->size = r.size;
      t->embedded.push_back(std::move(rec));
    }
    return t;
  }();
  return *tables;
}

std::string ToUtf8(LPCWSTR wide) {
  std::string out;
  if (!wide) return out;
  for (const char16_t* p = wide; *p; ++p) {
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

std::u16string ToUtf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t c = b;
    size_t n = 1;
    if (b >= 0xF0 && i + 3 < text.size() + 0) {
      c = ((b & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) | (text[i + 3] & 0x3Fu);
      n = 4;
    } else if (b >= 0xE0 && i + 2 < text.size()) {
      c = ((b & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
      n = 3;
    } else if (b >= 0xC0 && i + 1 < text.size()) {
      c = ((b & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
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

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The records a module handle reads; the lock must be held.
const std::vector<std::unique_ptr<ResourceRecord>>& RecordsOf(ModuleTables& t, HMODULE module) {
  auto it = t.testModules.find(module);
  return it != t.testModules.end() ? it->second : t.embedded;
}

// Resource ids given as numbers are never names of ours.
std::string IdText(LPCWSTR id) {
  if (IS_INTRESOURCE(id)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(id));
  return ToUtf8(id);
}

}  // namespace

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param) {
  const std::string typeText = IdText(type);
  standin::CallLog::Record("win", "EnumResourceNamesW " + typeText);
  if (!proc) return FALSE;
  ModuleTables& t = Tables();
  // Collect first, call back without the lock: the callback may look up resources.
  std::vector<const ResourceRecord*> matching;
  {
    std::lock_guard<std::mutex> guard(t.lock);
    for (const auto& r : RecordsOf(t, module))
      if (EqualNoCase(r->type, typeText)) matching.push_back(r.get());
  }
  if (matching.empty()) return FALSE;
  for (const ResourceRecord* r : matching) {
    std::u16string name = ToUtf16(r->name);
    if (!proc(module, type, name.data(), param)) return FALSE;
  }
  return TRUE;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const std::string nameText = IdText(name);
  const std::string typeText = IdText(type);
  standin::CallLog::Record("win", "FindResourceW " + nameText + " " + typeText);
  if (auto scripted = standin::Faults::Take("FindResourceW"); scripted && *scripted == 0) return nullptr;
  ModuleTables& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  for (const auto& r : RecordsOf(t, module))
    if (EqualNoCase(r->type, typeText) && EqualNoCase(r->name, nameText))
      return reinterpret_cast<HRSRC>(r.get());
  return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) return 0;
  return static_cast<DWORD>(reinterpret_cast<const ResourceRecord*>(resource)->size);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (auto scripted = standin::Faults::Take("LoadResource"); scripted && *scripted == 0) return nullptr;
  return resource;
}

LPVOID LockResource(HGLOBAL loaded) {
  if (auto scripted = standin::Faults::Take("LockResource"); scripted && *scripted == 0) return nullptr;
  if (!loaded) return nullptr;
  const auto* r = static_cast<const ResourceRecord*>(loaded);
  return const_cast<uint8_t*>(r->data);
}

namespace standin::win {

void AddModuleResource(HMODULE module, std::string_view type, std::string_view name, std::vector<uint8_t> bytes) {
  ModuleTables& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  auto rec = std::make_unique<ResourceRecord>();
  rec->type = std::string(type);
  rec->name = std::string(name);
  rec->owned = std::move(bytes);
  rec->data = rec->owned.data();
  rec->size = rec->owned.size();
  t.testModules[module].push_back(std::move(rec));
}

void ClearModuleResources() {
  // Test records are kept alive (moved aside) because pointers to their bytes
  // may still be held; only the lookup forgets them.
  ModuleTables& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  static std::vector<std::unique_ptr<ResourceRecord>> retired;
  for (auto& [module, records] : t.testModules)
    for (auto& r : records) retired.push_back(std::move(r));
  t.testModules.clear();
}

}  // namespace standin::win
