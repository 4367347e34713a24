// The theme text: the writer's exact text and numbers, the reader's tolerance
// of damaged lines, and the round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "colors/ColorTheme.h"
#include "foundation/ColorFunctions.h"

namespace {

using ikit::igfx::IColor;
using ikit::igfx::IPattern;
using VELMOR::ColorTheme;
using VELMOR::VelmorColor;

VelmorColor StopGradient(std::initializer_list<std::pair<const char*, float>> stops, float angle) {
  IPattern pattern = IPattern::MakeLinear(0.f, 0.f, 100.f, 0.f, {});
  for (const auto& [color, offset] : stops) pattern.AddStop(WebColor(color), offset);
  return VelmorColor("", pattern, 0, 1.f, angle);
}

ColorTheme ReadTheme(const std::string& text) {
  ColorTheme theme;
  theme.Parse(text);
  return theme;
}

TEST(ThemeNumberText, FollowsPrintfGeneralWithAPointForWholeNumbers) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {45.f, "45.f"},       {1.f, "1.f"},
      {0.f, "0.f"},         {-0.f, "-0.f"},
      {0.5f, "0.5f"},       {70.3334f, "70.3334f"},
      {-45.3333f, "-45.3333f"}, {0.00001f, "1e-05f"},
      {1000000.f, "1e+06.f"}, {0.977202f, "0.977202f"},
      {-2147483648.f, "-2.14748e+09.f"}, {1e10f, "1e+10f"},  // beyond the 32-bit range: no point
      {std::numeric_limits<float>::quiet_NaN(), "nanf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VELMOR::ThemeNumberText(c.value), c.text);
  }
}

TEST(ColorThemeText, WriterGivesTheExactListing) {
  ColorTheme theme;
  EXPECT_EQ(theme.ToText(), "ColorManager::Theme T;\n\n");
  theme.SetBaseColor("Presets.Panel.Border", StopGradient({{"#00000000", 0.f}}, 45.f),
                     {{"Presets.Panel.Border", 0.f, -45.3333f}});
  theme.SetBaseColor("DeviceCtrl.BG.On",
                     StopGradient({{"#ff1d1765", 0.f}, {"#ff271f8b", 0.481908f}, {"#ff1e1766", 0.976699f}}, 0.f),
                     {{"DeviceCtrl.BG.On", 0.f, 0.f}, {"DeviceCtrl.BG.Off", -16.8889f, -50.2223f}});
  theme.SetBaseColor("Solid", VelmorColor(IColor(255, 1, 2, 3)), {});
  theme.SetBaseColor("None", StopGradient({}, 90.f), {});
  EXPECT_EQ(theme.ToText(),
            "ColorManager::Theme T;\n\n"
            "T.SetBaseColor(\"Presets.Panel.Border\", GetGradient({IColorStop(WebColor(\"#00000000\"),0.f)}, 45.f), "
            "{{\"Presets.Panel.Border\",0.f,-45.3333f}});\n"
            "T.SetBaseColor(\"DeviceCtrl.BG.On\", GetGradient({IColorStop(WebColor(\"#ff1d1765\"),0.f),"
            "IColorStop(WebColor(\"#ff271f8b\"),0.481908f),IColorStop(WebColor(\"#ff1e1766\"),0.976699f)}, 0.f), "
            "{{\"DeviceCtrl.BG.On\",0.f,0.f},{\"DeviceCtrl.BG.Off\",-16.8889f,-50.2223f}});\n"
            "T.SetBaseColor(\"Solid\", GetGradient({IColorStop(WebColor(\"#ff010203\"),0.f)}, 45.f), {});\n"
            "T.SetBaseColor(\"None\", GetGradient({}, 90.f), {});\n");
}

