// Tests of the resource lookup: embedded resources found by their source
// path without regard to letter case, files on disk, and the rule that only
// resources of more than 7 bytes load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/WinResourceLookup.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinResources.h"

namespace ikit::igfx {
namespace {

class WinResourceLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::ResetAll(); }
  void TearDown() override { standin::win::ClearModuleResources(); }
};

// The type is part of the key: b_trashbin.svg is found as svg but not as png. The path has to
// match as a whole, so a bare file name finds nothing, and an empty or null name gives kNotFound
// with an empty location.
TEST_F(WinResourceLookupTest, EmbeddedResourcesByPathInAnyCase) {
  struct Case {
    const char* name;
    const char* type;
    EResourceLocation expected;
    const char* location;
  } cases[] = {
      {"../../../../VelmorClasses/img/b_trashbin.svg", "svg", kWinBinary,
       "\"../../../../VELMORCLASSES/IMG/B_TRASHBIN.SVG\""},
      {"../../../../VELMORCLASSES/IMG/b_TrashBin.SVG", "SVG", kWinBinary,
       "\"../../../../VELMORCLASSES/IMG/B_TRASHBIN.SVG\""},
      {"../../../../VelmorClasses/img/Roboto-Regular.ttf", "ttf", kWinBinary,
       "\"../../../../VELMORCLASSES/IMG/ROBOTO-REGULAR.TTF\""},
      {"../../../../VelmorClasses/img/velmor_logo_240.png", "png", kWinBinary,
       "\"../../../../VELMORCLASSES/IMG/VELMOR_LOGO_240.PNG\""},
      {"../../../../VelmorClasses/img/b_trashbin.svg", "png", kNotFound, ""},
      {"b_trashbin.svg", "svg", kNotFound, ""},
      {"", "svg", kNotFound, ""},
      {nullptr, "svg", kNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    HeapString location;
    EXPECT_EQ(FindWinResource(c.name, c.type, location, nullptr), c.expected);
    EXPECT_STREQ(location.Get(), c.location);
  }
}

TEST_F(WinResourceLookupTest, FileOnDiskIsFoundByItsPath) {
  const std::string dir = std::string(THUMPKIN_TEST_OUTPUT_DIR) + "/lookup";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/knob.png";
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before the lookup runs.
  std::ofstream(path) << "not really a png";
  HeapString location;
  EXPECT_EQ(FindWinResource(path.c_str(), "png", location, nullptr), kAbsolutePath);
  // A file on disk keeps its path exactly as given, without the quotation marks and upper case of
  // embedded resources.
  EXPECT_EQ(location.Get(), path);
}

TEST_F(WinResourceLookupTest, OnlyResourcesOfMoreThanSevenBytesLoad) {
  // The handle is just a number that keys the added resources; no module is loaded at that
  // address.
  auto module = reinterpret_cast<HINSTANCE>(0x7000);
  standin::win::AddModuleResource(module, "SVG", "\"SEVEN.SVG\"", std::vector<uint8_t>(7, 'x'));
  standin::win::AddModuleResource(module, "SVG", "\"EIGHT.SVG\"", std::vector<uint8_t>(8, 'x'));
  int size = -1;
  EXPECT_EQ(LoadWinResource("\"SEVEN.SVG\"", "svg", size, module), nullptr);
  EXPECT_NE(LoadWinResource("\"EIGHT.SVG\"", "svg", size, module), nullptr);
  EXPECT_EQ(size, 8);
  // Setting -1 again shows that a missing resource leaves the size untouched, unlike the
  // LockResource failure below, which overwrites 5 with 0.
  size = -1;
  EXPECT_EQ(LoadWinResource("\"MISSING.SVG\"", "svg", size, module), nullptr);
  EXPECT_EQ(size, -1);
  standin::Faults::Script("LockResource", 0);
  size = 5;
  EXPECT_EQ(LoadWinResource("\"EIGHT.SVG\"", "svg", size, module), nullptr);
  EXPECT_EQ(size, 0);
}

TEST_F(WinResourceLookupTest, EmbeddedFontLoadsWhole) {
  HeapString location;
  // ASSERT stops the test here if the font is not embedded, because the location is the input of
  // the load below.
  ASSERT_EQ(FindWinResource("../../../../VelmorClasses/img/Comfortaa-Regular.ttf", "ttf", location, nullptr),
            kWinBinary);
  int size = 0;
  const void* bytes = LoadWinResource(location.Get(), "ttf", size, nullptr);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(static_cast<size_t>(size),
            std::filesystem::file_size(std::string(THUMPKIN_IMG_BUILD_DIR) + "/Comfortaa-Regular.ttf"));
}

}  // namespace
}  // namespace ikit::igfx
