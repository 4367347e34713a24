// Tests of the context's resource loading: raw resources, SVG documents
// parsed once into the shared SVG cache, bitmaps found per screen scale
// ("@2x" names first, else rescaled) and decoded once into the shared bitmap
// cache, and the last context emptying both caches.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "graphics/ISVG.h"
#include "graphics/ResourceCaches.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinResources.h"

namespace ikit::igfx {
namespace {

using gfxtest::TestDelegate;
using gfxtest::TestGfx;

// Loads SVGs and bitmaps through a TestGfx and looks into the process-wide caches to see what was
// kept. Fake module resources are registered under a made-up module handle, which the context is
// then given before it loads them by name. Sharing is shown by comparing the document or bitmap
// pointers behind two handles. The fixture destroys its context before checking that both caches
// are empty, so a test must not leave another context alive.
constexpr const char* kTrashbin = "../../../../VelmorClasses/img/b_trashbin.svg";
constexpr const char* kLogo = "../../../../VelmorClasses/img/velmor_logo_240.png";

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG bytes of a w x h image of one colour.
std::vector<uint8_t> MakePng(int w, int h, kit::Color color) {
  auto surface = kit::Surface::MakeRaster(w, h);
  surface->GetCanvas()->Clear(color);
  // PNG is lossless, so a test can compare exact pixel values after decoding.
  return surface->MakeImageSnapshot()->EncodePNG();
}

class GfxResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before the context is made, so nothing set up by an earlier test can affect it.
    standin::ResetAll();
    gfx = std::make_unique<TestGfx>(delegate, 200, 100);
  }
  void TearDown() override {
    // Destroyed here rather than with the fixture, because the emptiness checks below hold only
    // once the last context is gone.
    gfx.reset();
    standin::win::ClearModuleResources();
    EXPECT_EQ(BitmapCache().Size(), 0);
    EXPECT_EQ(SvgCache().Size(), 0);
  }
  // Declared before gfx, which is built on a reference to it, and so destroyed after it.
  TestDelegate delegate;
  std::unique_ptr<TestGfx> gfx;
};

TEST_F(GfxResourcesTest, RawResourcesFromTheModuleOrDisk) {
  HeapBuffer data;
  EXPECT_TRUE(gfx->LoadResource(kTrashbin, "svg", data));
  // The bytes are compared with the source icon, so the long relative path serves as a resource
  // name that must lead to the right data.
  const auto expected = ReadFile(std::string(THUMPKIN_IMG_SOURCE_DIR) + "/icons/b_trashbin.svg");
  ASSERT_EQ(data.Size(), static_cast<int>(expected.size()));
  EXPECT_EQ(std::memcmp(data.Get(), expected.data(), expected.size()), 0);

  // This one is loaded by the path of a file on disk.
  const std::string path = std::string(THUMPKIN_IMG_SOURCE_DIR) + "/icons/b_undo.svg";
  EXPECT_TRUE(gfx->LoadResource(path.c_str(), "svg", data));
  EXPECT_EQ(data.Size(), static_cast<int>(ReadFile(path).size()));

  EXPECT_FALSE(gfx->LoadResource("../../../../VelmorClasses/img/nothing.svg", "svg", data));
  // The buffer still held the previous icon; a failed load must empty it instead of leaving old
  // data behind.
  EXPECT_EQ(data.Size(), 0);
}

