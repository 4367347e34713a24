// Tests of the kit's text: typefaces from memory, the system font manager,
// font collection with fallback, paragraph layout (wrapping, alignment, line
// limit, longest line, height) and painting glyphs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kit/Kit.h"
#include "platform/kit/KitFontCollection.h"
#include "platform/kit/KitFontMgr.h"
#include "platform/kit/KitParagraph.h"
#include "platform/kit/KitTypeface.h"
#include "platform/kit/KitUnicode.h"

namespace {

// Loads a font file as raw bytes from the build's image directory. A file that can't be opened
// gives a non-null pointer to an empty vector, so a missing font shows up in the caller, as a
// typeface that fails to load.
kit::DataPtr ReadFont(const char* file) {
  std::ifstream in(std::string(THUMPKIN_IMG_BUILD_DIR) + "/" + file, std::ios::binary);
  // The stream buffer iterators copy every byte; formatted input iterators would skip bytes that
  // look like whitespace and corrupt the font.
  return std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                     std::istreambuf_iterator<char>());
}

// Builds a new collection on each call, so no test sees another's fonts. The two embedded fonts go
// in as assets and the system's manager as the default, which gives fallback somewhere to look for
// characters the embedded faces lack.
kit::FontCollectionPtr Collection() {
  auto provider = std::make_shared<kit::TypefaceFontProvider>();
  provider->RegisterTypeface(kit::Typeface::MakeFromData(ReadFont("Roboto-Regular.ttf"), 0));
  provider->RegisterTypeface(kit::Typeface::MakeFromData(ReadFont("Comfortaa-Regular.ttf"), 0));
  auto fonts = std::make_shared<kit::FontCollection>();
  fonts->SetAssetFontManager(provider);
  fonts->SetDefaultFontManager(kit::FontMgr::RefDefault());
  fonts->EnableFontFallback();
  return fonts;
}

// Returns a paragraph that is built but not laid out: callers run Layout before they read lines,
// heights or widths, or paint. Alignment and line limit belong to the paragraph style, family and
// size to the text style. The default SIZE_MAX means no practical line limit.
std::unique_ptr<kit::Paragraph> Make(const std::string& text, const char* family, float size,
                                     kit::TextAlign align = kit::TextAlign::Left, size_t maxLines = SIZE_MAX) {
  kit::ParagraphStyle ps;
  ps.textAlign = align;
  ps.maxLines = maxLines;
  auto builder = kit::ParagraphBuilder::Make(ps, Collection());
  kit::TextStyle ts;
  ts.fontFamilies = {family};
  ts.fontSize = size;
  // The style must be pushed before the text is added, as it applies to text added while it is on
  // top; Pop balances the push.
  builder->PushStyle(ts);
  builder->AddText(text);
  builder->Pop();
  return builder->Build();
}

