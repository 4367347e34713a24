// Drawing helpers, text fitted to rectangles, the work-area size and the
// image manager, drawn offscreen.
#include <gtest/gtest.h>

#include <string>

#include "graphics/IGfx.h"
#include "planes/DrawHelpers.h"
#include "planes/ImageManager.h"
#include "planes/TextDrawing.h"
#include "planes/WorkArea.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinUser.h"
#include "tests/planes/PlanesTestSupport.h"

namespace {

using namespace planestest;
using VELMOR::ImageManager;

constexpr const char* kLogo = "../../../../VelmorClasses/img/velmor_logo_240.png";
constexpr const char* kTrash = "../../../../VelmorClasses/img/b_trashbin.svg";

// Pixels hold alpha in the top byte: 0xFF181A20 gives 0xFF.
uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

// Counts pixels whose alpha is not 0 inside r (device pixels at scale 1).
int Ink(IGfxSkia& g, const IRECT& r) {
  int n = 0;
  // Right and bottom edges are exclusive, so a rectangle from 110 to 200 covers columns 110 to
  // 199.
  for (int y = int(r.T); y < int(r.B); ++y)
    for (int x = int(r.L); x < int(r.R); ++x) n += Alpha(Pixel(g, x, y)) != 0;
  return n;
}

class DrawHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    g = std::make_unique<TestGfx>(delegate, 200, 100);
    g->BeginFrame();
  }
  void TearDown() override {
    g.reset();
    standin::ResetAll();
  }
  // Declared before g because members are destroyed in reverse order and the surface was built
  // with this delegate.
  TestDelegate delegate;
  std::unique_ptr<TestGfx> g;
};

