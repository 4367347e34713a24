// Single colours through the clipboard: the text, its reader, copying into a
// private clipboard file and pasting with the clipboard colour to fall back on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "colors/ColorManager.h"
#include "foundation/ColorFunctions.h"
#include "foundation/Files.h"
#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"

namespace {

namespace fs = std::filesystem;
using ikit::igfx::IColor;
using ikit::igfx::IColorStop;
using ikit::igfx::IPattern;
using VELMOR::ColorManager;
using VELMOR::VelmorColor;

// The text is the angle, then for each stop a bar, the colour as #aarrggbb, a colon and the
// offset. Numbers keep about six significant digits, which is why the tiny offset below appears as
// 1e-05. A gradient without stops gives the angle alone, a text the reader refuses, so such a
// colour does not survive the round trip.
TEST(ColorText, WritesTheAngleAndEveryStop) {
  VelmorColor color("", IPattern::MakeLinear(0.f, 0.f, 1.f, 0.f, {IColorStop(IColor(255, 255, 255, 255), 0.f),
                                                                  IColorStop(IColor(255, 0, 0, 0), 1.f)}),
                    0, 1.f, 45.f);
  EXPECT_EQ(ColorManager::ColorText(color), "45|#ffffffff:0|#ff000000:1");
  color.Angle = 70.3334f;
  color.Pattern = IPattern::MakeLinear(0.f, 0.f, 1.f, 0.f, {IColorStop(WebColor("#ff0f0d33"), 0.f),
                                                           IColorStop(WebColor("#ff1d1a5c"), 1e-05f)});
  EXPECT_EQ(ColorManager::ColorText(color), "70.3334|#ff0f0d33:0|#ff1d1a5c:1e-05");
  color.Pattern = IPattern(ikit::igfx::kPatternLinear);
  EXPECT_EQ(ColorManager::ColorText(color), "70.3334");
}

TEST(ColorText, ReaderTakesWhatItCanAndRefusesTheRest) {
  // A pattern ends up with at most 16 stops. The surplus four are dropped and the text still
  // counts as taken.
  std::string twenty = "10";
  for (int i = 0; i < 20; ++i) twenty += "|#ff000000:0.5";
  // Refusal depends on the angle and on something following the first bar. A faulty piece after
  // that is only left out, so "45|#ff000000" is taken and yields a gradient with no stops.
  const struct {
    const char* name;
    std::string text;
    bool taken;
    float angle;
    int stops;
  } cases[] = {
      {"a lone angle", "45", false, 0.f, 0},
      {"an angle and an empty piece", "45|", false, 0.f, 0},
      {"an angle that is no number", "abc|#ff000000:0", false, 0.f, 0},
      {"an angle that is NaN", "nan|#ff000000:0", false, 0.f, 0},
      {"an angle beyond float", "1e39|#ff000000:0", false, 0.f, 0},
      {"a piece without colon", "45|#ff000000", true, 45.f, 0},
      {"an empty colour is skipped", "45|:0.5|#ff000000:1", true, 45.f, 1},
      {"twenty stops", twenty, true, 10.f, 16},
      {"with its line end", "-30.5|#ff000000:0|#ffffffff:1\n", true, -30.5f, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The target starts as a solid colour with one stop and the angle 7, values that no case
    // produces together. Finding them again after a refusal proves that the reader left its output
    // alone.
    VelmorColor out(IColor(255, 1, 2, 3));
    out.Angle = 7.f;
    EXPECT_EQ(ColorManager::ParseColorText(c.text, out), c.taken);
    EXPECT_EQ(out.Angle, c.taken ? c.angle : 7.f);
    EXPECT_EQ(out.Pattern.NStops(), c.taken ? c.stops : 1);
  }
  VelmorColor out;
  // The alpha byte comes first, so #80ff0000 is red with alpha 128.
  ASSERT_TRUE(ColorManager::ParseColorText("0|#80ff0000:1.5|#ff00ff00:-0.2|#ff0000ff:nan|#ffffffff:x", out));
  ASSERT_EQ(out.Pattern.NStops(), 4);
  EXPECT_EQ(out.Pattern.GetStop(0), IColorStop(IColor(128, 255, 0, 0), 1.5f));  // not clamped
  EXPECT_EQ(out.Pattern.GetStop(1).mOffset, -0.2f);
  EXPECT_EQ(out.Pattern.GetStop(2).mOffset, 0.f);  // no finite number: 0
  EXPECT_EQ(out.Pattern.GetStop(3).mOffset, 0.f);
}

class ColorClipboard : public ::testing::Test {
 protected:
  ColorClipboard() {
    standin::ResetAll();
    standin::win::ResetClipboard();
    // The clipboard-file cache forgets earlier tests' files.
    standin::Clock::UseManual(true, 1000000000000ull);
    VELMOR::ClipboardFile(VELMOR::Path());
    // The manual clock moves only when told to, so this second is the whole time between the
    // lookup above and the test body.
    standin::Clock::AdvanceMs(1000);
    // A new manager already holds an example graph. Both clears are needed to leave just the two
    // keys registered below.
    manager.ClearBaseColors();
    manager.ClearOutputs();
    manager.RegisterColor("Key", &member);
    manager.RegisterColor("Other", nullptr);
    // Looked up after both registrations, so that no further entry is added while the pointer is
    // in use.
    base = manager.FindBaseColor("Key");
    base->Color->Pattern =
        IPattern::MakeLinear(0.f, 0.f, 1.f, 0.f, {IColorStop(IColor(255, 255, 0, 0), 0.f), IColorStop(IColor(255, 0, 0, 255), 1.f)});
    // The angle is stored twice, in the entry and in its colour. Both are set so that the two
    // agree whichever one a copy reads.
    base->Color->Angle = base->Angle = 30.f;
  }
  ~ColorClipboard() override {
    standin::win::ResetClipboard();
    standin::ResetAll();
  }
  ColorManager manager{nullptr};
  VelmorColor member;
  ColorManager::BaseColor* base = nullptr;
};

TEST_F(ColorClipboard, CopyWritesANewPrivateFileAndPasteTakesItBack) {
  const fs::path file = VELMOR::Utf8ToPath(manager.CopyColor(*base));
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.extension(), ".velmorcolor");
  EXPECT_EQ(file.parent_path(), VELMOR::PrivateTempFolder());
  EXPECT_EQ((fs::status(file.parent_path()).permissions() & fs::perms::all), fs::perms::owner_all);
  EXPECT_EQ(VELMOR::ReadFileUntil(file), "30|#ffff0000:0|#ff0000ff:1\r\n");  // a Windows line end, as text files
  EXPECT_TRUE(manager.HasClipboardColor);
  // Without a link the kept colour stands on its own and does not follow another colour.
  EXPECT_EQ(manager.ClipboardColor.Link, nullptr);
  // A second copy never reuses the first file.
  EXPECT_NE(VELMOR::Utf8ToPath(manager.CopyColor(*base)), file);

  ColorManager::BaseColor* other = manager.FindBaseColor("Other");
  // Registering a key appends a link, and "Other" was registered last, so the last link is the one
  // into that output. The paste must travel along it to reach the output checked at the end.
  manager.Links.back().Base = "Other";
  ASSERT_TRUE(manager.PasteColor(*other));
  EXPECT_EQ(other->Angle, 30.f);
  EXPECT_EQ(other->Color->Angle, 30.f);
  EXPECT_EQ(other->Color->Pattern.NStops(), 2);
  EXPECT_EQ(other->Color->Name, "Other") << "the name stays";
  EXPECT_EQ(manager.FindOutput("Other")->Color.Angle, 30.f) << "pasting evaluates";
}

TEST_F(ColorClipboard, PasteFallsBackToTheClipboardColour) {
  ColorManager::BaseColor* other = manager.FindBaseColor("Other");
  // With neither source available, paste reports false and leaves the gradient as it was, still
  // without stops.
  EXPECT_FALSE(manager.PasteColor(*other)) << "nothing copied, nothing on the clipboard";
  EXPECT_EQ(other->Color->Pattern.NStops(), 0);
  manager.CopyColor(*base);
  // A file with a refused text, then one of another extension.
  const fs::path folder = fs::path(THUMPKIN_TEST_OUTPUT_DIR) / "colors";
  fs::create_directories(folder);
  for (const char* name : {"bad.velmorcolor", "good.VELMORCOLOR"}) {
    SCOPED_TRACE(name);
    // Both files hold one green stop, while the copied colour has two stops and the angle 30, so
    // the checks tell which source was used. The first file fails on its NaN angle. The second has
    // a readable text and fails only because its extension is in capitals.
    std::ofstream(folder / name) << (std::string(name) == "bad.velmorcolor" ? "nan|#ff00ff00:0\n" : "5|#ff00ff00:0\n");
    VELMOR::SetClipboardFile(folder / name);
    // Emptied in each round, so that the second cannot pass on the stops pasted by the first.
    other->Color->Pattern = IPattern(ikit::igfx::kPatternLinear);
    ASSERT_TRUE(manager.PasteColor(*other));
    EXPECT_EQ(other->Color->Pattern.NStops(), 2);
    EXPECT_EQ(other->Angle, 30.f);
  }
}

}  // namespace
