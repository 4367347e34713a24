// Tests of the renderer's text and fonts: registering fonts into the shared
// typeface cache (a second renderer hits the cache; the record's face index
// is used), single-line measuring and alignment, multi-line wrapping by
// family name, and a rendered text sample for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "graphics/PlatformFont.h"
#include "graphics/TypefaceCache.h"
#include "tests/support/FontCollections.h"

namespace ikit::igfx {
namespace {

using gfxtest::TestDelegate;
using gfxtest::TestGfx;

// Registers fonts held in memory with offscreen renderers, then checks measured boxes, cache
// records and drawn pixels. The fixture makes one renderer with two fonts before each test, and at
// the end the shared typeface cache must be empty, so any further renderer a test creates has to
// be gone by then. BytesFont hands its bytes and face index to the registration and counts reads,
// which shows whether the cache was hit. Pixel tests first paint a light background and then look
// for dark values in the blue channel.
std::vector<uint8_t> ReadFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build has to define the directory macro. A file that cannot be opened yields no bytes, which
// makes the registration in SetUp fail.
std::string FontPath(const char* file) { return std::string(THUMPKIN_IMG_BUILD_DIR) + "/" + file; }

// A platform font over bytes in memory that counts how often it is read.
class BytesFont : public PlatformFont {
 public:
  BytesFont(std::vector<uint8_t> bytes, int faceIndex) : PlatformFont(false), mBytes(std::move(bytes)), mFace(faceIndex) {}
  std::unique_ptr<FontFileData> ReadFontFile() override {
    // Counted on every call, even when there is nothing to return, so a test can tell a cache hit
    // from a second read.
    ++reads;
    auto data = std::make_unique<FontFileData>();
    // Leaves the bytes and the face info unset, as for a font that could not be read.
    if (mBytes.empty()) return data;
    std::memcpy(data->bytes.Resize(static_cast<int>(mBytes.size())), mBytes.data(), mBytes.size());
    data->faceIndex = mFace;
    // The face info is read from the copy made above, so the copy has to come first. A negative
    // face index leaves the info at its default.
    if (mFace >= 0) data->info = FontFaceInfo(data->bytes.Get(), mBytes.size(), mFace);
    return data;
  }
  int reads = 0;

 private:
  std::vector<uint8_t> mBytes;
  int mFace;
};

using testfonts::MakeCollection;

class SkiaTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx = std::make_unique<TestGfx>(delegate, 400, 300);
    roboto = std::make_unique<BytesFont>(ReadFontFile(FontPath("Roboto-Regular.ttf")), 0);
    comfortaa = std::make_unique<BytesFont>(ReadFontFile(FontPath("Comfortaa-Regular.ttf")), 0);
    ASSERT_TRUE(gfx->RegisterFont("Roboto-Regular", roboto.get()));
    ASSERT_TRUE(gfx->RegisterFont("Comfortaa", comfortaa.get()));
  }
  void TearDown() override {
    // The check needs the renderer gone first, because its destruction is what gives up the hold
    // on the cache.
    gfx.reset();
    EXPECT_EQ(TypefaceCache().Size(), 0);  // the last renderer empties the cache
  }
  // Declared before the renderer, which is built from it, so that it outlives the renderer.
  TestDelegate delegate;
  std::unique_ptr<TestGfx> gfx;
  std::unique_ptr<BytesFont> roboto, comfortaa;
};

TEST_F(SkiaTextTest, SecondRendererHitsTheTypefaceCache) {
  EXPECT_EQ(roboto->reads, 1);
  TestDelegate otherDelegate;
  auto second = std::make_unique<TestGfx>(otherDelegate, 100, 100);
  EXPECT_TRUE(second->RegisterFont("Roboto-Regular", roboto.get()));
  // Still one read: the second registration found the name in the cache and did not ask the font
  // for its bytes.
  EXPECT_EQ(roboto->reads, 1);
  EXPECT_EQ(TypefaceCache().Size(), 2);
  IRECT bounds(0, 0, 100, 50);
  // A width above zero shows that the second renderer can really use the record the first one
  // loaded.
  EXPECT_GT(second->BackendMeasureText(IText(20.f, IColor(), "Roboto-Regular"), "Hi", bounds), 0.f);
  second.reset();
  EXPECT_EQ(TypefaceCache().Size(), 2);  // the first renderer still holds it
  SkiaFontRecord* record = TypefaceCache().Find("Roboto-Regular", 1.0);
  ASSERT_NE(record, nullptr);
  // The cache is searched by the registered name, while the record's family name has no style
  // part.
  EXPECT_STREQ(record->familyName.Get(), "Roboto");
}

