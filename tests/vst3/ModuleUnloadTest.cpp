// Loading the bundle, using it and unloading it again loses nothing, as a
// scanner or a host that reloads a plug-in does it again and again: after a
// cycle of ModuleEntry, an instance that plays a note and opens its editor,
// its release, ModuleExit and the unload, no memory the library's code
// allocated in that cycle is still allocated.
// The program's own malloc family counts (every library's allocations reach
// it); an allocation is the library's when its caller, past the C and C++
// run-time libraries, is the library's code (what other libraries allocate
// for their own caches while the library calls them is theirs). The library is a copy of the bundle's, loaded beside
// the one the other tests share, so that it really goes at each unload; the
// libraries it brings in stay loaded after the first cycle (their own
// one-time allocations are not the bundle's). The instance is used on a
// thread of its own, as a host's worker would, which ends before the unload.
// Thread: ui (the test's main thread) and one worker per cycle.
#include <cairo.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/vst3/Vst3TestSupport.h"
#include "tools/vst3host/Playing.h"

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* pointer);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

// The blocks the watched library allocated and has not freed, while the
// watch is on: an open-addressing table by address. Fixed storage: the
// allocation functions cannot allocate.
class Watch {
 public:
  struct Block {
    uintptr_t pointer = 0;  // 0: never used; kGone: freed
    size_t size = 0;
    uintptr_t where = 0;    // the first frame inside the library, as an offset into it
  };
  static constexpr size_t kSlots = size_t(1) << 18;
  static constexpr uintptr_t kGone = 1;

  void Start(const std::string& library) {
    void* frames[4];
    backtrace(frames, 4);  // its first call loads the unwinder
    std::lock_guard<std::mutex> lock(mLock);
    mRunTimeCount = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
          auto* self = static_cast<Watch*>(data);
          const char* name = object->dlpi_name != nullptr ? object->dlpi_name : "";
          const bool runTime = std::strstr(name, "/libc.so") || std::strstr(name, "/libstdc++.so") ||
                               std::strstr(name, "/libgcc_s.so") || std::strstr(name, "/libm.so");
          if (runTime && self->mRunTimeCount < kRunTimes) self->mRunTime[self->mRunTimeCount++] = RangeOf(*object);
          return 0;
        },
        this);
    std::snprintf(mLibrary, sizeof mLibrary, "%s", library.c_str());
    mBase = mEnd = 0;
    mCount = mUsed = 0;
    mOverflow = false;
    for (Block& b : mBlocks) b = Block{};
    mOn.store(true);
  }
  void Stop() { mOn.store(false); }

  // Called right by the allocation functions below (the frame after them is
  // the allocating code).
  __attribute__((noinline)) void Allocated(void* pointer, size_t size) {
    if (pointer == nullptr || !mOn.load(std::memory_order_relaxed) || tInside) return;
    tInside = true;
    void* frames[64];
    const int n = backtrace(frames, 64);
    // The caller: past this function and the allocation function that
    // called it, the first frame outside the C and C++ run-time libraries
    // (operator new, the string and container code).
    uintptr_t where = 0;
    for (int i = 2; i < n; ++i) {
      const auto address = reinterpret_cast<uintptr_t>(frames[i]);
      if (InRunTime(address)) continue;
      where = OffsetInLibrary(address);
      break;
    }
    if (where != 0) {
      std::lock_guard<std::mutex> lock(mLock);
      if (mUsed + 1 >= kSlots / 2) {
        mOverflow = true;
      } else {
        size_t i = Hash(pointer);
        while (mBlocks[i].pointer > kGone) i = (i + 1) & (kSlots - 1);
        if (mBlocks[i].pointer == 0) ++mUsed;
        mBlocks[i] = Block{reinterpret_cast<uintptr_t>(pointer), size, where - 1};
        ++mCount;
      }
    }
    tInside = false;
  }
  void Freed(void* pointer) {
    if (pointer == nullptr || !mOn.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(mLock);
    for (size_t i = Hash(pointer); mBlocks[i].pointer != 0; i = (i + 1) & (kSlots - 1)) {
      if (mBlocks[i].pointer == reinterpret_cast<uintptr_t>(pointer)) {
        mBlocks[i] = Block{kGone, 0, 0};
        --mCount;
        return;
      }
    }
  }

  // The blocks still allocated, one line each.
  std::string Left(size_t& count, bool& overflow) {
    std::lock_guard<std::mutex> lock(mLock);
    count = mCount;
    overflow = mOverflow;
    std::ostringstream out;
    for (const Block& b : mBlocks)
      if (b.pointer > kGone) out << b.size << " bytes, allocated at library offset 0x" << std::hex << b.where << std::dec << "\n";
    return out.str();
  }

 private:
  struct Range {
    uintptr_t low = 0, high = 0;
  };
  static Range RangeOf(const dl_phdr_info& object) {
    Range range{UINTPTR_MAX, 0};
    for (int i = 0; i < object.dlpi_phnum; ++i) {
      const ElfW(Phdr)& segment = object.dlpi_phdr[i];
      if (segment.p_type != PT_LOAD) continue;
      range.low = std::min<uintptr_t>(range.low, object.dlpi_addr + segment.p_vaddr);
      range.high = std::max<uintptr_t>(range.high, object.dlpi_addr + segment.p_vaddr + segment.p_memsz);
    }
    return range;
  }
  bool InRunTime(uintptr_t address) const {
    for (size_t i = 0; i < mRunTimeCount; ++i)
      if (address >= mRunTime[i].low && address < mRunTime[i].high) return true;
    return false;
  }

  static size_t Hash(void* pointer) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(pointer) >> 4) * 0x9E3779B97F4A7C15ull >> 46) & (kSlots - 1);
  }

  // One more than the frame's offset into the watched library (0 when
  // outside it). The library's range is looked up once its first frame is
  // seen (it may still be running its constructors).
  uintptr_t OffsetInLibrary(uintptr_t address) {
    const uintptr_t end = mEnd.load();
    if (end != 0) return address >= mBase.load() && address < end ? address - mBase.load() + 1 : 0;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr ||
        std::strcmp(info.dli_fname, mLibrary) != 0)
      return 0;
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
          auto* self = static_cast<Watch*>(data);
          if (object->dlpi_name == nullptr || std::strcmp(object->dlpi_name, self->mLibrary) != 0) return 0;
          self->mBase.store(object->dlpi_addr);
          self->mEnd.store(RangeOf(*object).high);
          return 1;
        },
        this);
    return address - reinterpret_cast<uintptr_t>(info.dli_fbase) + 1;
  }

  static thread_local bool tInside;  // an allocation of the watch's own
  std::atomic<bool> mOn{false};
  std::mutex mLock;
  char mLibrary[4096] = {};
  static constexpr size_t kRunTimes = 8;
  Range mRunTime[kRunTimes];
  size_t mRunTimeCount = 0;
  std::atomic<uintptr_t> mBase{0}, mEnd{0};
  Block mBlocks[kSlots];
  size_t mCount = 0;  // blocks alive
  size_t mUsed = 0;   // slots ever used (alive or freed)
  bool mOverflow = false;
};
thread_local bool Watch::tInside = false;