TEST(ColorThemeText, ReadsBackWhatItWrites) {
  ColorTheme theme;
  theme.SetBaseColor("A {braced} name", StopGradient({{"#ff102030", 0.f}, {"#80405060", 0.333333f}}, -45.f),
                     {{"Out.One", 12.5f, -3.f}, {"Out.Two", 0.f, 100.f}});
  theme.SetBaseColor("A {braced} name", StopGradient({{"#00000000", 1.f}}, 341.778f), {});
  theme.SetBaseColor("Empty", StopGradient({}, 90.f), {{"Out.One", 0.f, 0.f}});
  const ColorTheme read = ReadTheme(theme.ToText());
  ASSERT_EQ(read.Entries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ColorTheme::Entry& a = theme.Entries[i];
    const ColorTheme::Entry& b = read.Entries[i];
    EXPECT_EQ(b.Name, a.Name);
    EXPECT_EQ(b.Gradient.Angle, a.Gradient.Angle);
    ASSERT_EQ(b.Gradient.Pattern.NStops(), a.Gradient.Pattern.NStops());
    for (int s = 0; s < a.Gradient.Pattern.NStops(); ++s) EXPECT_EQ(b.Gradient.Pattern.GetStop(s), a.Gradient.Pattern.GetStop(s));
    ASSERT_EQ(b.Links.size(), a.Links.size());
    for (size_t l = 0; l < a.Links.size(); ++l) {
      EXPECT_EQ(b.Links[l].Output, a.Links[l].Output);
      EXPECT_EQ(b.Links[l].Saturation, a.Links[l].Saturation);
      EXPECT_EQ(b.Links[l].Brightness, a.Links[l].Brightness);
    }
  }
  // Read gradients lie on the fixed line, whatever geometry they had.
  EXPECT_EQ(read.Entries[0].Gradient.Pattern.mType, ikit::igfx::kPatternLinear);
  EXPECT_NEAR(read.Entries[0].Gradient.Pattern.mTransform.xx,
              IPattern::MakeLinear(0.f, 0.f, 100.f, 0.f, {}).mTransform.xx, 1e-12);
  // Windows line ends read the same.
  std::string crlf;
  for (char ch : theme.ToText()) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  EXPECT_EQ(ReadTheme(crlf).ToText(), read.ToText());
}