TEST_F(SkiaTextTest, TypefaceUsesTheRecordsFaceIndex) {
  const auto ttc = MakeCollection({ReadFontFile("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf"),
                                   ReadFontFile("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf")});
  // Face 1 is the bold one. A typeface built from the collection's first face would have the
  // regular weight, so the check for 700 tells them apart.
  BytesFont bold(ttc, 1);
  ASSERT_TRUE(gfx->RegisterFont("Comfortaa-Bold", &bold));
  SkiaFontRecord* record = TypefaceCache().Find("Comfortaa-Bold", 1.0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->typeface->FaceIndex(), 1);
  EXPECT_EQ(record->typeface->Style().weight, 700);
  EXPECT_EQ(record->data->faceIndex, 1);
}

// Four ways to fail: no bytes, a negative face index, bytes that are no font, and a null font.
// Each returns false and leaves no record in the cache.
TEST_F(SkiaTextTest, UnusableFontsAreNotRegistered) {
  BytesFont empty({}, 0);
  BytesFont noFace(ReadFontFile(FontPath("Roboto-Regular.ttf")), -1);
  BytesFont junk(std::vector<uint8_t>(500, 0x5A), 0);
  const int before = TypefaceCache().Size();
  EXPECT_FALSE(gfx->RegisterFont("Empty", &empty));
  EXPECT_FALSE(gfx->RegisterFont("NoFace", &noFace));
  EXPECT_FALSE(gfx->RegisterFont("Junk", &junk));
  EXPECT_FALSE(gfx->RegisterFont("Null", nullptr));
  EXPECT_EQ(TypefaceCache().Size(), before);
  IRECT bounds(0, 0, 100, 50);
  // Measuring with a name that was never registered gives width 0.
  EXPECT_EQ(gfx->BackendMeasureText(IText(20.f, IColor(), "Junk"), "never drawn", bounds), 0.f);
}

TEST_F(SkiaTextTest, SingleLineAlignmentPlacesTheBox) {
  const IRECT bounds(10, 20, 310, 120);
  // The rectangle goes in as the bounds and comes back as the text's box, so each measurement
  // needs a fresh copy.
  IRECT natural = bounds;
  const float w = gfx->BackendMeasureText(IText(24.f, IColor(), "Roboto-Regular", kAlignNear, kVAlignTop), "Kick",
                                          natural);
  ASSERT_GT(w, 20.f);
  const float h = natural.H();
  EXPECT_FLOAT_EQ(natural.L, 10.f);
  EXPECT_FLOAT_EQ(natural.T, 20.f);
  // The bounds span 10 to 310 and 20 to 120. Near and top use the first edges, centre and middle
  // put half the box on each side of (160, 70), and far and bottom subtract the box size from 310
  // and 120.
  struct Case {
    int align, valign;
    float left, top;
  } cases[] = {
      {kAlignNear, kVAlignTop, 10.f, 20.f},
      {kAlignCenter, kVAlignMiddle, 160.f - w / 2.f, 70.f - h / 2.f},
      {kAlignFar, kVAlignBottom, 310.f - w, 120.f - h},
  };
  for (const Case& c : cases) {
    // The tens digit of the trace number is the horizontal alignment, the units digit the vertical
    // one.
    SCOPED_TRACE(c.align * 10 + c.valign);
    IRECT r = bounds;
    EXPECT_NEAR(gfx->BackendMeasureText(IText(24.f, IColor(), "Roboto-Regular", c.align, c.valign), "Kick", r), w,
                0.001f);
    EXPECT_NEAR(r.L, c.left, 0.001f);
    EXPECT_NEAR(r.T, c.top, 0.001f);
    EXPECT_NEAR(r.W(), w, 0.001f);
  }
  // Longer than the bounds: not wrapped, and with far alignment it starts left of them.
  IRECT narrow(100, 0, 130, 40);
  const float longWidth =
      gfx->BackendMeasureText(IText(24.f, IColor(), "Roboto-Regular", kAlignFar), "A long line of text", narrow);
  EXPECT_GT(longWidth, 30.f);
  // The right edge stays at 130, so any width above 30 pushes the left edge below 100.
  EXPECT_LT(narrow.L, 100.f);
}