Watch& TheWatch() {
  static Watch* watch = static_cast<Watch*>(__libc_calloc(1, sizeof(Watch)));
  return *watch;
}

}  // namespace

// The program's allocation functions: glibc's, with the watch told.
extern "C" void* malloc(size_t size) noexcept {
  void* p = __libc_malloc(size);
  TheWatch().Allocated(p, size);
  return p;
}
extern "C" void free(void* pointer) noexcept {
  TheWatch().Freed(pointer);
  __libc_free(pointer);
}
extern "C" void* calloc(size_t count, size_t size) noexcept {
  void* p = __libc_calloc(count, size);
  TheWatch().Allocated(p, count * size);
  return p;
}
extern "C" void* realloc(void* pointer, size_t size) noexcept {
  void* p = __libc_realloc(pointer, size);
  // A block that stays where it is keeps its owner.
  if ((p != nullptr || size == 0) && p != pointer) {
    TheWatch().Freed(pointer);
    TheWatch().Allocated(p, size);
  }
  return p;
}
extern "C" void* memalign(size_t alignment, size_t size) noexcept {
  void* p = __libc_memalign(alignment, size);
  TheWatch().Allocated(p, size);
  return p;
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) noexcept {
  void* p = __libc_memalign(alignment, size);
  TheWatch().Allocated(p, size);
  return p;
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  TheWatch().Allocated(p, size);
  *out = p;
  return 0;
}