TEST(ColorThemeText, ReaderToleratesDamagedLines) {
  struct Case {
    const char* name;
    std::string line;
    bool entry;
    const char* entryName;
    int stops;
    float angle;
    int links;
  };
  const std::string stop = "IColorStop(WebColor(\"#ff102030\"),0.5f)";
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += (i > 0 ? "," : "") + stop;
  const Case cases[] = {
      {"header", "ColorManager::Theme T;", false, "", 0, 0.f, 0},
      {"short line", "SetBaseColor", false, "", 0, 0.f, 0},
      {"no SetBaseColor", "T.Other(\"N\", GetGradient({}, 45.f), {});", false, "", 0, 0.f, 0},
      {"one quote", "T.SetBaseColor(\"N, GetGradient({}, 45.f), {});", false, "", 0, 0.f, 0},
      {"no gradient", "T.SetBaseColor(\"N\", {" + stop + "}, 45.f), {});", false, "", 0, 0.f, 0},
      {"unclosed stops", "T.SetBaseColor(\"N\", GetGradient({" + stop, false, "", 0, 0.f, 0},
      {"bare statement", "SetBaseColor(\"N\", GetGradient({" + stop + "}, 10.f), {{\"O\",1.f,2.f}}", true, "N", 1,
       10.f, 1},
      {"no angle comma", "T.SetBaseColor(\"N\", GetGradient({" + stop + "}", true, "N", 1, 90.f, 0},
      {"no angle parenthesis", "T.SetBaseColor(\"N\", GetGradient({" + stop + "}, 45.f", true, "N", 1, 90.f, 0},
      {"angle not a number", "T.SetBaseColor(\"N\", GetGradient({}, abc), {{\"O\",1.f,2.f}});", true, "N", 0, 90.f,
       1},
      {"angle NaN", "T.SetBaseColor(\"N\", GetGradient({}, nan), {});", true, "N", 0, 90.f, 0},
      {"angle beyond float", "T.SetBaseColor(\"N\", GetGradient({}, 1e39f), {});", true, "N", 0, 90.f, 0},
      {"seventeen stops", "T.SetBaseColor(\"N\", GetGradient({" + seventeen + "}, 0.f), {});", true, "N", 16, 0.f,
       0},
      {"item without name", "T.SetBaseColor(\"N\", GetGradient({}, 0.f), {{1.f,2.f},{\"O\"}});", true, "N", 0, 0.f,
       1},
      {"braced base name", "T.SetBaseColor(\"a{b}c\", GetGradient({}, 0.f), {});", true, "a{b}c", 0, 0.f, 0},
      {"stop without f)", "T.SetBaseColor(\"N\", GetGradient({IColorStop(WebColor(\"#ff000000\"),0.5)}, 0.f), {});",
       true, "N", 1, 0.f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ColorTheme theme = ReadTheme(c.line);
    ASSERT_EQ(theme.Entries.size(), c.entry ? 1u : 0u);
    if (!c.entry) continue;
    const ColorTheme::Entry& e = theme.Entries[0];
    EXPECT_EQ(e.Name, c.entryName);
    EXPECT_EQ(e.Gradient.Pattern.NStops(), c.stops);
    EXPECT_EQ(e.Gradient.Angle, c.angle);
    EXPECT_EQ(e.Links.size(), static_cast<size_t>(c.links));
  }
}

TEST(ColorThemeText, ReaderTakesNumbersAndColoursAsTheyCome) {
  const ColorTheme theme = ReadTheme(
      "T.SetBaseColor(\"N\", GetGradient({IColorStop(WebColor(\"#FC466B\"),nan f),"
      "IColorStop(WebColor(\"#80Ab00Cd\"), 0.25f)}, 12.5f), "
      "{{\"Only\"},{\"One\",-20.f},{\"Two\",x,7.f},{\"Bad\",nan,inf}});");
  ASSERT_EQ(theme.Entries.size(), 1u);
  const IPattern& p = theme.Entries[0].Gradient.Pattern;
  ASSERT_EQ(p.NStops(), 2);
  EXPECT_EQ(p.GetStop(0), ikit::igfx::IColorStop(IColor(255, 252, 70, 107), 0.f));  // six digits: opaque; NaN: 0
  EXPECT_EQ(p.GetStop(1), ikit::igfx::IColorStop(IColor(128, 171, 0, 205), 0.25f));
  const auto& links = theme.Entries[0].Links;
  ASSERT_EQ(links.size(), 4u);
  const struct {
    const char* output;
    float saturation, brightness;
  } expected[] = {{"Only", 0.f, 0.f}, {"One", -20.f, 0.f}, {"Two", 0.f, 7.f}, {"Bad", 0.f, 0.f}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].output);
    EXPECT_EQ(links[i].Output, expected[i].output);
    EXPECT_EQ(links[i].Saturation, expected[i].saturation);
    EXPECT_EQ(links[i].Brightness, expected[i].brightness);
  }
}

TEST(ColorThemeText, EveryLineIsReadAloneAndInOrder) {
  const ColorTheme theme = ReadTheme(
      "ColorManager::Theme T;\n\njunk\nT.SetBaseColor(\"A\", GetGradient({}, 1.f), {});\n"
      "T.SetBaseColor(\"A\", GetGradient({}, 2.f), {});");
  ASSERT_EQ(theme.Entries.size(), 2u);
  EXPECT_EQ(theme.Entries[0].Gradient.Angle, 1.f);
  EXPECT_EQ(theme.Entries[1].Gradient.Angle, 2.f);
  EXPECT_TRUE(ReadTheme("").Entries.empty());
  EXPECT_TRUE(ReadTheme(ColorTheme().ToText()).Entries.empty());
}

TEST(ReadFiniteFloat, TakesTheLeadingNumberOnlyWhenFinite) {
  const struct {
    const char* text;
    bool read;
    float value;
  } cases[] = {
      {"  12.5abc", true, 12.5f}, {"+3", true, 3.f},       {"-0", true, -0.f},    {"1e-40", true, 1e-40f},
      {"0x1p3", true, 8.f},       {"nan", false, 0.f},     {"-inf", false, 0.f},  {"3.5e38", false, 0.f},
      {"", false, 0.f},           {"abc", false, 0.f},     {"+-1", false, 0.f},   {"\t.5", true, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    float value = 99.f;
    EXPECT_EQ(VELMOR::ReadFiniteFloat(c.text, value), c.read);
    EXPECT_EQ(value, c.read ? c.value : 99.f);
  }
}

}  // namespace
