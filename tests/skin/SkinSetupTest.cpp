// The registration of the skin colour keys and the default theme: the graph
// it leaves, the exported text (golden lines), the evaluated members, a
// second run, and the theme folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ColorFunctions.h"
#include "foundation/Files.h"
#include "platform/common/StandIn.h"
#include "skin/SkinLinks.h"
#include "skin/SkinSetup.h"

namespace {

using ikit::igfx::IColor;
using ikit::igfx::IPattern;
using VELMOR::ColorManager;
using VELMOR::SkinTable;

// Empty lines are kept, but a newline at the very end adds no extra line, and the line count
// checked below depends on that.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The exported line of one key.
std::string LineOf(const std::string& text, const std::string& key) {
  // The closing quote belongs to the search text, so a key never matches a longer one that begins
  // with it: "UI.Tags" would not find the line of "UI.Tags.BG".
  const std::string start = "T.SetBaseColor(\"" + key + "\",";
  for (const std::string& line : Lines(text))
    if (line.rfind(start, 0) == 0) return line;
  // A key without a line gives an empty string, which equals none of the golden lines and so fails
  // the comparison.
  return {};
}

// Each test starts from a new graph with the default theme already applied. The outputs of the
// manager point into members, so the two must live side by side for as long as the graph is
// evaluated.
class SkinSetup : public ::testing::Test {
 protected:
  SkinSetup() {
    standin::ResetAll();
    VELMOR::SetupSkinColors(manager, members);
  }
  // The key must be spelled exactly as in the table: Find gives null for an unknown key, and the
  // result is dereferenced here without a check.
  VELMOR::VelmorColor& Member(const char* key) { return *members.Find(key); }

