// Tests of the stand-in's GDI fonts: private installation from memory, face
// choice, the face name GDI reports (also when it substituted), enumeration
// of system families, and reading font bytes back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/common/StandIn.h"
#include "platform/win/WinFonts.h"
#include "platform/win/WinGdi.h"

namespace {

// Exercises the font calls from installation to release, using a Roboto file read from the build
// directory and family names looked up on the system. The helpers build a LOGFONTW from a name and
// ask a temporary DC which face was really chosen, so the tests compare the requested face with
// the reported one. An unreadable file gives an empty vector here, which the installation test
// asserts against before it goes on.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Roboto() { return ReadFile(std::string(THUMPKIN_IMG_BUILD_DIR) + "/Roboto-Regular.ttf"); }

// The copy stops one short of LF_FACESIZE and the structure starts zeroed, so a long name is cut
// but still terminated.
LOGFONTW MakeLogFont(const char16_t* face, LONG weight = FW_NORMAL, bool italic = false) {
  LOGFONTW lf{};
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

// Selects the font into a memory DC, because GDI reports the face of the selected font. The old
// object goes back before the DC is deleted, which leaves the font free for its owner to delete.
std::u16string FaceOf(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  char16_t name[64] = {};
  GetTextFaceW(dc, 64, name);
  SelectObject(dc, old);
  DeleteDC(dc);
  return name;
}

// Copies four characters in memory order, the layout GetFontData takes for a table name. The text
// must hold at least four characters.
uint32_t Tag(const char* text) {
  uint32_t tag = 0;
  std::memcpy(&tag, text, 4);
  return tag;
}

class WinFontsTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::ResetAll(); }
};

TEST_F(WinFontsTest, MemoryFontIsInstalledAndChosenByFamily) {
  auto bytes = Roboto();
  ASSERT_FALSE(bytes.empty());
  DWORD count = 0;
  HANDLE r = AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &count);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(count, 1u);
  LOGFONTW lf = MakeLogFont(u"Roboto");
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(FaceOf(font), u"Roboto");

  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  // Table 0 means the whole font file, and a null buffer asks for its size.
  EXPECT_EQ(GetFontData(dc, 0, 0, nullptr, 0), bytes.size());
  std::vector<uint8_t> back(bytes.size());
  EXPECT_EQ(GetFontData(dc, 0, 0, back.data(), static_cast<DWORD>(back.size())), bytes.size());
  EXPECT_EQ(back, bytes);
  // A single font has no collection header, so asking for one is an error.
  EXPECT_EQ(GetFontData(dc, Tag("ttcf"), 0, nullptr, 0), GDI_ERROR);
  // The head table has a fixed length of 54 bytes in TrueType fonts.
  EXPECT_EQ(GetFontData(dc, Tag("head"), 0, nullptr, 0), 54u);
  EXPECT_EQ(GetFontData(dc, Tag("zzzz"), 0, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetFontData(dc, 0, static_cast<DWORD>(bytes.size() + 1), nullptr, 0), GDI_ERROR);
  DeleteDC(dc);

  // The font keeps its bytes after the registration goes.
  EXPECT_TRUE(RemoveFontMemResourceEx(r));
  EXPECT_FALSE(RemoveFontMemResourceEx(r));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));
}

TEST_F(WinFontsTest, BytesThatAreNoFontAreRefused) {
  std::vector<std::vector<uint8_t>> inputs = {
      {}, {0, 1, 0, 0}, std::vector<uint8_t>(100, 0xAB), {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 9}};
  auto roboto = Roboto();
  inputs.emplace_back(roboto.begin(), roboto.begin() + 200);  // truncated
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    // Starts at 7 so that a refusal has to write the zero itself.
    DWORD count = 7;
    EXPECT_EQ(AddFontMemResourceEx(inputs[i].data(), static_cast<DWORD>(inputs[i].size()), nullptr, &count), nullptr);
    EXPECT_EQ(count, 0u);
  }
}

TEST_F(WinFontsTest, SystemFamiliesAreEnumeratedByName) {
  struct Case {
    const char16_t* face;
    int expected;
  } cases[] = {{u"DejaVu Sans", -1}, {u"dejavu sans", -1}, {u"No Such Family 123", 1}};
  for (const Case& c : cases) {
    LOGFONTW lf = MakeLogFont(c.face);
    HDC dc = GetDC(nullptr);
    // The callback's -1 stops the enumeration and becomes the result. So -1 means a family was
    // found, while 1 means the callback never ran.
    const int result = EnumFontFamiliesExW(
        dc, &lf, [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM) -> int { return -1; }, 0, 0);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(result, c.expected);
  }
}

TEST_F(WinFontsTest, MissingFamilyIsSubstitutedAndSaysSo) {
  LOGFONTW lf = MakeLogFont(u"No Such Family 123");
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  // The substitute is left open, since it can depend on the installed fonts.
  EXPECT_NE(FaceOf(font), u"No Such Family 123");
  EXPECT_FALSE(FaceOf(font).empty());
  DeleteObject(font);
}

TEST_F(WinFontsTest, LogFontReadsBack) {
  LOGFONTW lf = MakeLogFont(u"DejaVu Sans", FW_BOLD, true);
  HFONT font = CreateFontIndirectW(&lf);
  LOGFONTW back{};
  // 92 is the size of LOGFONTW: five 4-byte fields, eight single bytes and 32 two-byte characters,
  // 20 + 8 + 64. It has no padding, so memcmp can compare it whole.
  EXPECT_EQ(GetObjectW(font, sizeof(back), &back), 92);
  EXPECT_EQ(std::memcmp(&lf, &back, sizeof(lf)), 0);
  DeleteObject(font);
}

TEST_F(WinFontsTest, DcsSelectAndRelease) {
  const int before = standin::win::LiveDcCount();
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  EXPECT_EQ(standin::win::LiveDcCount(), before + 2);
  EXPECT_EQ(WindowFromDC(memory), nullptr);
  // SelectObject returns the previous object, and a fresh DC starts with the system font.
  EXPECT_EQ(SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
  EXPECT_FALSE(DeleteObject(GetStockObject(SYSTEM_FONT)));
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(standin::win::LiveDcCount(), before);
}

}  // namespace
