// Mending a damaged tag text: whole texts pass unchanged; lost closing tags
// end their elements where the rules say; mistyped and stray tags; cut
// texts keep what is complete; every mend is noted and the result is whole.
#include "foundation/TagRepair.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/StringUtils.h"

namespace {

using VELMOR::RepairTagText;
using VELMOR::Tag;
using VELMOR::TagRepairRules;

// Device lists as a state holds them: devices (here two kinds) in trees and
// children lists, each device's own state beginning with "Id".
TagRepairRules Rules() {
  TagRepairRules rules;
  rules.containers = {"Tree", "Children"};
  rules.members = {"Osc", "Env"};
  rules.memberNeeds = "Options";
  rules.endsBefore = {{"Children", {"Id", "Options"}}, {"Tree", {"View"}}};
  rules.keptWhenCut = {"Tree"};
  return rules;
}

std::string Device(const std::string& tag, const std::string& id, const std::string& children = {}) {
  return Tag(tag, (children.empty() ? "" : Tag("Children", children)) + Tag("Id", id) + Tag("Options", Tag("On", "1")));
}

// Whether the tag reader finds every tag of `text` paired in order.
bool Whole(const std::string& text) { return VELMOR::IsWholeTagText(text); }

TEST(TagRepair, AWholeTextIsKeptAsItIs) {
  const std::string text = Tag("Tree", Device("Osc", "a", Device("Env", "b"))) + Tag("View", "1") + "free text";
  for (bool cut : {false, true}) {
    const auto mended = RepairTagText(text, Rules(), cut);
    EXPECT_EQ(mended.text, text);
    EXPECT_FALSE(mended.changed);
    EXPECT_TRUE(mended.notes.empty());
  }
  for (const auto& [damaged, mended] : {std::pair<std::string, std::string>{" a < b", " a  b"},
                                         {" a<b<View>1</View>", " ab<View>1</View>"}}) {
    const auto stray = RepairTagText(text + damaged, Rules(), false);
    EXPECT_EQ(stray.text, text + mended) << "a \"<\" that starts no tag is dropped";
    EXPECT_TRUE(Whole(stray.text));
  }
}

TEST(TagRepair, LostAndMistypedTagsEndTheirElementsWhereTheRulesSay) {
  const std::string osc = Device("Osc", "a", Device("Env", "b"));
  const std::string env = Device("Env", "c");
  const std::string good = Tag("Tree", osc + env) + Tag("View", "1");
  const auto without = [&](const std::string& what, int nth = 1) {
    std::string text = good;
    size_t at = std::string::npos;
    for (int i = 0; i < nth; ++i) at = text.find(what, at == std::string::npos ? 0 : at + 1);
    EXPECT_NE(at, std::string::npos) << what;
    text.erase(at, what.size());
    return text;
  };
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* name;
    std::string text;
    std::string mended;
  } rows[] = {
      {"a lost </Children> ends at the device's own state", without("</Children>"), good},
      {"a lost device closing tag ends at the next device", without("</Osc>"), good},
      {"a lost </Tree> ends at the element behind the tree", without("</Tree>"), good},
      {"a lost closing tag of a value ends at its element's end", without("</On>", 2), good},
      {"a mistyped closing tag behind a value is its own", replaced("<Id>b</Id>", "<Id>b</Jd>"), good},
      {"a mistyped opening tag is an element of its own", replaced("<Id>b</Id>", "<Jd>b</Id>"),
       replaced("<Id>b</Id>", "<Jd>b</Jd>")},
      {"a closing tag that closes nothing goes", replaced("</Osc>", "</Osc></Env>"), good},
      {"a device that lost its closing tag and holds no state goes",
       Tag("Tree", "<Osc><Children><Env>") + Tag("View", "1"), Tag("Tree", "") + Tag("View", "1")},
      {"crossed tags", replaced("</Env></Children>", "</Children></Env>"), good},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto mended = RepairTagText(row.text, Rules(), false);
    EXPECT_EQ(mended.text, row.mended);
    EXPECT_TRUE(Whole(mended.text));
    EXPECT_TRUE(mended.changed);
    EXPECT_FALSE(mended.notes.empty());
    for (const std::string& note : mended.notes) EXPECT_EQ(note.rfind("[Thumpkin] state text mended: ", 0), 0u) << note;
  }
}

