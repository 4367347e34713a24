// The stand-in's module table: known system libraries, their registered
// exports, load counts and the test switches. Thread: any (one lock).
#include "platform/win/WinModules.h"

#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/common/StandIn.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinVBlank.h"

namespace {

// Keeps one process-wide table of modules, keyed by lower-case name, and uses the address of a
// table entry as the module handle. That works because map entries stay where they are and no code
// here erases one. Loading finds an entry by name and counts the load; export lookup and freeing
// go the other way and search for the entry whose address equals the handle. The functions in
// standin::win change the same entries under the same lock, so a switch also affects handles
// already given out where it is consulted.
struct Module {
  std::string name;
  int loads = 0;
  bool missing = false;
  std::map<std::string, void*> exports;
  std::set<std::string> hidden;
};

struct ModuleTable {
  std::mutex lock;
  std::map<std::string, Module> modules;
  ModuleTable() {
    // Keys must be lower case, because Find lowers the name it is given before looking it up.
    for (const char* name : {"gdi32.dll", "user32.dll", "kernel32.dll", "vulkan-1.dll", "opengl32.dll"})
      modules[name].name = name;
    // The display driver's vertical-blank thunks live in this layer itself.
    auto& gdi = modules["gdi32.dll"].exports;
    gdi["D3DKMTOpenAdapterFromHdc"] = reinterpret_cast<void*>(&D3DKMTOpenAdapterFromHdc);
    gdi["D3DKMTWaitForVerticalBlankEvent"] = reinterpret_cast<void*>(&D3DKMTWaitForVerticalBlankEvent);
    gdi["D3DKMTCloseAdapter"] = reinterpret_cast<void*>(&D3DKMTCloseAdapter);
  }
};

ModuleTable& Table() {
  static ModuleTable table;
  return table;
}

std::string Lower(std::string s) {
  // The unsigned char cast is needed because tolower is undefined for negative values, which plain
  // char can hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Takes no lock itself: the caller must already hold Table().lock, and the mutex is not recursive.
Module* Find(const std::string& name) {
  auto it = Table().modules.find(Lower(name));
  return it == Table().modules.end() ? nullptr : &it->second;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
  standin::CallLog::Record("win", std::string("LoadLibrary ") + (name ? name : "(null)"));
  std::lock_guard<std::mutex> guard(Table().lock);
  Module* m = name ? Find(name) : nullptr;
  if (!m || m->missing) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ++m->loads;
  return reinterpret_cast<HMODULE>(m);
}

HMODULE LoadLibraryW(LPCWSTR name) {
  if (!name) return LoadLibraryA(nullptr);
  std::string narrow;
  // Units from 0x80 up become '?', one for each UTF-16 unit, so a surrogate pair gives two.
  for (const WCHAR* p = name; *p; ++p) narrow += *p < 0x80 ? static_cast<char>(*p) : '?';
  return LoadLibraryA(narrow.c_str());
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  std::lock_guard<std::mutex> guard(Table().lock);
  for (auto& [key, m] : Table().modules) {
    // The handle is only compared with entry addresses and not dereferenced, so a null or foreign
    // handle ends in ERROR_PROC_NOT_FOUND.
    if (reinterpret_cast<HMODULE>(&m) != module) continue;
    if (!name || m.hidden.count(name)) break;
    auto it = m.exports.find(name);
    if (it == m.exports.end()) break;
    return reinterpret_cast<FARPROC>(it->second);
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> guard(Table().lock);
  for (auto& [key, m] : Table().modules) {
    if (reinterpret_cast<HMODULE>(&m) != module) continue;
    // The count stops at zero, and the entry stays in the table, so its handle still resolves
    // exports afterwards.
    if (m.loads > 0) --m.loads;
    return TRUE;
  }
  return FALSE;
}

namespace standin::win {

void RegisterModuleExport(const char* module, const char* name, void* address) {
  if (!module || !name) return;
  std::lock_guard<std::mutex> guard(Table().lock);
  // Indexing creates the module if it is not there yet, so registering an export also makes a new
  // name loadable.
  Module& m = Table().modules[Lower(module)];
  m.name = Lower(module);
  m.exports[name] = address;
}

void SetModuleMissing(const char* module, bool missing) {
  std::lock_guard<std::mutex> guard(Table().lock);
  if (Module* m = module ? Find(module) : nullptr) m->missing = missing;
}

void SetExportHidden(const char* module, const char* name, bool hidden) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Module* m = module ? Find(module) : nullptr;
  if (!m || !name) return;
  if (hidden)
    m->hidden.insert(name);
  else
    m->hidden.erase(name);
}

int ModuleLoadCount(const char* module) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Module* m = module ? Find(module) : nullptr;
  return m ? m->loads : 0;
}

void ResetModules() {
  std::lock_guard<std::mutex> guard(Table().lock);
  // Load counts are left alone, so ModuleLoadCount still reports outstanding loads after a reset.
  for (auto& [key, m] : Table().modules) {
    m.missing = false;
    m.hidden.clear();
  }
}

}  // namespace standin::win
