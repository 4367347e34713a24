// Embedded resources of the Win32 stand-in over the build's generated table
// (img/EmbeddedResources.h), plus per-handle test modules.
// Thread: any; test modules are guarded by a mutex, the table is constant.
#include "platform/win/WinResources.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "img/EmbeddedResources.h"
#include "platform/common/Ascii.h"
#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/common/Utf.h"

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

// A module object: resource pointers stay valid until the host is done with
// the module (never destroyed at exit).
constinit standin::ModuleObject<ModuleTables> gResources;
ModuleTables& Tables() {
  return gResources.Get([] {
    auto* t = new ModuleTables;
    for (const auto& r : thumpkin::resources::EmbeddedTable()) {
      auto rec = std::make_unique<ResourceRecord>();
      rec->type = r.type;
      rec->name = r.name;
      rec->data = r.data;
      rec->size = r.size;
      t->embedded.push_back(std::move(rec));
    }
    return t;
  });
}

// The records a module handle reads; the lock must be held.
const std::vector<std::unique_ptr<ResourceRecord>>& RecordsOf(ModuleTables& t, HMODULE module) {
  auto it = t.testModules.find(module);
  return it != t.testModules.end() ? it->second : t.embedded;
}

// Resource ids given as numbers are never names of ours.
std::string IdText(LPCWSTR id) {
  if (IS_INTRESOURCE(id)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(id));
  return utf::Utf16ZToUtf8(id);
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
      if (standin::EqualNoCaseAscii(r->type, typeText)) matching.push_back(r.get());
  }
  if (matching.empty()) return FALSE;
  for (const ResourceRecord* r : matching) {
    std::u16string name = utf::Utf8ToUtf16(r->name);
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
    if (standin::EqualNoCaseAscii(r->type, typeText) && standin::EqualNoCaseAscii(r->name, nameText))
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
