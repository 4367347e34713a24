// Tests of the window layer's platform fonts: the embedded Roboto from the
// module's "ttf" resource, system fonts by family and style, refusing a
// substituted face, a font collection's face by style, reading the font
// file back, and the two font caches.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/win/WinFont.h"
#include "graphics/win/WinFontLoading.h"
#include "platform/common/StandIn.h"
#include "tests/support/FontCollections.h"

namespace ikit::igfx {
namespace {

// Loads fonts through the window layer's loaders and compares the result with what GDI reports:
// the realised face name, the LOGFONT fields and the bytes of the font file. The loaders register
// fonts in the shared installed-font cache, and a separate cache keeps copies of handles for
// drawing. Both caches live as long as some window retains them, so the fixture stands in for one
// window: it retains them before a test and releases them afterwards. Counts of registrations,
// handles and fonts show what a load or a failure leaves behind.
constexpr const char* kRobotoRes = "../../../../VelmorClasses/img/Roboto-Regular.ttf";
constexpr const char* kComfortaaRes = "../../../../VelmorClasses/img/Comfortaa-Regular.ttf";

// A file that can't be opened gives an empty vector, not an error, so callers must check the size
// before they rely on the contents.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Asks GDI for the face it realised, which can differ from the name the font was requested with.
// The previous object is selected back before the DC is deleted, so the caller's font is no longer
// in use by a DC. Each UTF-16 unit is narrowed to one char, which fits ASCII names.
std::string FaceOf(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  char16_t name[64] = {};
  GetTextFaceW(dc, 64, name);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::string(name, name + std::char_traits<char16_t>::length(name));
}

using testfonts::MakeCollection;

class WinFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    RetainWindowFontCaches();
  }
  void TearDown() override { ReleaseWindowFontCaches(); }
};

TEST_F(WinFontTest, EmbeddedRobotoFromTheModuleResource) {
  auto font = LoadFilePlatformFont("Roboto-Regular", kRobotoRes, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(font->IsSystem());
  EXPECT_STREQ(font->GetStyleName(), "");
  EXPECT_EQ(FaceOf(font->GetFontHandle()), "Roboto");
  LOGFONTW lf{};
  GetObjectW(font->GetFontHandle(), sizeof(lf), &lf);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfItalic, 0);

  auto data = font->ReadFontFile();
  const auto file = ReadFile(std::string(THUMPKIN_IMG_BUILD_DIR) + "/Roboto-Regular.ttf");
  EXPECT_EQ(data->faceIndex, 0);
  // The sizes are asserted equal first; otherwise memcmp could read past the end of the shorter
  // buffer.
  ASSERT_EQ(data->bytes.Size(), static_cast<int>(file.size()));
  EXPECT_EQ(std::memcmp(data->bytes.Get(), file.data(), file.size()), 0);
  EXPECT_TRUE(data->info.IsValid());
  EXPECT_STREQ(data->info.mFamily.Get(), "Roboto");
  EXPECT_EQ(InstalledFontCache().Size(), 1);
  EXPECT_NE(InstalledFontCache().Find("Roboto-Regular", 1.0), nullptr);
}

TEST_F(WinFontTest, FontFileOnDiskIsMappedAndInstalled) {
  const std::string path = std::string(THUMPKIN_IMG_BUILD_DIR) + "/Comfortaa-Regular.ttf";
  // The count before the load is the baseline, so handles opened elsewhere don't disturb the
  // comparison.
  const int handles = standin::win::OpenFileHandleCount();
  auto font = LoadFilePlatformFont("Comfortaa", path.c_str(), nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(FaceOf(font->GetFontHandle()), "Comfortaa");
  EXPECT_EQ(standin::win::OpenFileHandleCount(), handles);  // view and handles closed
  EXPECT_EQ(LoadFilePlatformFont("Nothing", "/no/such/font.ttf", nullptr), nullptr);
}

TEST_F(WinFontTest, SystemFontsByFamilyAndStyle) {
  // As the rows show, style 0 is Regular, 1 is Bold and 2 is Italic. Italic keeps normal weight.
  // The style name and weight of a row that isn't found are never compared, because the loop moves
  // on when the font is null.
  struct Case {
    const char* family;
    int style;
    bool found;
    const char* styleName;
    LONG weight;
  } cases[] = {
      {"DejaVu Sans", 1, true, "Bold", FW_BOLD},     {"DejaVu Sans", 0, true, "Regular", FW_NORMAL},
      {"DejaVu Sans", 2, true, "Italic", FW_NORMAL}, {"Arial", 0, false, "", 0},
      {"No Such Family", 1, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.style));
    auto font = LoadSystemPlatformFont(c.family, c.style);
    ASSERT_EQ(font != nullptr, c.found);
    if (!font) continue;
    EXPECT_TRUE(font->IsSystem());
    EXPECT_STREQ(font->GetStyleName(), c.styleName);
    LOGFONTW lf{};
    GetObjectW(font->GetFontHandle(), sizeof(lf), &lf);
    EXPECT_EQ(lf.lfWeight, c.weight);
  }
}