namespace {

using namespace vst3test;
namespace fs = std::filesystem;

// One host window id per cycle, never seen by the library before.
uintptr_t gHostWindow = 0x5B000001;

// Loads the library, uses an instance on a worker thread (a note played,
// the editor opened on a host window and closed), releases it and unloads
// the library. Empty on success, else what failed.
std::string Cycle(const std::string& library) {
  vst3host::PluginModule module;
  if (!module.Load(library)) return module.error();
  std::string failure;
  std::thread worker([&] {
    vst3host::PluginInstance plugin;
    if (!plugin.Create(module.factory(), ThumpkinCid(), &failure)) return;
    if (plugin.Initialize() != kResultOk) {
      failure = "initialize failed";
      return;
    }
    vst3host::HostTransport transport;
    if (plugin.Prepare(transport.sampleRate, transport.block, kSample32) != kResultOk) {
      failure = "prepare failed";
      return;
    }
    if (!vst3host::PlayUntilSounding(plugin, transport, 36, 20.0, 4800)) failure = "never sounded";
    plugin.Unprepare();
    using GetDisplay = const ThumpkinStandInDisplay* (*)();
    auto get = reinterpret_cast<GetDisplay>(dlsym(module.handle(), "ThumpkinGetStandInDisplay"));
    const ThumpkinStandInDisplay* display = get != nullptr ? get() : nullptr;
    IPlugView* view = plugin.controller->createView("editor");
    if (display == nullptr || view == nullptr) {
      failure = "no editor";
      if (view != nullptr) view->release();
      return;
    }
    const uintptr_t host = gHostWindow++;
    display->SetHostDpi(host, 96);
    if (view->attached(reinterpret_cast<void*>(host), kPlatformTypeX11EmbedWindowID) != kResultTrue) failure = "no window";
    display->Pump(300);
    view->removed();
    view->release();
  });
  worker.join();
  return failure;
}

// Keeps every library loaded now except `library` loaded for good.
void KeepLoadedLibrariesBut(const std::string& library) {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* object, size_t, void* data) {
        if (object->dlpi_name != nullptr && object->dlpi_name[0] != '\0')
          static_cast<std::vector<std::string>*>(data)->push_back(object->dlpi_name);
        return 0;
      },
      &names);
  for (const std::string& name : names)
    if (name != library) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Makes the 2D library drop every font it keeps from before: more scaled
// fonts made and dropped than its caches hold (of a user font face without
// callbacks, which reads no font). A font face of an unloaded library among
// them would call into unmapped code.
void FlushCairoFontCaches() {
  cairo_font_face_t* face = cairo_user_font_face_create();
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_matrix_t ctm;
  cairo_matrix_init_identity(&ctm);
  for (int i = 0; i < 600; ++i) {
    cairo_matrix_t size;
    cairo_matrix_init_scale(&size, 3.0 + 0.25 * i, 3.0 + 0.25 * i);
    cairo_scaled_font_destroy(cairo_scaled_font_create(face, &size, &ctm, options));
  }
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
}

bool Mapped(const std::string& library) {
  struct Seek {
    const std::string* library;
    bool found = false;
  } seek{&library};
  dl_iterate_phdr(
      [](dl_phdr_info* object, size_t, void* data) {
        auto* s = static_cast<Seek*>(data);
        if (object->dlpi_name != nullptr && *s->library == object->dlpi_name) s->found = true;
        return 0;
      },
      &seek);
  return seek.found;
}

TEST(Vst3ModuleUnload, LoadingUsingAndUnloadingTheBundleLosesNothing) {
  const fs::path folder = fs::temp_directory_path() / ("thumpkin-unload-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string library = (folder / "Thumpkin.so").string();
  fs::copy_file(vst3host::PluginModule::LibraryPathOf(THUMPKIN_VST3_BUNDLE), library,
                fs::copy_options::overwrite_existing);

  ASSERT_EQ(Cycle(library), "") << "the first cycle";
  ASSERT_FALSE(Mapped(library)) << "the library went with its unload";
  // The editor's fonts went with it, not into the process's font caches.
  FlushCairoFontCaches();
  KeepLoadedLibrariesBut(library);
  // One more before the watched one: the C library's own records that grow
  // with the first cycles (its list of exit handlers) are at their size.
  ASSERT_EQ(Cycle(library), "") << "the second cycle";

  TheWatch().Start(library);
  const std::string failure = Cycle(library);
  TheWatch().Stop();
  size_t left = 0;
  bool overflow = false;
  const std::string blocks = TheWatch().Left(left, overflow);
  fs::remove_all(folder);
  ASSERT_EQ(failure, "");
  EXPECT_FALSE(Mapped(library));
  EXPECT_FALSE(overflow) << "more blocks alive at once than the watch holds";
  EXPECT_EQ(left, 0u) << "blocks the library allocated and never freed:\n" << blocks;
}

}  // namespace