TEST(KitTypeface, EmbeddedFontsGiveTheirFamilies) {
  struct Case {
    const char* file;
    const char* family;
  } cases[] = {{"Roboto-Regular.ttf", "Roboto"}, {"Comfortaa-Regular.ttf", "Comfortaa"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto tf = kit::Typeface::MakeFromData(ReadFont(c.file), 0);
    ASSERT_NE(tf, nullptr);
    EXPECT_EQ(tf->FamilyName(), c.family);
    EXPECT_TRUE(tf->HasGlyph(U'A'));
    // Ascent is negative and descent positive because y grows downwards from the baseline. The
    // height of a line is therefore descent minus ascent, which SingleLineMeasuresItsText relies
    // on.
    EXPECT_LT(tf->Metrics(20.f).ascent, 0.f);
    EXPECT_GT(tf->Metrics(20.f).descent, 0.f);
    // The index picks a face within the file. Each of these files holds one face, so index 1 is
    // out of range and must give null, not face 0.
    EXPECT_EQ(kit::Typeface::MakeFromData(ReadFont(c.file), 1), nullptr);
  }
}

TEST(KitTypeface, BrokenBytesGiveNoTypeface) {
  auto roboto = ReadFont("Roboto-Regular.ttf");
  EXPECT_EQ(kit::Typeface::MakeFromData(nullptr, 0), nullptr);
  // The first 100 bytes of a real font begin correctly but lack the data they refer to, so a check
  // of the leading bytes alone would not catch this case.
  EXPECT_EQ(kit::Typeface::MakeFromData(kit::MakeDataCopy(roboto->data(), 100), 0), nullptr);
  EXPECT_EQ(kit::Typeface::MakeFromData(kit::MakeDataCopy("not a font at all", 17), 0), nullptr);
  // Here the bytes are good and only the negative index is wrong.
  EXPECT_EQ(kit::Typeface::MakeFromData(roboto, -1), nullptr);
}

TEST(KitFontMgr, FindsInstalledFamiliesOnly) {
  auto mgr = kit::FontMgr::RefDefault();
  // This needs DejaVu Sans installed on the machine that runs the test.
  EXPECT_NE(mgr->MatchFamilyStyle("DejaVu Sans", {}), nullptr);
  // An unknown family gives null, not a nearest match, so a caller can tell that it has to try
  // another family.
  EXPECT_EQ(mgr->MatchFamilyStyle("No Such Family 123", {}), nullptr);
  // The family is only a preference here: the check is that the returned face has the omega, not
  // what the face is called.
  auto withChar = mgr->MatchFamilyStyleCharacter("Roboto", {}, U'\u03A9');
  ASSERT_NE(withChar, nullptr);
  EXPECT_TRUE(withChar->HasGlyph(U'\u03A9'));
  EXPECT_FALSE(mgr->FamilyNames().empty());
}

TEST(KitParagraph, SingleLineMeasuresItsText) {
  auto p = Make("Hello world", "Roboto", 20.f);
  p->Layout(10000.f);
  EXPECT_EQ(p->LineNumber(), 1u);
  // The bounds are loose on purpose of range, not exact metrics: 11 characters between 80 and 130
  // pixels means roughly 7 to 12 pixels each at size 20.
  EXPECT_GT(p->GetLongestLine(), 80.f);
  EXPECT_LT(p->GetLongestLine(), 130.f);
  auto tf = kit::Typeface::MakeFromData(ReadFont("Roboto-Regular.ttf"), 0);
  const auto m = tf->Metrics(20.f);
  EXPECT_NEAR(p->GetHeight(), m.descent - m.ascent, 0.01f);
  // Wider text for a larger size; trailing blanks are not counted.
  auto bigger = Make("Hello world", "Roboto", 40.f);
  bigger->Layout(10000.f);
  EXPECT_NEAR(bigger->GetLongestLine(), 2.f * p->GetLongestLine(), 0.5f);
  auto trailing = Make("Hello world   ", "Roboto", 20.f);
  trailing->Layout(10000.f);
  EXPECT_NEAR(trailing->GetLongestLine(), p->GetLongestLine(), 0.01f);
}

TEST(KitParagraph, WrapsAtTheWidth) {
  const std::string text = "The quick brown fox jumps over the lazy dog and keeps running far away";
  // The line counts are lower bounds, so the test does not depend on exactly where each break
  // falls.
  struct Case {
    float width;
    size_t minLines;
  } cases[] = {{100.f, 5}, {200.f, 3}, {10000.f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    auto p = Make(text, "Roboto", 16.f);
    p->Layout(c.width);
    EXPECT_GE(p->LineNumber(), c.minLines);
    // This holds because every word of the text is narrower than the smallest width, 100; a longer
    // word would overflow, as the last case shows.
    EXPECT_LE(p->GetLongestLine(), c.width);
    for (const auto& line : p->GetLineMetrics()) EXPECT_LE(line.width, c.width);
    // All lines share one style and so one height, which lets the first line's height stand for
    // the rest.
    EXPECT_NEAR(p->GetHeight(), p->LineNumber() * p->GetLineMetrics()[0].height, 0.01f);
  }
  // A word longer than the width stays whole on a line of its own.
  auto p = Make("Supercalifragilistic", "Roboto", 16.f);
  p->Layout(20.f);
  EXPECT_EQ(p->LineNumber(), 1u);
  EXPECT_GT(p->GetLongestLine(), 20.f);
}

TEST(KitParagraph, HardBreaksAndLineLimit) {
  auto p = Make("one\ntwo\nthree", "Comfortaa", 16.f);
  p->Layout(10000.f);
  EXPECT_EQ(p->LineNumber(), 3u);
  // The limit counts lines made by hard breaks too: three lines of text are cut to one even though
  // the width never forces a wrap.
  auto limited = Make("one\ntwo\nthree", "Comfortaa", 16.f, kit::TextAlign::Left, 1);
  limited->Layout(10000.f);
  EXPECT_EQ(limited->LineNumber(), 1u);
  // Empty text still takes up one line with a height but no width.
  auto empty = Make("", "Roboto", 16.f);
  empty->Layout(100.f);
  EXPECT_EQ(empty->LineNumber(), 1u);
  EXPECT_GT(empty->GetHeight(), 0.f);
  EXPECT_EQ(empty->GetLongestLine(), 0.f);
}

TEST(KitUnicode, LineBreaksAreTheSameOnEveryCallAndThread) {
  // Each thread breaks with one iterator it keeps: texts met one after the
  // other, and on another thread, must not see each other.
  const kit::UnicodePtr unicode = kit::Unicode::MakeIcu();
  const std::string texts[] = {"one two\nthree", "", "K12", "a\u00e9 \U0001F600 b-c"};
  auto breaksOf = [&](const std::string& text) {
    std::vector<std::pair<size_t, bool>> out;
    for (const auto& b : unicode->LineBreaks(text)) out.emplace_back(b.offset, b.hard);
    return out;
  };
  using Breaks = std::vector<std::pair<size_t, bool>>;
  // An offset lies after the blank or newline that allows the break: "one " ends at 4, "two\n" at
  // 8 as the only hard break, and the end of the text, 13, is reported as a soft one.
  EXPECT_EQ(breaksOf(texts[0]), (Breaks{{4, false}, {8, true}, {13, false}}));
  // Empty text still reports its end, as one soft break at 0.
  EXPECT_EQ(breaksOf(texts[1]), (Breaks{{0, false}}));
  std::vector<Breaks> first;
  for (const std::string& t : texts) first.push_back(breaksOf(t));
  std::vector<Breaks> onOtherThread;
  std::thread([&] {
    for (const std::string& t : texts) onOtherThread.push_back(breaksOf(t));
  }).join();
  // The join above comes first, so the vector is no longer being written when it is compared.
  EXPECT_EQ(onOtherThread, first);
  // Running the texts again after all the others shows that no earlier text left state behind.
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(breaksOf(texts[i]), first[i]) << texts[i];
}

TEST(KitParagraph, AlignsEachLine) {
  struct Case {
    kit::TextAlign align;
    float expectedLeft;  // as a fraction of the free space
  } cases[] = {{kit::TextAlign::Left, 0.f}, {kit::TextAlign::Center, 0.5f}, {kit::TextAlign::Right, 1.f}};
  for (const Case& c : cases) {
    auto p = Make("Align me", "Roboto", 20.f, c.align);
    p->Layout(300.f);
    const auto& line = p->GetLineMetrics().at(0);
    EXPECT_NEAR(line.left, (300.f - line.width) * c.expectedLeft, 0.01f);
  }
}

TEST(KitParagraph, FallbackCoversMissingCharacters) {
  // Comfortaa has no Greek capital omega; the system supplies a face.
  auto p = Make("A\u03A9B", "Comfortaa", 20.f);
  p->Layout(10000.f);
  EXPECT_GT(p->GetLongestLine(), 20.f);
}

TEST(KitParagraph, PaintsGlyphsInsideTheTextBox) {
  auto surface = kit::Surface::MakeRaster(200, 60);
  // Without the white ground, untouched transparent pixels would have a red value of 0 and count
  // as dark.
  surface->GetCanvas()->Clear(kit::kWhite);
  auto p = Make("Hello", "Roboto", 32.f);
  p->Layout(10000.f);
  p->Paint(surface->GetCanvas(), 10.f, 10.f);
  auto image = surface->MakeImageSnapshot();
  int dark = 0, darkOutside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t px = image->PixelAt(x, y);
      if (kit::ColorR(px) < 100) {
        ++dark;
        // Paint takes the top left corner of the text box, here (10, 10), not the baseline. The
        // extra pixel on the right leaves room for a fractional width and smoothed edges.
        if (x < 10 || x > 10 + p->GetLongestLine() + 1 || y < 10 || y > 10 + p->GetHeight()) ++darkOutside;
      }
    }
  // This keeps the next check from passing on an empty picture, where no dark pixel could lie
  // outside.
  EXPECT_GT(dark, 100);
  EXPECT_EQ(darkOutside, 0);
  std::filesystem::create_directories(THUMPKIN_TEST_OUTPUT_DIR);
  image->EncodePNG(std::string(THUMPKIN_TEST_OUTPUT_DIR) + "/kit-paragraph-hello.png");
}

}  // namespace
