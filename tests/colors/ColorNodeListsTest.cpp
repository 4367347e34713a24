// The node lists of the colour editor: rows follow the graph, the search
// hides and shows them in place, and debug red paints and restores.
#include "colors/ColorTheme.h"
#include "tests/colors/EditorRig.h"

namespace colorstest {
namespace {

using VELMOR::VelmorColor;

// Drives the manager through EditorRig with its built-in base colours left in place, so the row
// counts and names below such as "Neon Life" and "Deep Ocean" come from that starting graph.
class ColorNodeListsTest : public ::testing::Test, public EditorRig {
 protected:
  // Filters on each row's Hidden flag and keeps list order, so a test can tell a hidden row from
  // one that is missing from Rows().
  std::vector<std::string> Shown(const VELMOR::VarTable& list) {
    std::vector<std::string> names;
    for (const auto& row : Rows(list))
      if (!row->Hidden) names.push_back(row->Name);
    return names;
  }
  // The text is a plain string and assigning it triggers nothing, hence the explicit RebuildGraph.
  // The route through the search field itself is tested separately.
  void Search(std::string& text, const std::string& query) {
    text = query;
    manager->RebuildGraph();
  }
};

TEST_F(ColorNodeListsTest, RowsFollowTheGraphOnlyWhileTheEditorIsOpen) {
  ColorManager& m = *manager;
  // Cleared first, so that the check below shows that adding a colour to a closed editor doesn't
  // raise it.
  m.RefreshRequest = false;
  m.AddBaseColor("Closed", 0.f);
  EXPECT_TRUE(Rows(m.BaseList).empty());
  EXPECT_FALSE(m.RefreshRequest);
  Open();
  // The eleven include "Closed", added before the editor opened: opening builds rows for what the
  // graph already holds.
  EXPECT_EQ(Rows(m.BaseList).size(), 11u);
  EXPECT_EQ(Rows(m.OutputList).size(), 10u);
  EXPECT_EQ(Rows(m.BaseList).back()->Name, "Closed");

  VelmorColor member;
  m.RegisterColor("Presets.Panel.BG", &member);
  m.RegisterColor("Presets.Panel.BG", &member);  // twice: one row per name
  const auto rows = Rows(m.BaseList);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r->Name == "Presets.Panel.BG"; }), 1);
  EXPECT_FALSE(rows.back()->ValueRow);
  // WidthScale is a double holding the single-precision 0.9f, about 0.899999976. Comparing with
  // the literal 0.9 would fail.
  EXPECT_DOUBLE_EQ(rows.back()->WidthScale, static_cast<double>(0.9f));

  // A theme link to an output that doesn't exist gives it a row.
  m.LoadTheme("ColorManager::Theme T;\nT.SetBaseColor(\"Closed\", GetGradient({}, 1.f), {{\"New.Key\",0.f,0.f}});\n");
  EXPECT_EQ(Rows(m.OutputList).back()->Name, "New.Key");

  // With the graph emptied while the editor is open, the rows go too, and asking for the rectangle
  // of an unknown name yields an empty one.
  m.ClearBaseColors();
  EXPECT_TRUE(Rows(m.BaseList).empty());
  EXPECT_TRUE(SameRect(m.GetBaseNodeRect("Closed"), IRECT()));
}

TEST_F(ColorNodeListsTest, TheSearchHidesRowsInPlace) {
  Open();
  ColorManager& m = *manager;
  VelmorColor member;
  m.RegisterColor("Presets.Panel.BG", &member);
  const size_t all = Rows(m.BaseList).size();
  const struct {
    const char* query;
    bool shows;
  } cases[] = {{"   \t ", true},  {"panel bg", true},       {"BG   PANEL", true}, {"  bg panel  ", true},
               {"panel\tbg", false}, {"Presets.Panel.BGX", false}, {"deep", false}};
  // The query is split at spaces and each word must occur in the name, in either order and
  // ignoring case. Repeated or outer spaces add no word. A tab between words doesn't split them,
  // so "panel\tbg" is one word that doesn't occur, while a query of blanks alone hides nothing.
  for (const auto& c : cases) {
    Search(m.BaseSearchText, c.query);
    const auto shown = Shown(m.BaseList);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "Presets.Panel.BG") != shown.end(), c.shows) << c.query;
  }
  Search(m.BaseSearchText, "ocean DEEP");
  EXPECT_EQ(Shown(m.BaseList), std::vector<std::string>{"Deep Ocean"});
  EXPECT_TRUE(SameRect(m.GetBaseNodeRect("Neon Life"), m.GetBaseNodeRect("Neon Life")));
  Search(m.BaseSearchText, "");
  EXPECT_EQ(Shown(m.BaseList).size(), all);
  EXPECT_EQ(Rows(m.BaseList)[1]->Name, "Neon Life");  // back at its place
  // The name comes first and the query second; a query longer than the name can't match.
  EXPECT_TRUE(ColorManager::MatchesSearch("Ab", "a"));
  EXPECT_FALSE(ColorManager::MatchesSearch("A", "ab"));
  EXPECT_EQ(ColorManager::TrimWhitespace(" \r\n\tx y\t "), "x y");
}