TEST_F(WinFontTest, VerifiedFontRefusesASubstitutedFace) {
  // Arial is not installed here; GDI (fontconfig) would substitute it.
  EXPECT_EQ(CreateVerifiedFont("Arial", FW_NORMAL, false, false, false), nullptr);
  EXPECT_EQ(CreateVerifiedFont("dejavu sans", FW_NORMAL, false, false, true), nullptr);  // face name differs
  HFONT font = CreateVerifiedFont("DejaVu Sans", FW_NORMAL, false, false, true);
  ASSERT_NE(font, nullptr);
  DeleteObject(font);
  // LOGFONTW holds a face name of at most 31 characters plus the terminator, so 40 characters
  // can't fit and must be refused rather than cut short.
  const std::string longName(40, 'x');
  EXPECT_EQ(CreateVerifiedFont(longName.c_str(), FW_NORMAL, false, false, false), nullptr);
  EXPECT_EQ(standin::win::LiveDcCount(), 0);  // the screen DC is released on every path
}

TEST_F(WinFontTest, CollectionFaceChosenByStyle) {
  const auto regular = ReadFile("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf");
  const auto bold = ReadFile("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf");
  ASSERT_FALSE(regular.empty());
  ASSERT_FALSE(bold.empty());
  // Order matters: regular becomes face 0 and bold face 1, which is the index expected below.
  const auto ttc = MakeCollection({regular, bold});
  DWORD count = 0;
  HANDLE registration = AddFontMemResourceEx(const_cast<uint8_t*>(ttc.data()), static_cast<DWORD>(ttc.size()),
                                             nullptr, &count);
  ASSERT_NE(registration, nullptr);
  EXPECT_EQ(count, 2u);
  LOGFONTW lf{};
  lf.lfWeight = FW_BOLD;
  // The size of the literal includes its terminator: 10 units, 20 bytes.
  std::memcpy(lf.lfFaceName, u"Comfortaa", sizeof(u"Comfortaa"));
  WinFont font(CreateFontIndirectW(&lf), "Bold", true);
  auto data = font.ReadFontFile();
  EXPECT_EQ(data->faceIndex, 1);
  // The whole collection comes back, not one face cut out of it, so the bytes are of use only
  // together with faceIndex.
  EXPECT_EQ(data->bytes.Size(), static_cast<int>(ttc.size()));
  EXPECT_STREQ(data->info.mStyle.Get(), "Bold");
  RemoveFontMemResourceEx(registration);
}

TEST_F(WinFontTest, UnreadableFontGivesAnEmptyRecord) {
  auto font = LoadFilePlatformFont("Roboto-Regular", kRobotoRes, nullptr);
  ASSERT_NE(font, nullptr);
  // Scripted after the load, so that the failure hits the reading back and not the installation.
  standin::Faults::Script("GetFontData", static_cast<int64_t>(GDI_ERROR));
  auto data = font->ReadFontFile();
  // A failed read still returns a record; index -1 sets it apart from face 0 of a readable file.
  EXPECT_EQ(data->faceIndex, -1);
  EXPECT_EQ(data->bytes.Size(), 0);
  EXPECT_FALSE(data->info.IsValid());
}

TEST_F(WinFontTest, InstallationFailureRemovesNothingAndReturnsNone) {
  standin::Faults::Script("AddFontMemResourceEx", 0);
  EXPECT_EQ(LoadFilePlatformFont("Roboto-Regular", kRobotoRes, nullptr), nullptr);
  EXPECT_EQ(InstalledFontCache().Size(), 0);
  const char junk[] = "definitely not a font file";
  EXPECT_EQ(LoadMemoryPlatformFont("Junk", junk, sizeof(junk)), nullptr);
  EXPECT_EQ(LoadMemoryPlatformFont("Empty", nullptr, 0), nullptr);
  // The rejected junk and empty buffers must not leave a registration behind either.
  EXPECT_EQ(standin::win::InstalledFontRegistrationCount(), 0);
}

TEST_F(WinFontTest, CachedHandleIsKeptOncePerId) {
  auto font = LoadFilePlatformFont("Comfortaa", kComfortaaRes, nullptr);
  ASSERT_NE(font, nullptr);
  CachePlatformFontHandle("Comfortaa", font.get());
  CachePlatformFontHandle("Comfortaa", font.get());
  EXPECT_EQ(PlatformFontCache().Size(), 1);
  // The key joins the id, a dash and the scale with one decimal and an x, so scale 1.0 gives
  // "Comfortaa-1.0x".
  EXPECT_EQ(PlatformFontCache().At(0)->keyHash, Fnv1a64("Comfortaa-1.0x"));
  HFONT kept = FindCachedPlatformFont("Comfortaa");
  ASSERT_NE(kept, nullptr);
  // The cache holds its own handle, which is why the loaded font can be destroyed next without
  // spoiling the cached one.
  EXPECT_NE(kept, font->GetFontHandle());
  font.reset();  // the kept copy lives on
  EXPECT_EQ(FaceOf(kept), "Comfortaa");
}

TEST_F(WinFontTest, LastWindowUninstallsTheFonts) {
  const int fonts = standin::win::LiveFontCount();
  // With the retain from SetUp the count is now two: the first release below leaves the font
  // installed, the second empties both caches.
  RetainWindowFontCaches();  // a second window
  auto font = LoadFilePlatformFont("Roboto-Regular", kRobotoRes, nullptr);
  CachePlatformFontHandle("Roboto-Regular", font.get());
  font.reset();
  ReleaseWindowFontCaches();
  EXPECT_EQ(standin::win::InstalledFontRegistrationCount(), 1);
  ReleaseWindowFontCaches();  // the last one
  EXPECT_EQ(standin::win::InstalledFontRegistrationCount(), 0);
  EXPECT_EQ(PlatformFontCache().Size(), 0);
  EXPECT_EQ(standin::win::LiveFontCount(), fonts);
  RetainWindowFontCaches();  // balance TearDown
}

}  // namespace
}  // namespace ikit::igfx
