// Tests of fonts through the editor window: the two embedded fonts loaded
// from the module's resources, registered with the renderer, kept for the
// text-entry box, drawn as real glyphs; shared between editors and dropped
// with the last one.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/TypefaceCache.h"
#include "graphics/win/IGfxWin.h"
#include "graphics/win/WinFont.h"
#include "graphics/win/WinFontLoading.h"
#include "platform/common/StandIn.h"
#include "WinEditorFixture.h"

namespace ikit::igfx {
namespace {

// Takes fonts through IGfxWin: loading by name and path, measuring, drawing, and sharing between
// two editors. The typeface, platform and installed font caches outlive a single editor and are
// emptied when the last one goes, so the order in which editors are destroyed is part of what is
// tested. A second test asks for a system font by family and style and registers the result.
constexpr const char* kRoboto = "../../../../VelmorClasses/img/Roboto-Regular.ttf";
constexpr const char* kComfortaa = "../../../../VelmorClasses/img/Comfortaa-Regular.ttf";

TEST(EditorFonts, EmbeddedFontsLoadRegisterAndDraw) {
  standin::ResetAll();
  // Taken before an editor exists, so that the later checks compare differences and don't depend
  // on registrations already present.
  const int registrations = standin::win::InstalledFontRegistrationCount();
  {
    // The enclosing block destroys the editor before the final cache checks. The delegate is
    // declared first and so is destroyed after the editor that was given it.
    wintest::TestDelegate delegate;
    IGfxWin gfx(delegate, 300, 100);
    ASSERT_TRUE(gfx.LoadFont("Roboto-Regular", kRoboto));
    ASSERT_TRUE(gfx.LoadFont("Comfortaa", kComfortaa));
    EXPECT_FALSE(gfx.LoadFont("Missing", "../../../../VelmorClasses/img/Missing.ttf"));
    EXPECT_EQ(TypefaceCache().Size(), 2);
    EXPECT_NE(FindCachedPlatformFont("Roboto-Regular"), nullptr);
    EXPECT_NE(FindCachedPlatformFont("Comfortaa"), nullptr);

    IRECT bounds(0, 0, 300, 100);
    EXPECT_GT(gfx.MeasureText(IText(20.f, IColor(), "Comfortaa"), "Thumpkin", bounds), 40.f);

    gfx.MakeRasterDrawingSurface();
    gfx.FillRect(IColor(255, 255, 255, 255), IRECT(0, 0, 300, 100));
    gfx.BackendDrawText(IText(30.f, IColor(255, 0, 0, 0), "Roboto-Regular", kAlignNear, kVAlignTop), "Kick",
                        IRECT(10, 10, 300, 100));
    int ink = 0;
    for (int y = 10; y < 50; ++y)
      for (int x = 10; x < 80; ++x) {
        uint32_t px = 0;
        gfx.GetDrawingSurface()->ReadPixels(&px, 4, x, y, 1, 1);
        // Counts dark pixels by their lowest byte. The background was filled white and adds none,
        // so more than 50 of the 2,800 pixels scanned must come from glyphs.
        ink += (px & 0xFF) < 100;
      }
    EXPECT_GT(ink, 50);

    // A second editor re-registers from the typeface cache and installs once more.
    wintest::TestDelegate otherDelegate;
    // Held by pointer so that this editor can be destroyed while the first one is still alive.
    auto second = std::make_unique<IGfxWin>(otherDelegate, 100, 100);
    EXPECT_TRUE(second->LoadFont("Roboto-Regular", kRoboto));
    EXPECT_EQ(TypefaceCache().Size(), 2);
    EXPECT_EQ(PlatformFontCache().Size(), 2);
    // Three is two fonts installed by the first editor plus one by the second, although the
    // platform font cache still holds two entries.
    EXPECT_EQ(standin::win::InstalledFontRegistrationCount(), registrations + 3);
    second.reset();
    EXPECT_EQ(TypefaceCache().Size(), 2);
  }
  EXPECT_EQ(TypefaceCache().Size(), 0);
  EXPECT_EQ(PlatformFontCache().Size(), 0);
  EXPECT_EQ(InstalledFontCache().Size(), 0);
  EXPECT_EQ(standin::win::InstalledFontRegistrationCount(), registrations);
}

TEST(EditorFonts, SystemFontThroughTheWindow) {
  standin::ResetAll();
  wintest::TestDelegate delegate;
  IGfxWin gfx(delegate, 100, 100);
  // The returned font is owned by the test. It is declared after the window, so it is deleted
  // before the window is destroyed. Style 1 selects the bold face.
  std::unique_ptr<PlatformFont> bold(static_cast<PlatformFont*>(gfx.LoadPlatformFont("Sans", "DejaVu Sans", 1)));
  ASSERT_NE(bold, nullptr);
  EXPECT_TRUE(bold->IsSystem());
  EXPECT_STREQ(static_cast<WinFont*>(bold.get())->GetStyleName(), "Bold");
  EXPECT_TRUE(gfx.RegisterFont("Sans-Bold", bold.get()));
  EXPECT_EQ(gfx.LoadPlatformFont("X", "Arial", 0), nullptr);
}

}  // namespace
}  // namespace ikit::igfx