// A quarter turn swaps the sides of the box: the returned width is the flat text's height, and the
// new height is its width.
TEST_F(SkiaTextTest, RotatedMeasureGivesTheRotatedBox) {
  IRECT flat(0, 0, 300, 300);
  const float w = gfx->BackendMeasureText(IText(24.f, IColor(), "Roboto-Regular"), "Kick", flat);
  const float h = flat.H();
  IRECT turned(0, 0, 300, 300);
  IText style(24.f, IColor(), "Roboto-Regular");
  style.mAngle = 90.f;
  const float rw = gfx->BackendMeasureText(style, "Kick", turned);
  EXPECT_NEAR(rw, h, 0.01f);
  EXPECT_NEAR(turned.H(), w, 0.01f);
}

// The box of the pixels darker than mid grey inside r.
IRECT InkBox(IGfxSkia& g, const IRECT& r) {
  // The limits start inside out so that the first dark pixel replaces all four. If there is none,
  // the box comes back inverted.
  float l = 1e9f, t = 1e9f, rr = -1e9f, b = -1e9f;
  for (int y = int(r.T); y < int(r.B); ++y)
    for (int x = int(r.L); x < int(r.R); ++x)
      if ((gfxtest::Pixel(g, x, y) & 0xFF) < 128) {
        l = std::min(l, float(x));
        t = std::min(t, float(y));
        // Adding 1 makes the right and bottom edges exclusive: a single dark pixel at (5, 5) gives
        // a box from 5 to 6.
        rr = std::max(rr, float(x + 1));
        b = std::max(b, float(y + 1));
      }
  return IRECT(l, t, rr, b);
}

TEST_F(SkiaTextTest, RotatedTextIsDrawnInsideItsBounds) {
  const float angles[] = {-90.f, 90.f, 30.f};
  for (float angle : angles) {
    SCOPED_TRACE(angle);
    // Wipes the text of the previous angle, which would otherwise widen the ink box.
    gfx->FillRect(IColor(255, 255, 255, 255), IRECT(0, 0, 400, 300));
    IText style(20.f, IColor(255, 0, 0, 0), "Roboto-Regular", kAlignCenter, kVAlignMiddle);
    style.mAngle = angle;
    const IRECT bounds(150, 50, 250, 250);
    gfx->BackendDrawText(style, "rotated", bounds);
    // Searches the whole surface and not just the bounds, so text drawn in the wrong place is
    // found and moves the centre.
    const IRECT ink = InkBox(*gfx, IRECT(0, 0, 400, 300));
    EXPECT_NEAR(ink.MW(), bounds.MW(), 3.f);
    EXPECT_NEAR(ink.MH(), bounds.MH(), 3.f);
  }
}

// Counts runs of neighbouring pixel rows that hold a dark pixel, so light, dark, dark, light, dark
// gives 2. A run is normally one line of text, but lines that touch merge and a detached dot can
// add one.
int DarkRows(IGfxSkia& g, const IRECT& r) {
  int rows = 0;
  bool inRow = false;
  for (int y = int(r.T); y < int(r.B); ++y) {
    bool dark = false;
    for (int x = int(r.L); x < int(r.R) && !dark; ++x) dark = (gfxtest::Pixel(g, x, y) & 0xFF) < 128;
    if (dark && !inRow) ++rows;
    inRow = dark;
  }
  return rows;
}

TEST_F(SkiaTextTest, MultiLineTextWrapsAtTheBoundsWidthByFamily) {
  const char* styles[] = {"Roboto-Regular", "Comfortaa"};
  for (const char* font : styles) {
    SCOPED_TRACE(font);
    gfx->FillRect(IColor(255, 255, 255, 255), IRECT(0, 0, 400, 300));
    const IRECT bounds(20, 20, 180, 280);
    gfx->DrawMultiLineText(IText(18.f, IColor(255, 0, 0, 0), font, kAlignNear, kVAlignTop),
                           "The kick drum sits under the whole mix and keeps it moving", bounds);
    // A lower bound is enough, since the number of lines depends on the font's widths.
    EXPECT_GE(DarkRows(*gfx, IRECT(0, 0, 400, 300)), 3);
    // Nothing right of the bounds: the text wrapped.
    bool outside = false;
    // Starts 5 pixels past the right edge at 180 to allow for slight overhang, and checks every
    // second pixel in both directions.
    for (int y = 0; y < 300 && !outside; y += 2)
      for (int x = 185; x < 400 && !outside; x += 2) outside = (gfxtest::Pixel(*gfx, x, y) & 0xFF) < 128;
    EXPECT_FALSE(outside);
  }
}

