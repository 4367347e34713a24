// Tests of the stand-in's read-only files and mappings and the file-exists test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/common/StandIn.h"
#include "platform/win/WinFileMapping.h"

namespace {

// Takes the file calls through one working life cycle and a set of failures. The first test writes
// a small file, opens, measures, maps and compares it, then releases view, mapping and file in
// reverse order. Wide turns each byte into one UTF-16 unit, which is right for ASCII paths only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(WinFileMapping, MapsAFileReadOnly) {
  standin::ResetAll();
  const std::string dir = std::string(THUMPKIN_TEST_OUTPUT_DIR) + "/filemapping";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/data.bin";
  std::ofstream(path, std::ios::binary) << "font bytes here";
  // Taken before the open, so the last check shows a leaked handle whatever the count was.
  const int before = standin::win::OpenFileHandleCount();

  EXPECT_TRUE(PathFileExistsW(Wide(path).c_str()));
  EXPECT_FALSE(PathFileExistsW(Wide(dir + "/missing.bin").c_str()));
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)));
  // Starts at 7 so that the zero below proves the high half was written.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(file, &high), 15u);
  EXPECT_EQ(high, 0u);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  // Offset 0 and length 0 map the whole file, here 15 bytes.
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::memcmp(view, "font bytes here", 15), 0);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(standin::win::OpenFileHandleCount(), before);
}

TEST(WinFileMapping, FailuresAreReported) {
  standin::ResetAll();
  const auto invalid = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
  EXPECT_EQ(CreateFileW(u"/no/such/file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), invalid);
  // A directory exists, yet it cannot be opened as a file.
  EXPECT_EQ(CreateFileW(u"/tmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), invalid);
  EXPECT_EQ(GetFileSize(nullptr, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(CreateFileMappingW(nullptr, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(MapViewOfFile(nullptr, FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_FALSE(UnmapViewOfFile(nullptr));
}

}  // namespace