TEST_F(DrawHelpersTest, TextIsSkippedForTinyAndOffscreenRectangles) {
  const IText white(14.f, IColor(255, 255, 255, 255));
  struct Case {
    const char* name;
    IRECT r;
    bool draws;
  } cases[] = {{"half a unit high", IRECT(10, 10, 100, 10.5f), false},
               {"left of the area", IRECT(-100, 10, -1, 40), false},
               {"below the area", IRECT(10, 100, 100, 140), false},
               {"the whole area", IRECT(0, 0, 200, 100), true},
               {"inside", IRECT(10, 10, 190, 90), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one surface; without clearing, ink from "the whole area" would let "inside"
    // pass even if it drew nothing.
    g->GetDrawingSurface()->GetCanvas()->Clear(kit::Color(0));
    DrawInFrame(*g, [&](IGfx& gg) {
      // Checks that a layer opened for the text is closed again, also when the rectangle is
      // rejected.
      const int layersBefore = gg.LayerDepth();
      VELMOR::DrawTextInRect(gg, c.r, "Kick", white);
      EXPECT_EQ(gg.LayerDepth(), layersBefore);
    });
    // Ink is counted over the whole surface, so text that strays outside c.r counts as drawn too.
    EXPECT_EQ(Ink(*g, IRECT(0, 0, 200, 100)) > 0, c.draws);
  }
}

TEST_F(DrawHelpersTest, FittedTextFillsOneSideAndOverflowsNeither) {
  const IRECT r(0, 0, 120, 30);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {{"short: height bound", "A"}, {"long: width bound", "Kick drum synthesizer"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IText fitted = VELMOR::FitTextToRect(*g, r, c.text, nullptr, 1.f);
    const IRECT m = VELMOR::MeasureText(*g, c.text, fitted);
    EXPECT_LE(m.W(), r.W() + 0.5f);
    EXPECT_LE(m.H(), r.H() + 0.5f);
    // One side must come within a unit of the rectangle: height 30 for "A", width 120 for the long
    // text. This rules out a fit that is merely small enough.
    EXPECT_TRUE(m.W() > r.W() - 1.f || m.H() > r.H() - 1.f);
    // The last argument multiplies the fitted size. Halving is exact in binary floating point, so
    // the sizes can be compared without a tolerance.
    EXPECT_EQ(VELMOR::FitTextToRect(*g, r, c.text, nullptr, 0.5f).mSize, fitted.mSize * 0.5f);
  }
  EXPECT_TRUE(VELMOR::MeasureText(*g, "", VELMOR::DefaultTextStyle()).Empty());
}

TEST_F(DrawHelpersTest, TooLongLinesAreClampedAndTruncatedWithinTheRectangle) {
  const IText white(14.f, IColor(255, 255, 255, 255));
  const IRECT r(10, 10, 110, 40);
  bool truncated = false;
  DrawInFrame(*g, [&](IGfx& gg) {
    VELMOR::DrawTextInRect(gg, r, "A very long kick drum name that cannot fit", white, nullptr, 1.f, false, "", 0.8,
                           1.0, false, nullptr, &truncated);
  });
  EXPECT_TRUE(truncated);
  EXPECT_GT(Ink(*g, r), 0);
  EXPECT_EQ(Ink(*g, IRECT(110, 0, 200, 100)), 0);  // nothing beyond the rectangle

  // Preset to the opposite of the expected answer, which proves that the call writes the flag even
  // when the text fits.
  truncated = true;
  VELMOR::DrawTextInRect(*g, r, "Kick", white, nullptr, 1.f, false, "", 0.8, 1.0, false, nullptr, &truncated);
  EXPECT_FALSE(truncated);

  // A truncation inside multi-byte text still draws (cut at a character start).
  VELMOR::DrawTextInRect(*g, r, "K\xC3\xA4\xC3\xB6\xC3\xBC\xF0\x9F\xA5\x81 and a long tail of text", white, nullptr, 1.f,
                         false, "", 0.8, 1.0, false, nullptr, &truncated);
  // The call before left the flag false, so this truncation must have set it.
  EXPECT_TRUE(truncated);
}

TEST_F(DrawHelpersTest, StackedLinesStartAtTheTop) {
  const IText white(14.f, IColor(255, 255, 255, 255));
  DrawInFrame(*g, [&](IGfx& gg) {
    VELMOR::DrawTextInRect(gg, IRECT(0, 0, 200, 100), "a<br>bbbbbbbbbbbbbbbbbbbbbbbb<br>c", white, nullptr, 1.f, true,
                           "<br>");
  });
  // The long middle line sets a small common size: three stacked lines leave
  // the bottom half empty.
  EXPECT_GT(Ink(*g, IRECT(0, 0, 200, 30)), 0);
  // Rows 30 to 59 stay unchecked, which leaves room for small differences in font height.
  EXPECT_EQ(Ink(*g, IRECT(0, 60, 200, 100)), 0);
}

TEST_F(DrawHelpersTest, TrianglesPathsAndRotation) {
  const IPattern red(IColor(255, 255, 0, 0));
  // Rotation works on the transform stack, so the depth afterwards shows that what was pushed is
  // popped again.
  const int depth = g->TransformStackDepth();
  VELMOR::DrawTriangleInRectV2(*g, IRECT(0, 0, 40, 40), red, nullptr, 0.f, 0.f);
  EXPECT_EQ(g->TransformStackDepth(), depth);
  EXPECT_NE(Alpha(Pixel(*g, 20, 35)), 0u);  // near the base
  EXPECT_EQ(Alpha(Pixel(*g, 2, 2)), 0u);    // beside the apex
  // Half a turn puts the base at the top: (70, 5) is now inside, while (52, 38) lies beside the
  // apex at the bottom.
  VELMOR::DrawTriangleInRectV2(*g, IRECT(50, 0, 90, 40), red, nullptr, -180.f, 0.f);  // pointing down
  EXPECT_NE(Alpha(Pixel(*g, 70, 5)), 0u);
  EXPECT_EQ(Alpha(Pixel(*g, 52, 38)), 0u);

  // Starts an empty path, so that nothing left from earlier drawing is filled along with the
  // rounded rectangle.
  g->PathClear();
  VELMOR::PathRoundedRect(*g, IRECT(100, 0, 160, 60), 20, 20, 20, 20);
  g->PathFill(red);
  EXPECT_NE(Alpha(Pixel(*g, 130, 30)), 0u);
  // The corner arc is centred on (120, 20) with radius 20; this point is 19 units away on both
  // axes, about 26.9 in all, and so lies outside.
  EXPECT_EQ(Alpha(Pixel(*g, 101, 1)), 0u);  // the rounded corner is open

  VELMOR::DrawTriangleOutlineInRect(*g, IRECT(165, 10, 195, 40), nullptr, 2.f, 0.5f, 0.f, 0.f, 1.f, 1.f, 1.f);
  // The OR sets all colour bits, so only alpha is compared: the outline must be opaque at the
  // base, whatever its colour.
  EXPECT_EQ(Pixel(*g, 180, 39) | 0x00FFFFFFu, 0xFFFFFFFFu);
}

TEST_F(DrawHelpersTest, WorkAreaIsNeverZero) {
  struct Case {
    const char* name;
    float scale;
    unsigned dpi;
    bool failQuery;
    int w, h;
  } cases[] = {{"scale 1", 1.f, 96, false, 1920, 1080},
               {"scale 2", 2.f, 96, false, 960, 540},
               {"scale from 144 dpi", 0.f, 144, false, 1280, 720},
               {"no dpi", -1.f, 0, false, 1920, 1080},
               {"no display answer", 1.f, 96, true, 1920, 1080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A scale above 0 wins over the dpi; otherwise dpi / 96 is used, so 144 gives 1.5 and 1920 x
    // 1080 becomes 1280 x 720. With neither, the scale is 1.
    standin::win::SetSystemDpi(c.dpi);
    // Makes the system query report failure, which must lead to 1920 x 1080 instead of leaving w
    // and h at 0.
    if (c.failQuery) standin::Faults::Script("SystemParametersInfoW", 0);
    int w = 0, h = 0;
    VELMOR::GetWorkAreaSize(w, h, c.scale);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  standin::win::SetSystemDpi(96);
}

TEST_F(DrawHelpersTest, ImagesAreFoundByPointerAndLoadedOnFirstUse) {
  ImageManager images;
  // The string owns its own buffer, so c_str() has the same text as kLogo at another address.
  const std::string copy = kLogo;
  ImageManager::Image* logo = images.GetImage(kLogo, true);
  EXPECT_EQ(images.GetImage(kLogo, true), logo);
  ImageManager::Image* other = images.GetImage(copy.c_str(), true);
  EXPECT_NE(other, logo);  // same text, other pointer: a second image
  // FindImage compares text, unlike GetImage, and returns the image registered first.
  EXPECT_EQ(images.FindImage(copy), logo);
  EXPECT_EQ(images.FindImage("nothing.png"), nullptr);

  logo->Draw(*g, IRECT(0, 0, 100, 0.5f));
  EXPECT_FALSE(logo->IsLoaded());  // too small: not even loaded
  const IRECT size = logo->GetSize(*g);
  EXPECT_TRUE(logo->IsLoaded());
  const IBitmap direct = g->LoadBitmap(kLogo, 1, false, 1);
  EXPECT_EQ(size, IRECT(0, 0, float(direct.W()), float(direct.H())));

  logo->Draw(*g, IRECT(0, 0, 100, 100));
  EXPECT_GT(Ink(*g, IRECT(0, 0, 100, 100)), 0);
  ImageManager::Image* icon = images.GetImage(kTrash, false);
  EXPECT_GT(icon->GetSize(*g).W(), 0.f);
  DrawInFrame(*g, [&](IGfx& gg) { icon->Draw(gg, IRECT(120, 10, 180, 70)); });
  EXPECT_GT(Ink(*g, IRECT(120, 10, 180, 70)), 0);

  // Drops the loaded content but keeps the Image objects, so logo and icon remain valid pointers.
  images.ReleaseAll();
  EXPECT_FALSE(logo->IsLoaded());
  EXPECT_FALSE(icon->IsLoaded());
  ImageManager::Image* missing = images.GetImage("../../../../VelmorClasses/img/nothing.png", true);
  EXPECT_TRUE(missing->GetSize(*g).Empty());
  missing->Draw(*g, IRECT(0, 0, 10, 10));  // a failed load draws nothing and tries again later
  EXPECT_FALSE(missing->IsLoaded());
}

TEST_F(DrawHelpersTest, SvgFittedReportsWhereItLands) {
  ImageManager images;
  ImageManager::Image* icon = images.GetImage(kTrash, false);
  // Loaded by hand because the test passes icon->SVG on directly, without the Draw or GetSize that
  // would load it.
  ASSERT_TRUE(icon->Load(*g));
  // Passed in as the space available and overwritten with the area used: the square icon takes 50
  // x 50 at the left edge.
  IRECT r(0, 0, 100, 50);
  DrawInFrame(*g, [&](IGfx& gg) { VELMOR::DrawSVGFitted(gg, r, icon->SVG.get(), nullptr, 1.f, 0.f, 0.5f); });
  EXPECT_GT(Ink(*g, IRECT(0, 0, 60, 50)), 0);
  EXPECT_NEAR(r.H(), 50.f, 0.01f);  // a square icon in a wide rectangle: height bound
  EXPECT_NEAR(r.L, 0.f, 0.01f);
  // Without an SVG the helper must return before it writes to the rectangle.
  IRECT untouched(0, 0, 10, 10);
  VELMOR::DrawSVGFitted(*g, untouched, nullptr, nullptr, 1.f, 0.5f, 0.5f);
  EXPECT_EQ(untouched, IRECT(0, 0, 10, 10));
}

}  // namespace