  ColorManager manager{nullptr};
  VELMOR::SkinColors members;
};

TEST_F(SkinSetup, RegistersEveryKeyInOrderAndAppliesTheDefaultTheme) {
  // These sizes are asserted, not merely expected, because the loop below indexes the lists by key
  // position.
  ASSERT_EQ(manager.Outputs.size(), 365u);
  ASSERT_EQ(manager.BaseColors.size(), 365u);
  ASSERT_EQ(manager.Links.size(), 365u);
  for (int i = 0; i < VELMOR::kSkinKeyCount; ++i) {
    const std::string key = SkinTable()[i].Key;
    EXPECT_EQ(manager.Outputs[i].Key, key);
    // At takes the position of a key, not of a member. There are 365 keys but 364 members, so two
    // outputs have the same target.
    EXPECT_EQ(manager.Outputs[i].Target, &members.At(i));
    EXPECT_EQ(manager.BaseColors[i].Name, key);
    EXPECT_EQ(manager.BaseColors[i].Angle, SkinTable()[i].Angle);
    EXPECT_EQ(manager.BaseColors[i].Color->Angle, SkinTable()[i].Angle);
    EXPECT_TRUE(members.At(i).Registered);
  }
  EXPECT_EQ(manager.SkinName, "VelmorThumpkinSkin");
  // The links in theme order: "DeviceCtrl.BG.On" brings two, "DeviceCtrl.BG.Off" none.
  EXPECT_EQ(manager.Links[112].Output, "DeviceCtrl.BG.On");
  // From here a link's index need not match its key's position. The total still equals the key
  // count, since 363 keys give one link, one gives two and one gives none: 363 + 2 + 0 = 365.
  EXPECT_EQ(manager.Links[113].Output, "DeviceCtrl.BG.Off");
  EXPECT_EQ(manager.Links[113].Base, "DeviceCtrl.BG.On");
  EXPECT_EQ(manager.Links[114].Base, "DeviceCtrl.Switch.On");

  const std::vector<std::string> lines = Lines(manager.CurrentThemeText);
  // Two lines precede the entries, so 365 keys make 367 lines and key i stands on line i + 2.
  ASSERT_EQ(lines.size(), 367u);
  EXPECT_EQ(lines[0], "ColorManager::Theme T;");
  EXPECT_EQ(lines[1], "");
  for (int i = 0; i < VELMOR::kSkinKeyCount; ++i)
    EXPECT_EQ(lines[i + 2].rfind("T.SetBaseColor(\"" + std::string(SkinTable()[i].Key) + "\",", 0), 0u) << i;
  // Exporting the graph again must give the stored text back, which shows that applying the theme
  // lost nothing the text can express.
  EXPECT_EQ(manager.CurrentThemeText, manager.ExportTheme());
}

TEST_F(SkinSetup, ExportsTheFullySpecifiedEntriesExactly) {
  const std::string& text = manager.CurrentThemeText;
  // Whole lines are compared, so the number format counts as well: whole values keep their point,
  // as in 0.f and 45.f, and the others are written with their decimals, as in 0.481908f. A link
  // gives its output, then saturation, then brightness. An entry without links still writes an
  // empty pair of braces.
  const std::pair<const char*, const char*> golden[] = {
      {"Presets.Panel.Border",
       R"(T.SetBaseColor("Presets.Panel.Border", GetGradient({IColorStop(WebColor("#00000000"),0.f)}, 45.f), {{"Presets.Panel.Border",0.f,-45.3333f}});)"},
      {"DeviceCtrl.BG.On",
       R"(T.SetBaseColor("DeviceCtrl.BG.On", GetGradient({IColorStop(WebColor("#ff1d1765"),0.f),IColorStop(WebColor("#ff271f8b"),0.481908f),IColorStop(WebColor("#ff1e1766"),0.976699f)}, 0.f), {{"DeviceCtrl.BG.On",0.f,0.f},{"DeviceCtrl.BG.Off",-16.8889f,-50.2223f}});)"},
      {"DeviceCtrl.BG.Off",
       R"(T.SetBaseColor("DeviceCtrl.BG.Off", GetGradient({IColorStop(WebColor("#ff000000"),0.f)}, 45.f), {});)"},
      {"Presets.Action.Border",
       R"(T.SetBaseColor("Presets.Action.Border", GetGradient({IColorStop(WebColor("#00423b78"),0.977202f)}, 176.f), {{"Presets.Action.Border",0.f,0.f}});)"},
      {"Plug.BG",
       R"(T.SetBaseColor("Plug.BG", GetGradient({IColorStop(WebColor("#ff0f0d2d"),0.f),IColorStop(WebColor("#ff14103d"),0.5217f),IColorStop(WebColor("#ff14103d"),1.f)}, 341.778f), {{"Plug.BG",0.f,0.f}});)"},
      {"Plug.ToolTips.BG",
       R"(T.SetBaseColor("Plug.ToolTips.BG", GetGradient({IColorStop(WebColor("#ff14102b"),0.f),IColorStop(WebColor("#ff1d1d5b"),1.f)}, -45.f), {{"Plug.ToolTips.BG",0.f,0.f}});)"},
      {"Menu.DeviceControls.DA.Line",
       R"(T.SetBaseColor("Menu.DeviceControls.DA.Line", GetGradient({IColorStop(WebColor("#ff8000ff"),0.f)}, 90.f), {{"Menu.DeviceControls.DA.Line",0.f,0.f}});)"},
      {"Devices.EQ.BandFill.Selected",
       R"(T.SetBaseColor("Devices.EQ.BandFill.Selected", GetGradient({IColorStop(WebColor("#fe1ed832"),0.f),IColorStop(WebColor("#000ffbc6"),0.511803f),IColorStop(WebColor("#fd1ed833"),1.f)}, 90.4444f), {{"Devices.EQ.BandFill.Selected",0.f,0.f}});)"},
      {"Devices.Tool.TextEntry.BG",
       R"(T.SetBaseColor("Devices.Tool.TextEntry.BG", GetGradient({IColorStop(WebColor("#ff22184a"),0.f)}, 45.f), {{"Devices.OSC.WaveTable.Seed.Text",0.f,0.f}});)"},
      {"UI.RangeSelector.AnalyzeBG",
       R"(T.SetBaseColor("UI.RangeSelector.AnalyzeBG", GetGradient({IColorStop(WebColor("#ff8800ff"),0.f),IColorStop(WebColor("#ff00c7ff"),0.5f),IColorStop(WebColor("#ffffff00"),1.f)}, 226.f), {{"UI.RangeSelector.AnalyzeBG",0.f,0.f}});)"},
  };
  for (const auto& [key, line] : golden) EXPECT_EQ(LineOf(text, key), line) << key;
}

TEST_F(SkinSetup, GradientsLieAcrossTheSquareAroundTheEditor) {
  // Angle 0: along the square (0, -350) to (1200, 850) through its centre.
  const IPattern expected = IPattern::MakeLinear(0.f, 250.f, 1200.f, 250.f, {});
  const IPattern& actual = manager.FindBaseColor("DeviceCtrl.BG.On")->Color->Pattern;
  EXPECT_NEAR(actual.mTransform.xx, expected.mTransform.xx, 1e-9);
  EXPECT_NEAR(actual.mTransform.xy, expected.mTransform.xy, 1e-9);
  EXPECT_NEAR(actual.mTransform.tx, expected.mTransform.tx, 1e-6);
  EXPECT_NEAR(actual.mTransform.ty, expected.mTransform.ty, 1e-6);
  // Angles are kept as given.
  EXPECT_EQ(manager.FindBaseColor("Plug.ToolTips.BG")->Color->Angle, -45.f);
  EXPECT_EQ(manager.FindBaseColor("Plug.BG")->Angle, 341.778f);
}

TEST_F(SkinSetup, EvaluatesEveryMemberFromTheTheme) {
  // A plain colour arrives (truncation may take a channel one step down).
  EXPECT_EQ(Member("Presets.Panel.Var.Text").GetColor(), IColor(255, 255, 255, 255));
  // The expected value goes through the same HSV conversion with neutral factors, so both sides
  // are rounded alike. This output is also named by the link of "Devices.Tool.TextEntry.BG", and
  // the check shows that the key's own colour wins over that one.
  EXPECT_EQ(Member("Devices.OSC.WaveTable.Seed.Text").GetColor(),
            VELMOR::AdjustColorHSV(WebColor("#ffffa700"), 1.f, 1.f, 1.f));
  // The same situation as above: "Devices.WaveDesigner.LineHighlight" also links here, yet the
  // slider keeps its own colour.
  EXPECT_EQ(Member("Devices.OSC.WaveTable.Seed.Slider").GetColor(),
            VELMOR::AdjustColorHSV(WebColor("#ff25194a"), 1.f, 1.f, 1.f));
  // The link of this key lowers the brightness by 45.3333, which leaves a fully transparent black
  // as it was.
  EXPECT_EQ(Member("Presets.Panel.Border").GetColor(), IColor(0, 0, 0, 0));
  // The off background is the on background, less saturated and darker.
  const IPattern& on = manager.FindBaseColor("DeviceCtrl.BG.On")->Color->Pattern;
  const IPattern& off = Member("DeviceCtrl.BG.Off").Pattern;
  ASSERT_EQ(off.NStops(), 3);
  for (int i = 0; i < 3; ++i) {
    // Both sides are compared in HSV because that is where a link acts. The factors are 1 -
    // 16.8889 / 100 = 0.831111 for saturation and 1 - 50.2223 / 100 = 0.497777 for brightness.
    const VELMOR::HSV a = VELMOR::ColorToHSV(on.GetStop(i).mColor);
    const VELMOR::HSV b = VELMOR::ColorToHSV(off.GetStop(i).mColor);
    // The hue gets a wide margin because the result is dark and each channel is a whole number.
    // The first stop's largest channel falls from 101 to about 50, where a single step already
    // turns the hue noticeably.
    EXPECT_NEAR(b.h, a.h, 4.0);
    EXPECT_NEAR(b.s, a.s * 0.831111, 0.03);
    EXPECT_NEAR(b.v, a.v * 0.497777, 0.01);
    EXPECT_EQ(off.GetStop(i).mOffset, on.GetStop(i).mOffset);
  }
  // The angle comes with the pattern from "DeviceCtrl.BG.On"; the key's own base colour has 45.
  EXPECT_EQ(Member("DeviceCtrl.BG.Off").Angle, 0.f);
  // Every stop of every member is where the theme put it, at the entry's angle.
  for (int i = 0; i < VELMOR::kSkinKeyCount; ++i) {
    const VELMOR::SkinEntry& entry = SkinTable()[i];
    if (entry.Links[0].Output == nullptr || i == 5) continue;  // fed by another key, or shared
    const std::string own = entry.LinkOutput(0);
    // Keys whose first link feeds another output are left out, since their member does not show
    // the result of a link of their own.
    if (own != entry.Key) continue;
    const VELMOR::VelmorColor& member = members.At(i);
    // A wrong stop count must end the test here, because the loop below reads the stops by index.
    ASSERT_EQ(member.Pattern.NStops(), entry.StopCount()) << entry.Key;
    EXPECT_EQ(member.Angle, entry.Angle) << entry.Key;
    for (int s = 0; s < entry.StopCount(); ++s) {
      EXPECT_EQ(member.Pattern.GetStop(s).mOffset, entry.Stops[s].Offset) << entry.Key;
      // Only alpha is compared: links may change saturation and brightness, and the HSV conversion
      // may shift the colour channels by a step, but alpha passes through unchanged.
      EXPECT_EQ(member.Pattern.GetStop(s).mColor.A, WebColor(entry.Stops[s].Color).A) << entry.Key;
    }
  }
}

// The default graph names two outputs by no link: they stay "Empty" (no
// stops) in the graph, but a colour without stops draws nothing, so their
// members show the keys' own base colours, and so does every widget colour
// linked to them.
TEST_F(SkinSetup, TwoKeysWhoseLinksLeadElsewhereShowTheirOwnBaseColours) {
  const struct {
    const char* key;
    IColor base;
  } rows[] = {{"Devices.Tool.TextEntry.BG", WebColor("#ff22184a")},
              {"Devices.WaveDesigner.LineHighlight", WebColor("#ffffb300")}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    const ColorManager::Output* output = manager.FindOutput(row.key);
    ASSERT_NE(output, nullptr);
    // The fallback to the base colour happens on the way to the member, so the graph's own output
    // must still be the empty one here.
    EXPECT_EQ(output->Color.Name, "Empty");
    EXPECT_EQ(output->Color.Pattern.NStops(), 0) << "the graph is as the theme gives it";
    EXPECT_EQ(manager.FindBaseColor(row.key)->Color->Pattern.GetStop(0).mColor, row.base);
    VELMOR::VelmorColor& member = Member(row.key);
    ASSERT_EQ(member.Pattern.NStops(), 1);
    EXPECT_EQ(member.GetColor(), row.base);
    EXPECT_EQ(member.Angle, 45.f);
    // The widget's own colour differs from both base colours, so a link that did not work would
    // show up in the next check.
    VELMOR::VelmorColor widget{IColor(255, 1, 2, 3)};
    widget.SetLink(&member);
    EXPECT_EQ(widget.GetColor(), row.base);
    // The path used for drawing is checked as well: the pattern aimed at a rectangle must carry
    // the fallback colour, not only GetColor.
    const IPattern aimed = VELMOR::OrientPattern(*widget.Drawn(), ikit::igfx::IRECT(0.f, 0.f, 10.f, 10.f), 45.f, false);
    EXPECT_EQ(aimed.GetStop(0).mColor, row.base);
  }
  // A theme that leaves the key's own base colour without stops too: the
  // member is empty, and a linked widget colour keeps its own look.
  manager.FindBaseColor("Devices.Tool.TextEntry.BG")->Color->SetPattern(VELMOR::NoStopPattern());
  // A changed base colour reaches the members only through an evaluation.
  manager.EvaluateOutputs();
  VELMOR::VelmorColor& member = Member("Devices.Tool.TextEntry.BG");
  EXPECT_EQ(member.Pattern.NStops(), 0);
  VELMOR::VelmorColor widget{IColor(255, 1, 2, 3)};
  widget.SetLink(&member);
  EXPECT_EQ(widget.GetColor(), IColor(255, 1, 2, 3));
  EXPECT_EQ(widget.GetPattern().NStops(), 1);
}

TEST_F(SkinSetup, TheSharedMemberHoldsTheLaterKeysColour) {
  // One object stands behind both keys, so each evaluation writes it twice and the output
  // evaluated last decides what it shows.
  EXPECT_EQ(&Member("Presets.Panel.Var.TE.Text"), &Member("Presets.Variable.TE.Text"));
  // Red goes to the earlier key only. If the order of evaluation changed, the member would turn
  // red instead of staying white.
  manager.FindBaseColor("Presets.Panel.Var.TE.Text")->Color->SetPattern(IPattern(IColor(255, 255, 0, 0)));
  manager.EvaluateOutputs();
  EXPECT_EQ(Member("Presets.Panel.Var.TE.Text").GetColor(), IColor(255, 255, 255, 255));
}

TEST_F(SkinSetup, ASecondRunRebuildsTheGraphFromNothing) {
  const std::string first = manager.CurrentThemeText;
  // A copy, not a reference: the second run writes into the same member, and a reference would
  // compare the new colour with itself.
  const VELMOR::VelmorColor before = Member("Options.BG");
  manager.FindBaseColor("Options.BG")->Color->SetPattern(IPattern(IColor(255, 255, 0, 0)));
  // From here the test disturbs one part of the state after another: a link, an unknown base
  // colour, the skin name and finally the theme text, whose single line leaves "Plug.BG" without
  // stops. A second run that only added to what it found would keep some of this.
  manager.Links.push_back({"Options.BG", "Options.Text", 0.f, 0.f});
  manager.AddBaseColor("Extra", 0.f);
  manager.SkinName = "other";
  manager.LoadTheme(ColorManager::Theme().ToText() + "T.SetBaseColor(\"Plug.BG\", GetGradient({}, 1.f), {});");
  VELMOR::SetupSkinColors(manager, members);
  EXPECT_EQ(manager.CurrentThemeText, first);
  EXPECT_EQ(manager.ExportTheme(), first);
  EXPECT_EQ(manager.Outputs.size(), 365u);
  EXPECT_EQ(manager.SkinName, "VelmorThumpkinSkin");
  EXPECT_EQ(Member("Options.BG").GetColor(), VELMOR::VelmorColor(before).GetColor());
}

TEST_F(SkinSetup, TheDefaultThemeReplacesEveryLinkOfTheKeys) {
  manager.Links.clear();
  // This link joins a key to itself, as the default one does, but with other amounts, so it has to
  // be replaced and not merely found present.
  manager.Links.push_back({"Options.BG", "Options.BG", 50.f, 50.f});
  // This link joins two keys that the default theme does not join. If it survived, the count at
  // the end would be 366.
  manager.Links.push_back({"Presets.Panel.BG", "Options.Text", 0.f, 0.f});
  manager.ApplyTheme(VELMOR::DefaultTheme());
  EXPECT_EQ(manager.ExportTheme(), manager.CurrentThemeText);
  EXPECT_EQ(manager.Links.size(), 365u);
}

TEST(SkinThemeFolder, LiesInTheMakersFolderOrNowhere) {
  standin::ResetAll();
  const std::filesystem::path documents = VELMOR::DocumentsFolder();
  ASSERT_FALSE(documents.empty());
  const std::string folder = VELMOR::ThemeFolderText();
  EXPECT_EQ(folder, (documents / "Velmor" / "ThumpkinSkins").string());
  // This deletes the folder on disk, so that the check for its absence below cannot be upset by
  // one left from an earlier run.
  std::filesystem::remove_all(folder);
  ColorManager manager(nullptr);
  VELMOR::SkinColors members;
  VELMOR::SetupSkinColors(manager, members);
  EXPECT_EQ(manager.ThemeFolder(), folder);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "asking creates nothing";
  // Without a Documents folder there is no theme folder (never a relative one).
  standin::Faults::Script("DocumentsFolder", 1);
  // The answer must be empty as a whole; joining the subfolders to a missing root would give a
  // path relative to the working directory.
  EXPECT_EQ(manager.ThemeFolder(), "");
  // Clears the scripted fault, so that later tests find their Documents folder again.
  standin::ResetAll();
}

}  // namespace

namespace {

TEST_F(SkinSetup, TheWindowLayersOwnWindowsTakeTheSkinsColoursWhenTheyChange) {
  VELMOR::ScreenPopupSkin skin;
  skin.Link(members);
  const standin::win::ScreenPopupColors colors = skin.Colors();
  // Packs a member's colour the way the window layer holds it, with alpha forced to full. The
  // channels 10, 20, 30 become 0xFF0A141E, the value expected near the end of this test.
  const auto argb = [&](const char* key) {
    const IColor c = Member(key).GetColor();
    return 0xFF000000u | uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | uint32_t(c.B);
  };
  EXPECT_EQ(colors.background, argb("DeviceManager.Menu.BG")) << "the add-device menu's";
  EXPECT_EQ(colors.hotBackground, argb("DeviceManager.Menu.Highlight"));
  EXPECT_EQ(colors.text, argb("DeviceManager.Menu.Text"));
  EXPECT_EQ(colors.separator, argb("DeviceManager.Menu.Separator"));
  EXPECT_EQ(colors.tipBorder, argb("Plug.ToolTips.Border")) << "the tooltip's";
  const IPattern tip = Member("Plug.ToolTips.BG").GetPattern();
  ASSERT_EQ(tip.NStops(), 2);
  // Integer mean of the two stops. With the theme's red values 0x14 = 20 and 0x1d = 29 it is 49 /
  // 2 = 24.
  EXPECT_EQ(colors.tipBackground >> 16 & 0xFF, uint32_t(tip.GetStop(0).mColor.R + tip.GetStop(1).mColor.R) / 2)
      << "a gradient as the mean of its stops";
  // Colors only computes the values; Update hands them to the window layer, so a changed member
  // needs another Update before the screen shows it.
  skin.Update();
  EXPECT_EQ(standin::win::GetScreenPopupColors(), colors);
  Member("Plug.ToolTips.Text").SetPattern(IPattern(IColor(255, 10, 20, 30)));
  skin.Update();
  EXPECT_EQ(standin::win::GetScreenPopupColors().tipText, 0xFF0A141Eu) << "a theme change reaches the screen";
  // These colours are global to the window layer, so they are put back to the defaults for the
  // tests that follow.
  standin::win::SetScreenPopupColors({});
}

TEST_F(SkinSetup, TheDeviceFramesRecordFollowsItsKeysFromOneTable) {
  VELMOR::DeviceScreen screen;
  VELMOR::LinkDeviceScreenSkin(screen, members);
  std::set<const VELMOR::VelmorColor*> linked;
  for (const VELMOR::DeviceScreenSkinRow& row : VELMOR::DeviceScreenSkinRows()) {
    VELMOR::VelmorColor* skin = members.Find(row.Key);
    ASSERT_NE(skin, nullptr) << row.Key << " is no skin key";
    VELMOR::VelmorColor& color = screen.Skin.*row.Member;
    // The set holds the addresses of the frame's fields, so a second row naming the same field
    // fails here. Otherwise its link would silently replace the first one.
    EXPECT_TRUE(linked.insert(&color).second) << row.Key << ": a colour of two rows";
    // The colour is changed after the linking, so the check below passes only through a live link
    // and not through a colour copied earlier.
    skin->SetPattern(IPattern(IColor(255, 1, 2, 3)));
    EXPECT_EQ(color.GetColor(), IColor(255, 1, 2, 3)) << row.Key;
  }
  // A device type's own colours: its frame looks them up by key.
  EXPECT_EQ(screen.SkinColor("Devices.Sampler.Options.BG"), members.Find("Devices.Sampler.Options.BG"));
  // The beginning of a key is not a key: a lookup without an exact match gives null.
  EXPECT_EQ(screen.SkinColor("Devices.Sampler.Options"), nullptr);
}

}  // namespace