// Pixels of a multi-line text drawn with the style's font name.
std::vector<uint32_t> MultiLinePixels(IGfxSkia& g, const char* font) {
  g.FillRect(IColor(255, 255, 255, 255), IRECT(0, 0, 400, 300));
  g.DrawMultiLineText(IText(18.f, IColor(255, 0, 0, 0), font, kAlignNear, kVAlignTop), "Kick drum", IRECT(0, 0, 200, 100));
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) pixels.push_back(gfxtest::Pixel(g, x, y));
  return pixels;
}

// Names that agree up to the dash must give identical pixels, even "Roboto-Anything", which was
// never registered. The Comfortaa comparison guards against all the results being equal because
// they are blank.
TEST_F(SkiaTextTest, MultiLineFamilyIsTheFontNameUpToItsDash) {
  const auto byId = MultiLinePixels(*gfx, "Roboto-Regular");
  EXPECT_EQ(byId, MultiLinePixels(*gfx, "Roboto"));
  EXPECT_EQ(byId, MultiLinePixels(*gfx, "Roboto-Anything"));
  EXPECT_NE(byId, MultiLinePixels(*gfx, "Comfortaa"));
}

TEST_F(SkiaTextTest, RenderedSampleForAPersonToLookAt) {
  TestDelegate sampleDelegate;
  TestGfx g(sampleDelegate, 600, 420);
  ASSERT_TRUE(g.RegisterFont("Roboto-Regular", roboto.get()));
  ASSERT_TRUE(g.RegisterFont("Comfortaa", comfortaa.get()));
  g.FillRect(IColor(255, 250, 250, 250), IRECT(0, 0, 600, 420));
  const IColor ink(255, 20, 20, 30);
  const float sizes[] = {10.f, 14.f, 20.f, 28.f};
  float y = 10.f;
  for (float size : sizes) {
    g.BackendDrawText(IText(size, ink, "Roboto-Regular", kAlignNear, kVAlignTop), "Roboto: kick 0123",
                      IRECT(10, y, 300, y + 40));
    g.BackendDrawText(IText(size, ink, "Comfortaa", kAlignNear, kVAlignTop), "Comfortaa: Thumpkin kick",
                      IRECT(300, y, 590, y + 40));
    // Steps by one and a half text sizes: 10 + 1.5 * (10 + 14 + 20 + 28) = 118, where the aligned
    // bars start. Boxes may overlap, but the text sits at their top.
    y += size * 1.5f;
  }
  const int aligns[] = {kAlignNear, kAlignCenter, kAlignFar};
  for (int a : aligns) {
    g.FillRect(IColor(255, 225, 235, 250), IRECT(10, y, 590, y + 26));
    g.BackendDrawText(IText(18.f, IColor(255, 30, 60, 160), "Roboto-Regular", a, kVAlignMiddle), "aligned",
                      IRECT(10, y, 590, y + 26));
    // Three steps of 30 put the paragraphs at y = 208.
    y += 30.f;
  }
  g.FillRect(IColor(255, 240, 240, 230), IRECT(10, y, 290, 410));
  g.DrawMultiLineText(IText(18.f, ink, "Roboto-Regular", kAlignNear, kVAlignTop),
                      "A multi-line paragraph wraps at the width of its bounds, here in Roboto, left aligned.",
                      IRECT(10, y, 290, 410));
  g.DrawMultiLineText(IText(18.f, ink, "Comfortaa", kAlignCenter, kVAlignMiddle),
                      "Centred Comfortaa paragraph,\nwith a hard break.", IRECT(310, y, 590, 410));
  IText rotated(16.f, IColor(255, 160, 30, 30), "Roboto-Regular", kAlignCenter, kVAlignMiddle);
  rotated.mAngle = -90.f;
  g.BackendDrawText(rotated, "rotated", IRECT(560, 180, 600, 280));
  gfxtest::KeepPng(g, "text-sample.png");
  // Ink where the first Roboto line is, background far right of the centred line's end.
  int ink0 = 0;
  // The second line starts at y = 25, so stopping at 24 counts ink of the first line only. Each
  // comparison adds 0 or 1.
  for (int x = 10; x < 150; ++x)
    for (int yy = 10; yy < 24; ++yy) ink0 += (gfxtest::Pixel(g, x, yy) & 0xFF) < 120;
  EXPECT_GT(ink0, 20);
  EXPECT_EQ(gfxtest::Pixel(g, 5, 5), 0xFFFAFAFAu);
}

}  // namespace
}  // namespace ikit::igfx