TEST_F(ColorNodeListsTest, ACommittedSearchTextRebuildsAndReadsACommaAsAPoint) {
  Open();
  ColorManager& m = *manager;
  // Unlike Search above, no rebuild is called here: committing the field's text has to store it
  // and refresh the rows.
  m.BaseSearchField.Changer.SetValueFromText("neon");
  EXPECT_EQ(m.BaseSearchText, "neon");
  EXPECT_EQ(Shown(m.BaseList), std::vector<std::string>{"Neon Life"});
  // The name keeps its comma while the query becomes "a.b", so even the colour with exactly the
  // typed name is not shown.
  m.AddBaseColor("a,b", 0.f);
  m.BaseSearchField.Changer.SetValueFromText("a,b");
  EXPECT_EQ(m.BaseSearchText, "a.b");
  EXPECT_TRUE(Shown(m.BaseList).empty());
}

TEST_F(ColorNodeListsTest, DebugRedPaintsTheMatchesAndRestoresTheGraphOfThatMoment) {
  Open();
  ColorManager& m = *manager;
  VelmorColor panel, other;
  m.RegisterColor("Presets.Panel.BG", &panel);
  m.RegisterColor("Other", &other);
  m.FindBaseColor("Presets.Panel.BG")->Color->SetPattern(ikit::igfx::IPattern(IColor(255, 1, 2, 3)));
  m.FindBaseColor("Other")->Color->SetPattern(ikit::igfx::IPattern(IColor(255, 4, 5, 6)));
  // SetPattern changes only the base colour; this step carries the colours on to panel and other.
  m.EvaluateOutputs();
  m.BaseSearchText = "panel bg";
  const IRECT button = m.DebugRedButton.Rect();
  Click(button.MW(), button.MH());
  ASSERT_TRUE(m.DebugRed);
  const VelmorColor& painted = *m.FindBaseColor("Presets.Panel.BG")->Color;
  EXPECT_EQ(painted.Name, "Red");
  EXPECT_EQ(painted.Pattern.GetStop(0).mColor, IColor(255, 255, 0, 0));
  EXPECT_EQ(painted.Pattern.GetStop(1).mColor, IColor(255, 0, 255, 0));
  EXPECT_EQ(panel.Pattern.GetStop(0).mColor, IColor(255, 255, 0, 0));
  EXPECT_EQ(other.GetColor(), IColor(255, 4, 5, 6));
  // Added while debug red is on. Switching it off must restore the painted colour without dropping
  // or altering this one.
  m.AddBaseColor("Made meanwhile", 0.f);
  m.FindBaseColor("Made meanwhile")->Color->SetPattern(ikit::igfx::IPattern(IColor(255, 7, 7, 7)));
  Click(button.MW(), button.MH());
  EXPECT_FALSE(m.DebugRed);
  EXPECT_EQ(panel.GetColor(), IColor(255, 1, 2, 3));
  EXPECT_EQ(m.FindBaseColor("Made meanwhile")->Color->GetColor(), IColor(255, 7, 7, 7));
  EXPECT_EQ(m.CurrentThemeText, m.DebugRedThemeText);
  // Reset returns to the graph of that moment.
  m.FindBaseColor("Presets.Panel.BG")->Color->SetPattern(ikit::igfx::IPattern(IColor(255, 9, 9, 9)));
  m.ResetTheme();
  EXPECT_EQ(m.FindBaseColor("Presets.Panel.BG")->Color->GetColor(), IColor(255, 1, 2, 3));
}

TEST_F(ColorNodeListsTest, ALoadedThemeEndsANodesDebugRed) {
  // The theme replaces the gradient that debug red had put aside: switching
  // debug red off afterwards must keep the loaded colour.
  Open();
  ColorManager& m = *manager;
  // The cast checks no types, so the assertion below only catches a null plane.
  auto node = std::static_pointer_cast<ColorManager::ColorNodePlane>(m.BaseList.GetVarByName("Deep Ocean")->Plane);
  ASSERT_TRUE(node);
  // The reference is used again after LoadTheme, so it relies on the load updating this record in
  // place.
  ColorManager::BaseColor& base = *m.FindBaseColor("Deep Ocean");
  node->ToggleDebugRed(base);
  ASSERT_TRUE(base.DebugRed);
  m.LoadTheme("ColorManager::Theme T;\nT.SetBaseColor(\"Deep Ocean\", GetGradient({IColorStop(WebColor(\"#ff102030\"),0.f)}, "
              "10.f), {});\n");
  EXPECT_FALSE(base.DebugRed);
  // Had the flag survived the load, this first toggle would switch off and bring back the gradient
  // from before the theme. The expected colour is #102030 in decimal: 16, 32, 48.
  node->ToggleDebugRed(base);  // on again, then off: the loaded colour comes back
  node->ToggleDebugRed(base);
  EXPECT_EQ(base.Color->Pattern.GetStop(0).mColor, IColor(255, 16, 32, 48));
}

}  // namespace
}  // namespace colorstest