TEST_F(GfxResourcesTest, SvgsAreParsedOnceAndShared) {
  ISVG first = gfx->LoadSVG(kTrashbin);
  ASSERT_TRUE(first.IsValid());
  EXPECT_FLOAT_EQ(first.W(), 24.f);
  EXPECT_FLOAT_EQ(first.H(), 24.f);
  ISVG again = gfx->LoadSVG(kTrashbin);
  EXPECT_EQ(again.mSVGDom, first.mSVGDom);
  EXPECT_EQ(SvgCache().Size(), 1);
  // SVG documents have no pixel density and are stored under scale 1.0.
  EXPECT_NE(SvgCache().Find(kTrashbin, 1.0), nullptr);

  TestDelegate otherDelegate;
  auto second = std::make_unique<TestGfx>(otherDelegate, 50, 50);
  EXPECT_EQ(second->LoadSVG(kTrashbin).mSVGDom, first.mSVGDom);  // another editor shares it
  second.reset();
  // Closing one of two contexts keeps the entry, because the first context is still open.
  EXPECT_EQ(SvgCache().Size(), 1);

  EXPECT_FALSE(gfx->LoadSVG("../../../../VelmorClasses/img/nothing.svg").IsValid());
  const char broken[] = "<svg><rect</svg>";
  // sizeof counts the terminating zero of the literal, so one is subtracted to pass just the text.
  EXPECT_FALSE(gfx->LoadSVG("broken.svg", static_cast<const void*>(broken), int(sizeof(broken)) - 1).IsValid());
  const char sizeless[] = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"2\" y=\"2\" width=\"30\" height=\"10\"/></svg>";
  ISVG fromShapes = gfx->LoadSVG("sizeless.svg", static_cast<const void*>(sizeless), int(sizeof(sizeless)) - 1);
  ASSERT_TRUE(fromShapes.IsValid());
  // With no width, height or view box, the size comes from the shapes and runs from the origin to
  // their far edges: 2 + 30 = 32 and 2 + 10 = 12, not the rectangle's own 30 by 10.
  EXPECT_FLOAT_EQ(fromShapes.W(), 32.f);
  EXPECT_FLOAT_EQ(fromShapes.H(), 12.f);
}

TEST_F(GfxResourcesTest, BitmapsAreDecodedOnceAndShared) {
  IBitmap logo = gfx->LoadBitmap(kLogo);
  ASSERT_TRUE(logo.IsValid());
  EXPECT_EQ(logo.W(), 240);
  EXPECT_EQ(logo.H(), 240);
  EXPECT_STREQ(logo.GetResourceName(), kLogo);
  EXPECT_EQ(BitmapCache().Size(), 1);
  // The key joins the name and the scale, so one image at two scales makes two entries.
  EXPECT_EQ(BitmapCache().At(0)->keyHash, Fnv1a64((std::string(kLogo) + "-1.0x").c_str()));
  IBitmap again = gfx->LoadBitmap(kLogo, 3, true);
  // Frame count and direction belong to the handle, not to the cached pixels, so different values
  // still share one entry.
  EXPECT_EQ(again.GetAPIBitmap(), logo.GetAPIBitmap());
  EXPECT_EQ(again.N(), 3);
  EXPECT_TRUE(again.GetFramesAreHorizontal());
  EXPECT_EQ(BitmapCache().Size(), 1);

  gfx->ReleaseBitmap(logo);
  // One release removes the shared entry even though again was loaded from it too; the number of
  // handles doesn't hold it back.
  EXPECT_EQ(BitmapCache().Size(), 0);
}

TEST_F(GfxResourcesTest, UnusableNamesGiveTheEmptyHandle) {
  // The first name has a dot in its folder but no extension, so "old/knob" mustn't be taken for
  // one. The second is an existing resource of a type that is no bitmap.
  const char* names[] = {"img.old/knob", "../../../../VelmorClasses/img/b_trashbin.svg",
                         "../../../../VelmorClasses/img/missing.png", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    IBitmap b = gfx->LoadBitmap(name);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.W(), 0);
  }
  const char notPng[] = "this is not a png at all";
  // The extension is acceptable but the bytes don't decode; the failure must not leave a cache
  // entry.
  EXPECT_FALSE(gfx->LoadBitmap("fake.png", notPng, sizeof(notPng)).IsValid());
  EXPECT_EQ(BitmapCache().Size(), 0);
}

