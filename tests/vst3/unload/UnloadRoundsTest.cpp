// A host that loads and unloads the bundle again and again (a scanner, a
// host that reloads a plug-in) keeps nothing of it: after each unload the
// library is no longer mapped, none of its threads runs, and the process's
// heap in use has not grown, whoever allocated what (the bundle, the
// libraries it brings in, the C library's loader). The rounds run on the
// program's main thread, which lives on after every unload as a host's
// thread does: whatever the bundle leaves on a thread it does not own would
// keep it loaded. This program links nothing but the host library, so the
// libraries the bundle brings in come and go with it as in a host that
// uses none of them.
// Thread: ui (the test's main thread; the bundle's own threads run beside it).
#include <dirent.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/vst3host/Playing.h"
#include "tools/vst3host/PluginModule.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int kRounds = 50;
// The heap in use may grow by less than this per round.
constexpr double kGrowthPerRound = 1024.0;

std::string Library() { return vst3host::PluginModule::LibraryPathOf(THUMPKIN_VST3_BUNDLE); }

// Whether a mapping of the file is in the process's map.
bool Mapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0) return true;
  return false;
}

int Threads() {
  int n = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++n;
    closedir(tasks);
  }
  return n;
}

// The threads once the system has let go of those that ended: a joined
// thread may still be listed for a moment after the join returned (at most
// a second of waiting).
int ThreadsAfterJoins(int expected) {
  int n = Threads();
  for (int i = 0; i < 100 && n != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    n = Threads();
  }
  return n;
}

// Bytes the allocator has handed out and not taken back (heap and mapped
// blocks).
long long HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

// One round: load, an instance initialised (and, when `activate`,
// activated with a note played until it sounds, then deactivated),
// terminated and released, unload. Empty on success, else what failed.
std::string Round(const std::string& library, bool activate) {
  vst3host::PluginModule module;
  if (!module.Load(library)) return module.error();
  PClassInfo info{};
  if (module.factory()->getClassInfo(0, &info) != kResultOk) return "no class";
  std::string failure;
  {
    vst3host::PluginInstance plugin;
    if (!plugin.Create(module.factory(), info.cid, &failure)) return failure;
    if (plugin.Initialize() != kResultOk) return "initialize failed";
    if (activate) {
      vst3host::HostTransport transport;
      if (plugin.Prepare(transport.sampleRate, transport.block, kSample32) != kResultOk) return "activation failed";
      if (!vst3host::PlayUntilSounded(plugin, transport, 36, 20.0)) failure = "never sounded";
      plugin.Unprepare();
    }
  }
  module.Unload();
  return failure;
}

// The names of the symbols the library takes from others (its undefined
// dynamic symbols); empty when its section headers do not read.
std::vector<std::string> ImportedSymbols(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<char> bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return {};
  const auto fits = [&](uint64_t offset, uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
  };
  Elf64_Ehdr header{};
  if (!fits(0, sizeof header)) return {};
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.e_shentsize != sizeof(Elf64_Shdr) || !fits(header.e_shoff, uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)))
    return {};
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  std::vector<std::string> names;
  for (const Elf64_Shdr& section : sections) {
    if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    if (!fits(section.sh_offset, section.sh_size) || !fits(strings.sh_offset, strings.sh_size)) return {};
    for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol{};
      std::memcpy(&symbol, bytes.data() + section.sh_offset + at, sizeof symbol);
      if (symbol.st_shndx != SHN_UNDEF || symbol.st_name == 0 || symbol.st_name >= strings.sh_size) continue;
      const char* name = bytes.data() + strings.sh_offset + symbol.st_name;
      names.emplace_back(name, strnlen(name, strings.sh_size - symbol.st_name));
    }
  }
  return names;
}

// A thread_local with a destructor anywhere in the library, on whatever path
// (drawing, text, a queue), registers it with the C library at its thread's
// first use; the C library then keeps the library loaded while that thread
// lives. The library never asks for that.
TEST(UnloadRounds, TheLibraryRegistersNoDestructorAtAThreadsEnd) {
  const std::vector<std::string> imported = ImportedSymbols(Library());
  ASSERT_FALSE(imported.empty()) << "the library's dynamic symbols do not read";
  for (const char* registration : {"__cxa_thread_atexit", "__cxa_thread_atexit_impl"})
    EXPECT_EQ(std::find(imported.begin(), imported.end(), registration), imported.end()) << registration;
}

struct Rounds {
  bool activate;
  const char* name;
};

class UnloadRoundsTest : public testing::TestWithParam<Rounds> {};

TEST_P(UnloadRoundsTest, EachUnloadLeavesNoMappingNoThreadAndNoHeap) {
  const std::string library = Library();
  const bool activate = GetParam().activate;
  const int threads = Threads();
  // Two rounds first: the loader's own records (its list of exit handlers,
  // the TLS tables) and the libraries' one-time state come to their size.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Round(library, activate), "") << "warm-up round " << i;
  const long long before = HeapInUse();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_EQ(Round(library, activate), "") << "round " << i;
    ASSERT_FALSE(Mapped(library)) << "round " << i << " left the library mapped";
    ASSERT_EQ(ThreadsAfterJoins(threads), threads) << "round " << i << " left threads running";
  }
  const long long after = HeapInUse();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double growth = static_cast<double>(after - before) / kRounds;
  std::printf("%d rounds (%s): %.0f bytes per round, %.1f ms per round\n", kRounds, GetParam().name, growth,
              seconds * 1000.0 / kRounds);
  EXPECT_LT(growth, kGrowthPerRound) << "heap in use " << before << " -> " << after << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Rounds, UnloadRoundsTest,
                         testing::Values(Rounds{true, "activated, a note played"}, Rounds{false, "never activated"}),
                         [](const testing::TestParamInfo<Rounds>& info) {
                           return info.param.activate ? std::string("Activated") : std::string("NeverActivated");
                         });

}  // namespace
