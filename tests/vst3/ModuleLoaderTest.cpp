// The test host's module loader on damaged libraries: a file that is no ELF
// library, or one cut short inside its program headers or a loaded segment,
// is refused with a message before the dynamic loader maps it (a truncated
// segment would otherwise end the host with SIGBUS).
// Thread: ui (the test's main thread).
#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/vst3/Vst3TestSupport.h"
#include "tools/vst3host/ElfCheck.h"

namespace {

using namespace vst3test;
namespace fs = std::filesystem;

class ModuleLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = fs::temp_directory_path() / ("thumpkin-loader-" + std::to_string(::getpid()));
    fs::remove_all(mDir);
    fs::create_directories(mDir / "Broken.vst3/Contents/x86_64-linux");
  }
  void TearDown() override { fs::remove_all(mDir); }

  // Writes `bytes` as the library of the bundle Broken.vst3; its path.
  std::string WriteBundleLibrary(const std::vector<char>& bytes) const {
    std::ofstream out(mDir / "Broken.vst3/Contents/x86_64-linux/Broken.so", std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return (mDir / "Broken.vst3").string();
  }

  // In one read: byte by byte, the instrumented builds' library (over
  // 100 MB) took most of a minute.
  static std::vector<char> BuiltLibrary() {
    std::ifstream in(Bundle().libraryPath(), std::ios::binary | std::ios::ate);
    std::vector<char> bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }

  fs::path mDir;
};

TEST_F(ModuleLoaderTest, TheBuiltLibraryPassesTheCheck) {
  EXPECT_EQ(vst3host::CheckLoadableLibrary(Bundle().libraryPath()), "");
}

TEST_F(ModuleLoaderTest, ALibraryCutInsideALoadedSegmentIsRefused) {
  std::vector<char> library = BuiltLibrary();
  Elf64_Ehdr header{};
  ASSERT_GT(library.size(), sizeof header);
  std::memcpy(&header, library.data(), sizeof header);
  // Cut in the middle of the loaded segment that ends last in the file (the
  // debugging sections behind it are never mapped).
  uint64_t cut = 0, end = 0;
  for (size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    ASSERT_LE(header.e_phoff + (i + 1) * sizeof segment, library.size());
    std::memcpy(&segment, library.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > end) {
      end = segment.p_offset + segment.p_filesz;
      cut = segment.p_offset + segment.p_filesz / 2;
    }
  }
  ASSERT_GT(cut, 0u);
  library.resize(cut);
  vst3host::PluginModule module;
  EXPECT_FALSE(module.Load(WriteBundleLibrary(library)));
  EXPECT_NE(module.error().find("is truncated"), std::string::npos) << module.error();
  EXPECT_FALSE(module.loaded());
  EXPECT_EQ(module.factory(), nullptr);
}

TEST_F(ModuleLoaderTest, DamagedFilesAreRefusedWithTheirReason) {
  const std::vector<char> built = BuiltLibrary();
  Elf64_Ehdr header{};
  ASSERT_GE(built.size(), sizeof header);
  std::memcpy(&header, built.data(), sizeof header);

  std::vector<char> headerOnly(built.begin(), built.begin() + sizeof header);
  std::vector<char> wideTable = headerOnly;
  Elf64_Ehdr wide = header;
  wide.e_phoff = ~uint64_t{0} - 8;  // table offset that wraps around
  std::memcpy(wideTable.data(), &wide, sizeof wide);
  std::vector<char> thirtyTwoBit = built;
  thirtyTwoBit[EI_CLASS] = ELFCLASS32;
  std::vector<char> noTable = built;
  Elf64_Ehdr none = header;
  none.e_phnum = 0;
  std::memcpy(noTable.data(), &none, sizeof none);

  struct Row {
    const char* name;
    std::vector<char> bytes;
    const char* reason;
  } rows[] = {
      {"empty file", {}, "is not an ELF shared library"},
      {"text file", {'h', 'e', 'l', 'l', 'o', '\n'}, "is not an ELF shared library"},
      {"header without its program headers", headerOnly, "is truncated"},
      {"program headers past the end of any file", wideTable, "is truncated"},
      {"32-bit class", thirtyTwoBit, "is not a 64-bit"},
      {"no program headers", noTable, "has no usable program headers"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vst3host::PluginModule module;
    EXPECT_FALSE(module.Load(WriteBundleLibrary(row.bytes)));
    EXPECT_NE(module.error().find(row.reason), std::string::npos) << module.error();
    EXPECT_NE(module.error().find("Broken.so"), std::string::npos) << "names the file";
  }
}

TEST_F(ModuleLoaderTest, AMissingLibraryOrAFolderIsRefused) {
  vst3host::PluginModule module;
  EXPECT_FALSE(module.Load((mDir / "Absent.vst3").string()));
  EXPECT_NE(module.error().find("no plug-in library at"), std::string::npos) << module.error();
  fs::create_directories(mDir / "Folder.vst3/Contents/x86_64-linux/Folder.so");
  EXPECT_FALSE(module.Load((mDir / "Folder.vst3").string()));
  EXPECT_NE(module.error().find("is not a regular file"), std::string::npos) << module.error();
}

}  // namespace