TEST_F(GfxResourcesTest, HighDensityNameIsPreferred) {
  // Just a number used as a key: the resources are registered under it, and the context must be
  // given the same value to find them.
  auto module = reinterpret_cast<HINSTANCE>(0x9100);
  // Registered in upper case and inside quotes, while the test loads "knob.png"; the lookup has to
  // convert the name to match.
  standin::win::AddModuleResource(module, "PNG", "\"KNOB.PNG\"", MakePng(10, 6, kit::kWhite));
  standin::win::AddModuleResource(module, "PNG", "\"KNOB@2X.PNG\"", MakePng(20, 12, kit::kWhite));
  standin::win::AddModuleResource(module, "PNG", "\"KNOB@3X.PNG\"", MakePng(30, 18, kit::kWhite));
  gfx->SetModuleInstance(module);
  // Screen scale 1.25 asks for scale 2.
  struct Case {
    int target;
    int pixelWidth;
  } cases[] = {{2, 20}, {1, 10}, {3, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    IBitmap b = gfx->LoadBitmap("knob.png", 1, false, c.target);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetAPIBitmap()->GetWidth(), c.pixelWidth);
    EXPECT_EQ(b.GetAPIBitmap()->GetScale(), float(c.target));
    // The size in layout units is pixels divided by scale: 20 / 2, 10 / 1 and 30 / 3 all give 10.
    EXPECT_EQ(b.W(), 10);
    EXPECT_EQ(b.H(), 6);
    EXPECT_NE(BitmapCache().Find("knob.png", c.target), nullptr);
  }
  // A scale that is merely close is no match; 2.04 must not find the entry stored at 2.
  EXPECT_EQ(BitmapCache().Find("knob.png", 2.04), nullptr);
}

// Screen scale 1.25 asks for scale 2: the 2x name when it exists, else the
// 3x name rescaled to 2, else the plain name rescaled to 2.
TEST_F(GfxResourcesTest, MissingDensitiesAreRescaledFromTheNextBest) {
  struct Case {
    const char* name;
    bool with2x, with3x;
    int decodedWidth;  // of the source the result was made from
  } cases[] = {{"a.png", true, true, 20}, {"b.png", false, true, 30}, {"c.png", false, false, 10}};
  auto module = reinterpret_cast<HINSTANCE>(0x9400);
  for (const Case& c : cases) {
    const std::string base = std::string(c.name).substr(0, 1);
    auto upper = [](std::string s) {
      // The cast to unsigned char is needed because toupper is undefined for negative char values.
      for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return s;
    };
    standin::win::AddModuleResource(module, "PNG", "\"" + upper(base) + ".PNG\"", MakePng(10, 6, kit::kWhite));
    if (c.with2x) standin::win::AddModuleResource(module, "PNG", "\"" + upper(base) + "@2X.PNG\"", MakePng(20, 12, kit::kWhite));
    if (c.with3x) standin::win::AddModuleResource(module, "PNG", "\"" + upper(base) + "@3X.PNG\"", MakePng(30, 18, kit::kWhite));
  }
  gfx->SetModuleInstance(module);
  // Set before loading, since LoadBitmap is called below without a target scale and takes it from
  // the screen.
  gfx->ApplyScreenScale(1.25f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IBitmap b = gfx->LoadBitmap(c.name);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetAPIBitmap()->GetScale(), 2.f);
    // Whatever the source, the result is 20 pixels wide: b shrinks from 30 and c grows from 10.
    EXPECT_EQ(b.GetAPIBitmap()->GetWidth(), 20);
    EXPECT_EQ(b.W(), 10);
    EXPECT_EQ(b.H(), 6);
    // Only the result is cached (at 2); a decoded wrong-scale source is not.
    EXPECT_NE(BitmapCache().Find(c.name, 2.0), nullptr);
    EXPECT_EQ(BitmapCache().Find(c.name, 3.0), nullptr);
    EXPECT_EQ(BitmapCache().Find(c.name, 1.0), nullptr);
  }
  // The screen scale is exactly what it was after rescaling.
  EXPECT_EQ(gfx->GetScreenScale(), 1.25f);
  // One entry for each of the three names.
  EXPECT_EQ(BitmapCache().Size(), 3);
}

