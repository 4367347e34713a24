// Tests of the stand-in's embedded resources: the 46 images, icons and fonts
// compiled from img/, lookup by type and name without regard to case, and
// scripted failures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/WinResources.h"

namespace {

std::vector<std::u16string> NamesOf(HMODULE module, const char16_t* type) {
  std::vector<std::u16string> names;
  EnumResourceNamesW(
      module, type,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
        // The callback captures nothing so that it converts to a plain function pointer; the
        // vector travels in the LONG_PTR parameter instead. Returning TRUE keeps the enumeration
        // going.
        reinterpret_cast<std::vector<std::u16string>*>(param)->push_back(name);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&names));
  return names;
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector, which
// is why a caller asserts that the result is not empty.
std::vector<uint8_t> ReadResourceTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WinResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::ResetAll(); }
  void TearDown() override { standin::win::ClearModuleResources(); }
};

TEST_F(WinResourcesTest, ModuleHoldsTheFortySixResourcesByType) {
  // 7 + 37 + 2 makes the 46. The lower-case type finds the same 7 images, and an unknown type
  // yields no names rather than an error.
  struct Case {
    const char16_t* type;
    size_t count;
  } cases[] = {{u"PNG", 7}, {u"SVG", 37}, {u"TTF", 2}, {u"png", 7}, {u"JPG", 0}};
  for (const Case& c : cases) {
    // Narrowing each char16_t to char loses nothing here because the type names are ASCII.
    SCOPED_TRACE(std::string(c.type, c.type + std::char_traits<char16_t>::length(c.type)));
    EXPECT_EQ(NamesOf(nullptr, c.type).size(), c.count);
  }
}

TEST_F(WinResourcesTest, NamesAreQuotedUpperCasePaths) {
  const auto names = NamesOf(nullptr, u"TTF");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], u"\"../../../../VELMORCLASSES/IMG/ROBOTO-REGULAR.TTF\"");
  EXPECT_EQ(names[1], u"\"../../../../VELMORCLASSES/IMG/COMFORTAA-REGULAR.TTF\"");
}

TEST_F(WinResourcesTest, FindsEveryListedResourceWhateverTheLetterCase) {
  // The quotation marks are part of the name, and so is the whole path.
  const char16_t* names[] = {
      u"\"../../../../VELMORCLASSES/IMG/B_TRASHBIN.SVG\"",
      u"\"../../../../velmorclasses/img/b_trashbin.svg\"",
      u"\"../../../../VelmorClasses/img/LEMNISKATE.svg\"",
  };
  for (const char16_t* name : names) {
    HRSRC r = FindResourceW(nullptr, name, u"svg");
    ASSERT_NE(r, nullptr);
    EXPECT_GT(SizeofResource(nullptr, r), 7u);
    EXPECT_NE(LockResource(LoadResource(nullptr, r)), nullptr);
  }
  // The right name under the wrong type finds nothing, and neither does the bare file name.
  EXPECT_EQ(FindResourceW(nullptr, u"\"../../../../VELMORCLASSES/IMG/B_TRASHBIN.SVG\"", u"PNG"), nullptr);
  EXPECT_EQ(FindResourceW(nullptr, u"B_TRASHBIN.SVG", u"SVG"), nullptr);
}

TEST_F(WinResourcesTest, BytesAreTheSourceFiles) {
  HRSRC r = FindResourceW(nullptr, u"\"../../../../VELMORCLASSES/IMG/B_UNDO.SVG\"", u"SVG");
  ASSERT_NE(r, nullptr);
  const auto expected = ReadResourceTestFile(std::string(THUMPKIN_IMG_SOURCE_DIR) + "/icons/b_undo.svg");
  ASSERT_FALSE(expected.empty());
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, r)));
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + SizeofResource(nullptr, r)), expected);

  HRSRC font = FindResourceW(nullptr, u"\"../../../../VELMORCLASSES/IMG/ROBOTO-REGULAR.TTF\"", u"TTF");
  ASSERT_NE(font, nullptr);
  // The font is compared by size with the file in the build directory, whereas the icon above
  // comes from the source directory and is compared byte by byte.
  EXPECT_EQ(SizeofResource(nullptr, font),
            ReadResourceTestFile(std::string(THUMPKIN_IMG_BUILD_DIR) + "/Roboto-Regular.ttf").size());
}

TEST_F(WinResourcesTest, EnumerationStopsWhenTheCallbackSaysSo) {
  int calls = 0;
  const BOOL result = EnumResourceNamesW(
      nullptr, u"SVG",
      [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR param) -> BOOL {
        // The first two calls return TRUE and the third FALSE, so the count ends at 3 although
        // there are 37 SVG names.
        return ++*reinterpret_cast<int*>(param) < 3 ? TRUE : FALSE;
      },
      reinterpret_cast<LONG_PTR>(&calls));
  EXPECT_EQ(result, FALSE);
  EXPECT_EQ(calls, 3);
}

TEST_F(WinResourcesTest, TestModuleReplacesTheTableForItsHandle) {
  // A made-up handle value that serves as a key for the table.
  auto module = reinterpret_cast<HMODULE>(0x5000);
  standin::win::AddModuleResource(module, "SVG", "\"TINY.SVG\"", {1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(NamesOf(module, u"SVG").size(), 1u);
  HRSRC r = FindResourceW(module, u"\"tiny.svg\"", u"SVG");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(module, r), 7u);
  // The built-in names are not a fallback for a module with its own table.
  EXPECT_EQ(FindResourceW(module, u"\"../../../../VELMORCLASSES/IMG/B_UNDO.SVG\"", u"SVG"), nullptr);
}

TEST_F(WinResourcesTest, ScriptedLockFailureGivesNull) {
  HRSRC r = FindResourceW(nullptr, u"\"../../../../VELMORCLASSES/IMG/B_UNDO.SVG\"", u"SVG");
  ASSERT_NE(r, nullptr);
  standin::Faults::Script("LockResource", 0);
  // The scripted failure is used up by this call, so the same resource locks normally on the next.
  EXPECT_EQ(LockResource(LoadResource(nullptr, r)), nullptr);
  EXPECT_NE(LockResource(LoadResource(nullptr, r)), nullptr);
}

}  // namespace