TEST(TagRepair, AMistypedDeviceTagCostsThatDeviceOnly) {
  // The second device's tag lost a letter: it is an unknown element, which
  // ends where the third device begins.
  const std::string first = Device("Osc", "a");
  const std::string third = Device("Env", "d");
  const std::string second = Device("Env", "c");
  const std::string text = Tag("Tree", first + "<Xnv>" + second.substr(5) + third);
  const auto mended = RepairTagText(text, Rules(), false);
  EXPECT_EQ(mended.text, Tag("Tree", first + Tag("Xnv", second.substr(5, second.size() - 11)) + third));
  EXPECT_TRUE(Whole(mended.text));
}

TEST(TagRepair, ACutTextKeepsTheCompleteDevicesOfTheTreeItEndsIn) {
  const std::string first = Device("Osc", "a", Device("Env", "b"));
  const std::string second = Device("Osc", "c");
  const std::string good = Tag("Tree", first + second) + Tag("View", "1");
  const size_t treeOpen = 6;  // "<Tree>"
  const size_t firstEnds = treeOpen + first.size();
  const size_t secondEnds = firstEnds + second.size();
  for (size_t n = 0; n <= good.size(); ++n) {
    SCOPED_TRACE(good.substr(0, n));
    const auto mended = RepairTagText(good.substr(0, n), Rules(), true);
    EXPECT_TRUE(Whole(mended.text));
    std::string expected = good;  // whole
    if (n < treeOpen) {
      expected = "";  // not even the tree's opening tag
    } else if (n < firstEnds) {
      expected = Tag("Tree", "");
    } else if (n < secondEnds) {
      expected = Tag("Tree", first);
    } else if (n < good.size()) {
      expected = Tag("Tree", first + second);  // the view behind the tree is incomplete
    }
    EXPECT_EQ(mended.text, expected);
    EXPECT_EQ(mended.changed, mended.text != good.substr(0, n));
  }
  // Not cut, the same end is a lost closing tag: the element stays.
  EXPECT_EQ(RepairTagText("<Tree><Osc><Id>a</Id><Options>", Rules(), false).text,
            "<Tree><Osc><Id>a</Id><Options></Options></Osc></Tree>");
}

TEST(TagRepair, EveryMendIsCountedButOnlyTheFirstOnesAreNamed) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "</x>";
  const auto mended = RepairTagText(text, Rules(), false);
  EXPECT_EQ(mended.text, "");
  ASSERT_EQ(mended.notes.size(), 201u);
  EXPECT_EQ(mended.notes.back(), "[Thumpkin] 800 further mends");
}

TEST(TagRepair, TheShapeCountsElementsAndNestingAsTheTagsPair) {
  const struct {
    const char* text;
    size_t elements, depth;
  } rows[] = {
      {"<a><b></b><b><c></c></b></a>", 4, 3},
      {"<a><b></a><a></a>", 3, 2},      // </a> closes the b inside it too
      {"</x></y><a></a>", 1, 1},        // closing tags that close nothing count nothing
      {"<a><b/><b/></a>", 3, 1},        // "<b/>" is an element that nests nothing
      {"text < not a tag <a>x</a>", 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const auto shape = VELMOR::MeasureTagText(row.text, 100, 100);
    EXPECT_EQ(shape.elements, row.elements);
    EXPECT_EQ(shape.depth, row.depth);
    EXPECT_TRUE(shape.withinLimits);
  }
  std::string many;
  for (int i = 0; i < 11; ++i) many += "<a/>";
  EXPECT_FALSE(VELMOR::MeasureTagText(many, 10, 100).withinLimits) << "more elements than the bound";
  EXPECT_TRUE(VELMOR::MeasureTagText(many, 11, 100).withinLimits);
  EXPECT_FALSE(VELMOR::MeasureTagText("<a><a><a></a></a></a>", 100, 2).withinLimits) << "deeper than the bound";
}

}  // namespace
