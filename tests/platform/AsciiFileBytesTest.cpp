// Tests of the shared ASCII case helpers and whole-file reading in platform/common.
// Thread: ui (the test thread only); owns the temporary file it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/common/Ascii.h"
#include "platform/common/FileBytes.h"

namespace {

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(standin::LowerAscii(std::string("Kick-DRUM_9\xC3\x84")), "kick-drum_9\xC3\x84");
  EXPECT_EQ(standin::UpperAscii(u"png\u00e4"), u"PNG\u00e4");
  EXPECT_TRUE(standin::EqualNoCaseAscii("DejaVu Sans", "dejavu SANS"));
  EXPECT_FALSE(standin::EqualNoCaseAscii("Sans", "Sans "));
  EXPECT_FALSE(standin::EqualNoCaseAscii("\xC3\x84", "\xC3\xA4"));
}

TEST(FileBytes, ReadsEveryByteOrNothing) {
  std::filesystem::create_directories(THUMPKIN_TEST_OUTPUT_DIR);
  const std::string path = std::string(THUMPKIN_TEST_OUTPUT_DIR) + "/file-bytes-test.bin";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out) << path;
    out.write("a\0b\xFF", 4);
  }
  const auto bytes = standin::ReadFileBytes(path);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, (std::vector<uint8_t>{'a', 0, 'b', 0xFF}));
  std::remove(path.c_str());
  EXPECT_FALSE(standin::ReadFileBytes(path).has_value());
}

TEST(FileBytes, AFolderIsNoFile) {
  // Reading a folder fails inside the stream; that must not escape as an exception.
  std::filesystem::create_directories(THUMPKIN_TEST_OUTPUT_DIR);
  EXPECT_FALSE(standin::ReadFileBytes(THUMPKIN_TEST_OUTPUT_DIR).has_value());
}

}  // namespace