TEST_F(GfxResourcesTest, ScaleBitmapKeepsPixelsAndRestoresScales) {
  const auto png = MakePng(8, 4, kit::ColorARGB(255, 200, 40, 10));
  IBitmap one = gfx->LoadBitmap("red.png", png.data(), static_cast<int>(png.size()), 2, true, 1);
  ASSERT_TRUE(one.IsValid());
  // Differs from both the source scale 1 and the target scale 2, so a scale left changed by the
  // rescaling would show.
  gfx->ApplyScreenScale(1.5f);
  IBitmap two = gfx->ScaleBitmap(one, "red.png", 2);
  ASSERT_TRUE(two.IsValid());
  EXPECT_EQ(gfx->GetScreenScale(), 1.5f);
  // The 8 by 4 image doubles in pixels when it goes from scale 1 to scale 2.
  EXPECT_EQ(two.GetAPIBitmap()->GetWidth(), 16);
  EXPECT_EQ(two.GetAPIBitmap()->GetHeight(), 8);
  EXPECT_EQ(two.N(), 2);
  EXPECT_TRUE(two.GetFramesAreHorizontal());
  EXPECT_EQ(BitmapCache().Find("red.png", 2.0), two.GetAPIBitmap());
  // The rescaled pixels keep the colour.
  auto* backend = static_cast<IGfxSkia::Bitmap*>(two.GetAPIBitmap());
  ASSERT_NE(backend->GetSurface(), nullptr);
  uint32_t px = 0;
  // Reads the single pixel at (8, 4), the middle of the 16 by 8 result and well away from edges
  // that rescaling might soften.
  ASSERT_TRUE(backend->GetSurface()->ReadPixels(&px, 4, 8, 4, 1, 1));
  // Alpha 255, red 200, green 40 and blue 10 are FF, C8, 28 and 0A.
  EXPECT_EQ(px, 0xFFC8280Au);
}

TEST_F(GfxResourcesTest, TargetScaleZeroUsesTheRoundedScreenScale) {
  auto module = reinterpret_cast<HINSTANCE>(0x9200);
  standin::win::AddModuleResource(module, "PNG", "\"DOT.PNG\"", MakePng(4, 4, kit::kWhite));
  standin::win::AddModuleResource(module, "PNG", "\"DOT@2X.PNG\"", MakePng(8, 8, kit::kWhite));
  gfx->SetModuleInstance(module);
  // 1.25 is rounded up to 2, not to the nearest whole scale, which would be 1.
  gfx->ApplyScreenScale(1.25f);
  IBitmap b = gfx->LoadBitmap("dot.png");
  ASSERT_TRUE(b.IsValid());
  EXPECT_EQ(b.GetAPIBitmap()->GetWidth(), 8);
  EXPECT_EQ(b.W(), 4);
}

TEST_F(GfxResourcesTest, BitmapFromMemoryIsCachedUnderItsName) {
  const auto png = MakePng(12, 7, kit::kBlack);
  IBitmap b = gfx->LoadBitmap("memory.png", png.data(), static_cast<int>(png.size()), 1, false, 1);
  ASSERT_TRUE(b.IsValid());
  EXPECT_EQ(b.W(), 12);
  EXPECT_EQ(b.H(), 7);
  // Passes no data at all, so it can succeed only through the entry made above under the same name
  // and scale.
  IBitmap again = gfx->LoadBitmap("memory.png", nullptr, 0, 1, false, 1);
  EXPECT_EQ(again.GetAPIBitmap(), b.GetAPIBitmap());
  // The type is judged by the name: valid PNG bytes under an SVG name are refused.
  EXPECT_FALSE(gfx->LoadBitmap("memory.svg", png.data(), static_cast<int>(png.size())).IsValid());
}

TEST_F(GfxResourcesTest, LastContextEmptiesTheCachesAndTheNextDecodesAgain) {
  IBitmap first = gfx->LoadBitmap(kLogo);
  gfx->LoadSVG(kTrashbin);
  EXPECT_EQ(BitmapCache().Size(), 1);
  // The handle first still exists here but doesn't keep the caches filled; it isn't used again
  // after this.
  gfx.reset();
  EXPECT_EQ(BitmapCache().Size(), 0);
  EXPECT_EQ(SvgCache().Size(), 0);
  gfx = std::make_unique<TestGfx>(delegate, 200, 100);
  IBitmap second = gfx->LoadBitmap(kLogo);
  EXPECT_TRUE(second.IsValid());
  EXPECT_EQ(BitmapCache().Size(), 1);
}

}  // namespace
}  // namespace ikit::igfx
