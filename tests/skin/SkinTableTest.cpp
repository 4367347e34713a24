// The skin table against what the skin promises of itself: the keys (count,
// shape, families), and the default theme's statistics (stops, colours,
// alphas, offsets, angles, links) and colour rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "skin/SkinTable.h"

namespace {

using VELMOR::SkinEntry;
using VELMOR::SkinTable;

// The list starts with one empty part and each dot opens another, so nothing is dropped: "A..B"
// gives "A", "" and "B", and a trailing dot gives an empty last part. The test of the key shapes
// relies on this to find misplaced dots.
std::vector<std::string> Components(const std::string& key) {
  std::vector<std::string> parts(1);
  for (char c : key) {
    if (c == '.') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// Taking the last element is always valid, because even an empty key gives one part.
std::string LastComponent(const std::string& key) { return Components(key).back(); }

template <class Map>
std::vector<std::pair<std::string, int>> Sorted(const Map& counts) {
  std::vector<std::pair<std::string, int>> out(counts.begin(), counts.end());
  // The counts come from an ordered map and the sort is stable, so entries with equal counts stay
  // in the order of their names.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}

TEST(SkinKeys, AreDistinctDottedNamesInTheirFamilies) {
  std::set<std::string> lower;
  std::map<int, int> byComponents;
  std::map<std::string, int> families;
  // Both start beyond what they measure, so the first key sets them.
  size_t shortest = 1000, longest = 0;
  for (const SkinEntry& entry : SkinTable()) {
    const std::string key = entry.Key;
    std::string folded = key;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Lookups compare keys exactly, but the table promises more: no two keys may differ only in
    // their case.
    EXPECT_TRUE(lower.insert(folded).second) << key;
    const auto parts = Components(key);
    ++byComponents[static_cast<int>(parts.size())];
    ++families[parts[0]];
    for (const std::string& part : parts) {
      EXPECT_FALSE(part.empty()) << key;
      for (char c : part) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
    }
    shortest = std::min(shortest, key.size());
    longest = std::max(longest, key.size());
  }
  EXPECT_EQ(lower.size(), 365u);
  // Every key falls into one group, so the counts add up to the whole table: 12 + 99 + 142 + 96 +
  // 16 = 365. The family counts below do the same, so a new key changes both lists as well as the
  // total.
  EXPECT_EQ(byComponents, (std::map<int, int>{{2, 12}, {3, 99}, {4, 142}, {5, 96}, {6, 16}}));
  EXPECT_EQ(families, (std::map<std::string, int>{{"Presets", 74}, {"Menu", 28}, {"Options", 10}, {"MasterOut", 21},
                                                   {"Plug", 4}, {"DeviceManager", 5}, {"DeviceCtrl", 16},
                                                   {"Devices", 184}, {"UI", 23}}));
  // "Plug.BG", with its 7 characters, is one that reaches this lower bound.
  EXPECT_EQ(shortest, 7u);
  EXPECT_EQ(longest, 49u);
  // The first and last keys are pinned because positions matter: members and outputs are found by
  // a key's index in this table.
  EXPECT_STREQ(SkinTable()[0].Key, "Presets.Panel.BG");
  EXPECT_STREQ(SkinTable()[364].Key, "UI.Tags.Border");
}

TEST(SkinKeys, BindToMembersTwoOfThemSharingOne) {
  // Turns the mapping round, from key to member into member to keys, so that a member with several
  // keys becomes visible.
  std::map<int, std::vector<std::string>> keysOf;
  for (int i = 0; i < VELMOR::kSkinKeyCount; ++i) keysOf[VELMOR::SkinColors::MemberOf(i)].push_back(SkinTable()[i].Key);
  // 364 different members between 0 and 363 leave no gap in the numbering, and with 365 keys
  // exactly one member has to serve two.
  EXPECT_EQ(keysOf.size(), 364u);
  EXPECT_EQ(keysOf.begin()->first, 0);
  EXPECT_EQ(keysOf.rbegin()->first, 363);
  for (const auto& [member, keys] : keysOf)
    if (keys.size() > 1) {
      // The keys are listed in table order, so this also fixes which of the two comes first and is
      // therefore overwritten by the other during evaluation.
      EXPECT_EQ(keys, (std::vector<std::string>{"Presets.Panel.Var.TE.Text", "Presets.Variable.TE.Text"}));
    }
  VELMOR::SkinColors colors;
  EXPECT_EQ(colors.Find("Presets.Panel.Var.TE.Text"), colors.Find("Presets.Variable.TE.Text"));
  EXPECT_NE(colors.Find("MasterOut.Gain.Color"), colors.Find("MasterOut.Gain.BG"));
  EXPECT_EQ(colors.Find("presets.panel.bg"), nullptr) << "exact comparison";
}

TEST(SkinKeys, CountTheLinksEachKeyGives) {
  VELMOR::SkinColors colors;
  // The last colour starts with a look of its own, so that a refused link can be seen to leave it
  // untouched.
  VELMOR::VelmorColor a, b, shared, stray(ikit::igfx::IColor(255, 1, 2, 3));
  EXPECT_TRUE(colors.Link(a, "UI.Tags.BG"));
  EXPECT_TRUE(colors.Link(b, "UI.Tags.BG"));
  // Set after both links were made, so the colour can reach the linked object only through the
  // link.
  colors.Find("UI.Tags.BG")->SetPattern(ikit::igfx::IPattern(ikit::igfx::IColor(255, 9, 8, 7)));
  EXPECT_EQ(a.GetColor(), ikit::igfx::IColor(255, 9, 8, 7)) << "a link follows its key";
  const int tags = VELMOR::SkinColors::PositionOf("UI.Tags.BG");
  ASSERT_EQ(tags, 362);
  EXPECT_EQ(colors.LinksOf(tags), 2);
  // The neighbouring key has no links, which shows that the count belongs to one position.
  EXPECT_EQ(colors.LinksOf(tags + 1), 0);
  // The two keys of one member count apart.
  EXPECT_TRUE(colors.Link(shared, "Presets.Variable.TE.Text"));
  // Both keys lead to the same object, yet only the key named in the call is counted. Counting by
  // member would give 1 for each of them.
  EXPECT_EQ(colors.LinksOf(VELMOR::SkinColors::PositionOf("Presets.Variable.TE.Text")), 1);
  EXPECT_EQ(colors.LinksOf(VELMOR::SkinColors::PositionOf("Presets.Panel.Var.TE.Text")), 0);
  // An unknown key links nothing and counts nowhere.
  EXPECT_FALSE(colors.Link(stray, "UI.Tags"));
  EXPECT_EQ(stray.GetColor(), ikit::igfx::IColor(255, 1, 2, 3));
  // An unknown key has the position -1, which must be checked before it is used as an index.
  EXPECT_EQ(VELMOR::SkinColors::PositionOf("UI.Tags"), -1);
  EXPECT_EQ(colors.LinkTarget("ui.tags.bg"), nullptr) << "exact comparison";
}

TEST(DefaultThemeData, HasTheStopsColoursAndAlphasItPromises) {
  int stops = 0;
  std::map<int, int> entriesByStops;
  std::set<std::string> texts;
  int opaque = 0, clear = 0, partial = 0;
  std::set<std::string> partialKeys;
  for (const SkinEntry& entry : SkinTable()) {
    const int n = entry.StopCount();
    stops += n;
    ++entriesByStops[n];
    // Starts at 0 and is carried from stop to stop, so one comparison covers two rules: no offset
    // is negative, and offsets never fall within an entry. Equal neighbours are allowed.
    float previous = 0.f;
    for (int i = 0; i < n; ++i) {
      const std::string color = entry.Stops[i].Color;
      // A hash and eight digits. The length is asserted first because the following lines take the
      // text apart by position.
      ASSERT_EQ(color.size(), 9u) << entry.Key;
      EXPECT_EQ(color[0], '#');
      // Only small letters are accepted. Colours are counted and compared as text, so the same
      // colour written in capitals would count as another one.
      for (char c : color.substr(1)) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << entry.Key;
      texts.insert(color);
      // The first two digits are alpha, followed by red, green and blue, so "#ff1d1765" is opaque.
      const std::string alpha = color.substr(1, 2);
      if (alpha == "ff") ++opaque;
      else if (alpha == "00") ++clear;
      else {
        ++partial;
        partialKeys.insert(entry.Key);
      }
      const float offset = entry.Stops[i].Offset;
      EXPECT_GE(offset, previous) << entry.Key;
      EXPECT_LE(offset, 1.f) << entry.Key;
      previous = offset;
    }
  }
  // Two other results must agree with this total: 1 * 301 + 2 * 34 + 3 * 30 = 459 stops by entry,
  // and 412 + 28 + 19 = 459 by alpha.
  EXPECT_EQ(stops, 459);
  EXPECT_EQ(entriesByStops, (std::map<int, int>{{1, 301}, {2, 34}, {3, 30}}));
  EXPECT_EQ(texts.size(), 202u);
  EXPECT_EQ(opaque, 412);
  EXPECT_EQ(clear, 28);
  EXPECT_EQ(partial, 19);
  // The 19 partly transparent stops belong to these 11 keys, because a gradient can bring several.
  // "Devices.EQ.BandFill.Selected" has two, with alpha fe and fd, while its clear middle stop is
  // counted under clear.
  EXPECT_EQ(partialKeys,
            (std::set<std::string>{"Presets.FB.Border", "Presets.FB.FileList.HoverItem.BG", "Menu.DeviceControls.Border",
                                   "Devices.EQ.BandFill.Selected", "Devices.EQ.BandFill.Default", "Devices.EQ.Line.Default",
                                   "Devices.EQ.Line.Selected", "Devices.EQ.KeyBoard.Frequencies",
                                   "Devices.EQ.KeyBoard.Overlay.BG", "Devices.OSC.KeyBoard.Overlay.BG",
                                   "Devices.Sampler.FileList.HoverItem.BG"}));
}

TEST(DefaultThemeData, HasTheOffsetsAndAnglesItPromises) {
  std::map<std::string, float> oneStopOffsets;
  int twoStopsZeroToOne = 0;
  std::map<std::vector<float>, int> threeStopSets;
  std::map<float, int> angles;
  for (const SkinEntry& entry : SkinTable()) {
    // Floats serve as map keys without a tolerance. This works because the expected values are
    // written as float literals and round to the same bits, so an angle changed in its last digit
    // becomes a new group.
    ++angles[entry.Angle];
    const int n = entry.StopCount();
    // A single stop gives the same colour wherever it lies, so its offset is normally 0, and the
    // two exceptions are recorded here with their values.
    if (n == 1 && entry.Stops[0].Offset != 0.f) oneStopOffsets[entry.Key] = entry.Stops[0].Offset;
    if (n == 2 && entry.Stops[0].Offset == 0.f && entry.Stops[1].Offset == 1.f) ++twoStopsZeroToOne;
    if (n == 3) ++threeStopSets[{entry.Stops[0].Offset, entry.Stops[1].Offset, entry.Stops[2].Offset}];
  }
  EXPECT_EQ(oneStopOffsets, (std::map<std::string, float>{{"Presets.Action.Border", 0.977202f},
                                                            {"Devices.EQ.Line.Default", 0.00433701f}}));
  EXPECT_EQ(twoStopsZeroToOne, 27);
  // The square brackets add a missing set with the count 0. Such a set fails here and again in the
  // loop below, which accepts either 1 or at least 2.
  EXPECT_EQ((threeStopSets[{0.f, 0.516464f, 0.96701f}]), 7);
  EXPECT_EQ((threeStopSets[{0.f, 0.5f, 1.f}]), 6);
  EXPECT_EQ((threeStopSets[{0.000607671f, 0.490434f, 1.f}]), 4);
  EXPECT_EQ((threeStopSets[{0.f, 0.48897f, 1.f}]), 2);
  int others = 0;
  for (const auto& [set, count] : threeStopSets) {
    if (count == 1) ++others;
    else EXPECT_GE(count, 2);
  }
  // The four sets above account for 19 of the 30 entries with three stops, so 11 sets occur once.
  // If another set were shared by two entries, this number would drop.
  EXPECT_EQ(others, 30 - 7 - 6 - 4 - 2);
  const std::map<float, int> expected = {
      {45.f, 309}, {90.f, 18}, {0.f, 12}, {44.2f, 4}, {1.f, 2}, {176.f, 2}, {181.f, 2}, {-45.f, 1}, {14.3333f, 1},
      {25.9f, 1},  {61.3333f, 1}, {64.5f, 1}, {69.6f, 1}, {70.3334f, 1}, {87.2222f, 1}, {90.3333f, 1}, {90.4444f, 1},
      {99.2222f, 1}, {152.111f, 1}, {226.f, 1}, {270.f, 1}, {287.111f, 1}, {341.778f, 1}};
  EXPECT_EQ(angles, expected);
}

TEST(DefaultThemeData, HasTheLinksItPromises) {
  // All keys are gathered before the links are looked at, because a link may name an output that
  // stands later in the table.
  std::set<std::string> keys;
  for (const SkinEntry& entry : SkinTable()) keys.insert(entry.Key);
  int links = 0, neutralOwn = 0;
  std::map<int, std::vector<std::string>> entriesByLinks;
  struct Other {
    std::string base, output;
    float saturation, brightness;
    // The generated comparison is exact in every field, floats included, so the list of exceptions
    // below must repeat the table's literals.
    bool operator==(const Other&) const = default;
  };
  std::vector<Other> others;
  for (const SkinEntry& entry : SkinTable()) {
    const int n = entry.LinkCount();
    links += n;
    entriesByLinks[n].push_back(entry.Key);
    for (int i = 0; i < n; ++i) {
      const std::string output = entry.LinkOutput(i);
      EXPECT_TRUE(keys.count(output)) << output;
      // A neutral link feeds a key's own output with no change in saturation or brightness.
      // Whatever fails one of these three conditions is collected as an exception, in table order.
      if (output == entry.Key && entry.Links[i].Saturation == 0.f && entry.Links[i].Brightness == 0.f) ++neutralOwn;
      else others.push_back({entry.Key, output, entry.Links[i].Saturation, entry.Links[i].Brightness});
    }
  }
  EXPECT_EQ(links, 365);
  EXPECT_EQ(entriesByLinks[1].size(), 363u);
  EXPECT_EQ(entriesByLinks[2], (std::vector<std::string>{"DeviceCtrl.BG.On"}));
  EXPECT_EQ(entriesByLinks[0], (std::vector<std::string>{"DeviceCtrl.BG.Off"}));
  // Together with the five exceptions below this gives all the links: 360 + 5 = 365.
  EXPECT_EQ(neutralOwn, 360);
  // The exceptions are of three kinds. Two feed their own output with a changed brightness, one
  // derives the off background from the on background, and two lead to another key's output. The
  // last two leave their own outputs without a feed, which is why the members of those keys fall
  // back to their base colours.
  EXPECT_EQ(others, (std::vector<Other>{
                        {"Presets.Panel.Border", "Presets.Panel.Border", 0.f, -45.3333f},
                        {"DeviceCtrl.Border.WTD", "DeviceCtrl.Border.WTD", 0.f, 3.11111f},
                        {"DeviceCtrl.BG.On", "DeviceCtrl.BG.Off", -16.8889f, -50.2223f},
                        {"Devices.Tool.TextEntry.BG", "Devices.OSC.WaveTable.Seed.Text", 0.f, 0.f},
                        {"Devices.WaveDesigner.LineHighlight", "Devices.OSC.WaveTable.Seed.Slider", 0.f, 0.f},
                    }));
}

// The one-stop entries at offset 0 and angle 45 whose colour the rules name.
TEST(DefaultThemeData, FollowsItsColourRules) {
  std::map<std::string, std::string> plain;  // key -> colour
  std::map<std::string, int> oneStopColours;
  for (const SkinEntry& entry : SkinTable()) {
    // Gradients are left out of both maps, since no single colour stands for them.
    if (entry.StopCount() != 1) continue;
    ++oneStopColours[entry.Stops[0].Color];
    // The filter is narrower than the count above it: a one-stop entry with another angle or
    // offset counts as a one-stop colour but is missing from plain.
    if (entry.Stops[0].Offset == 0.f && entry.Angle == 45.f) plain[entry.Key] = entry.Stops[0].Color;
  }
  EXPECT_EQ(plain.size(), 274u);

  std::map<std::string, int> texts, borders, backgrounds;
  int textKeys = 0, backgroundKeys = 0;
  for (const auto& [key, colour] : plain) {
    const std::string last = LastComponent(key);
    if (last == "Text") {
      ++textKeys;
      ++texts[colour];
    }
    // Only plain borders are counted here. The loop further down goes through the whole table
    // again, because the border totals also cover gradients and other angles.
    if (last == "Border") ++borders[colour];
    if (last == "BG" || last == "Background" || last == "Panel") {
      ++backgroundKeys;
      ++backgrounds[colour];
    }
  }
  EXPECT_EQ(textKeys, 46);
  EXPECT_EQ(texts["#ffffffff"], 35);
  int borderKeys = 0, oneStopBorders = 0, clearBorders = 0;
  for (const SkinEntry& entry : SkinTable()) {
    if (LastComponent(entry.Key) != "Border") continue;
    ++borderKeys;
    if (entry.StopCount() == 1) {
      ++oneStopBorders;
      // Counted within the one-stop borders whatever their angle, so 18 of these 33 draw nothing,
      // and the other 29 of the 62 borders are gradients.
      if (std::string(entry.Stops[0].Color) == "#00000000") ++clearBorders;
    }
  }
  EXPECT_EQ(borderKeys, 62);
  EXPECT_EQ(oneStopBorders, 33);
  EXPECT_EQ(clearBorders, 18);
  EXPECT_EQ(borders["#ff0dad9a"], 3);

  EXPECT_EQ(backgroundKeys, 75);
  // The grounds that several keys share, with their exact counts. They cover 32 of the 75
  // background keys, and the loop after them holds every remaining colour to at most 3 uses.
  const std::map<std::string, int> commonGrounds = {
      {"#ff0e0b25", 5}, {"#ff150f45", 4}, {"#ff191553", 4}, {"#ff1c1954", 4}, {"#ff100b35", 3},
      {"#ff0a0a31", 3}, {"#ff22184a", 3}, {"#ff110d2d", 3}, {"#ff252177", 3}};
  for (const auto& [colour, count] : commonGrounds) EXPECT_EQ(backgrounds[colour], count) << colour;
  for (const auto& [colour, count] : backgrounds) {
    if (commonGrounds.count(colour)) continue;
    EXPECT_LE(count, 3) << colour << ": no other ground is as common as the shared ones";
  }

  const std::map<std::string, std::string> named = {
      {"Presets.FB.FolderBar.Folder.Text", "#fff5f5f5"},     {"Menu.VL.Text", "#ffe9e9e9"},
      {"Devices.EQ.KeyBoard.Label.Text", "#ff000000"},       {"Devices.OSC.WaveTable.Settings.Text", "#ff6e737d"},
      {"Devices.OSC.WaveTable.Seed.Text", "#ffffa700"},      {"Devices.Sampler.Text", "#ff605e8a"},
      {"Presets.Panel.Var.TE.Border", "#ff0dad9a"},          {"Presets.FB.FileList.HoverItem.BG", "#332c3999"},
      {"Presets.Button.Delete.BG", "#ff550000"},             {"Devices.EQ.KeyBoard.Active.BG", "#00100e2f"},
      {"MasterOut.Gain.Color", "#ff4ecfc1"},                 {"Devices.OSC.WaveTable.Seed.TE.Color", "#ff170c3b"},
      {"DeviceCtrl.Switch.On", "#ffff8800"},                 {"Options.SwitchOn", "#ff61c279"},
      {"DeviceManager.Menu.Highlight", "#ff1e1c60"},         {"Devices.OSC.RootNote.Highlight", "#ff007df9"},
      {"Options.Knob", "#ff3d37a9"},                         {"Devices.OSC.WaveTable.WaveOptions.Knob", "#ff3c36a9"},
      {"Devices.OSC.DA.HarmoMix", "#ff8000ff"},              {"Devices.Room.DA.PreDelay", "#ff9400d3"},
      {"Devices.Tool.TextEntry.BG", "#ff22184a"},            {"Devices.WaveDesigner.LineHighlight", "#ffffb300"},
      {"Devices.OSC.WaveTable.Seed.Slider", "#ff25194a"},    {"DeviceCtrl.BG.Off", "#ff000000"},
      {"Presets.Panel.Border", "#00000000"},
  };
  // A key that is missing from plain yields an empty text and fails here. The lookup also adds it
  // to the map, so the size of plain has to be checked before this loop.
  for (const auto& [key, colour] : named) EXPECT_EQ(plain[key], colour) << key;

  // This ranking covers all one-stop entries and not just the plain ones or the texts, which is
  // why white appears 55 times here but 35 times among the text keys.
  const auto ranked = Sorted(oneStopColours);
  const std::vector<std::pair<std::string, int>> top = {{"#ffffffff", 55}, {"#00000000", 22}, {"#ffff7f00", 14},
                                                        {"#ff000000", 10}, {"#ff00ff00", 7},  {"#ffffff00", 6}};
  // Asserted because the lines below read the first seven places.
  ASSERT_GE(ranked.size(), 7u);
  const std::vector<std::pair<std::string, int>> firstSix(ranked.begin(), ranked.begin() + 6);
  EXPECT_EQ(firstSix, top);
  // The seventh colour must be strictly rarer than the sixth. With a tie, the order of the names
  // would decide which one belongs to the top six.
  EXPECT_LT(ranked[6].second, 6);
}

}  // namespace
