// The variable table's model: insertion with plus rows, removal and its
// repair, finding rows, relative selection, layout numbers, drop targets and
// the move of a row with its chains.
#include "planes/VarTable.h"

#include <gtest/gtest.h>

#include "planes/Hub.h"

using VELMOR::VarTable;
using ikit::igfx::IRECT;
using RowPtr = VarTable::RowPtr;

namespace {

// Every test gets its own hub and table. A test calls Build first, fills the table with Add and
// compares the result through Order, which lays the table out again. The hub is declared before
// the table, so it is destroyed after the table that was constructed with its address.
class VarTableTest : public ::testing::Test {
 protected:
  // A vertical table 100 x 600 without rounded corners, its view reset so
  // that the rows start at the top.
  void Build(bool plusRows, bool horizontal = false, IRECT rect = IRECT(0.f, 0.f, 100.f, 600.f)) {
    VELMOR::PlaneStyle style;
    style.CornerRadius = 0.f;
    table.Construct(&hub, "VT", -1, &rect, &style, nullptr, false);
    table.Config.PlusRows = plusRows;
    table.Bridge.Horizontal = horizontal;
    table.Bridge.ResetView(false, false);
  }

  // Each row gets a fresh plane, so FindVar can tell rows apart by plane. Position -1 appends.
  // Without a parent the row joins the top-level chain, otherwise the chain that is active in the
  // parent at that moment.
  RowPtr Add(const std::string& name, const RowPtr& parent = nullptr, int position = -1) {
    auto plane = std::make_shared<VELMOR::Plane>();
    return table.AddVariable(name, plane, position, parent, false);
  }

  // The laid-out rows as names, plus rows as "+".
  std::string Order() {
    // LaidOut reflects the last layout, so the layout has to run again before the rows are read.
    table.UpdateVarRects();
    std::string out;
    for (const auto& laid : table.LaidOut) {
      // LaidOut refers to its rows weakly. They are locked right after the layout, while the
      // chains still hold them.
      const RowPtr row = laid.Row.lock();
      out += row->PlusRow ? "+" : row->Name;
      out += " ";
    }
    return out;
  }

  VELMOR::Hub hub;
  VarTable table;
};

}  // namespace

TEST_F(VarTableTest, PlusRowsSurroundEveryRowOfEveryChain) {
  Build(true);
  table.Refresh();
  EXPECT_EQ(Order(), "+ ");  // an empty table shows one plus row

  table.Clear();
  const RowPtr a = Add("a");
  EXPECT_EQ(Order(), "+ a + ");
  // Position 0 is the first plus row, so b lands at index 1 with its own plus row at 2, and a
  // moves from index 1 to 3.
  Add("b", nullptr, 0);  // at a plus row: goes after it
  EXPECT_EQ(Order(), "+ b + a + ");
  // The first row of a chain brings two plus rows, later ones bring one. The chain of a becomes "+
  // c +", and the last "+" in the order is the top-level one behind a.
  Add("c", a);
  EXPECT_EQ(Order(), "+ b + a + c + + ");
  // GetVars lists the top-level chain with its plus rows: "+ b + a +", so index 3 is a.
  EXPECT_EQ(table.FindVar(table.GetVars()->at(3)->Plane.get()), table.GetVars()->at(3));
}

TEST_F(VarTableTest, RemovalTakesTheFollowingPlusRowAndRepairsTheSelection) {
  Build(true);
  const RowPtr a = Add("a");
  const RowPtr b = Add("b");
  const RowPtr c = Add("c", b);
  EXPECT_EQ(Order(), "+ a + b + c + + ");
  table.Select(b, false);

  // The chain of b is "+ c +". Taking c and the plus row after it would leave a lone "+", which
  // goes as well.
  table.RemoveVar(c, false);
  EXPECT_EQ(Order(), "+ a + b + ");
  EXPECT_TRUE(b->ActiveRows()->empty());  // the last row of a chain leaves no plus row
  EXPECT_TRUE(table.Changed);
  EXPECT_EQ(table.Selected.lock(), b);

  table.RemoveVar(b, false);  // the selected row goes: the first row that is not a plus row
  EXPECT_EQ(Order(), "+ a + ");
  EXPECT_EQ(table.Selected.lock(), a);

  // With the last top-level row gone not even a plus row remains, and nothing is left to select.
  // The next Refresh puts the single plus row back.
  table.RemoveVar(a, false);
  EXPECT_EQ(Order(), "");
  EXPECT_EQ(table.Selected.lock(), nullptr);
  table.Refresh();
  EXPECT_EQ(Order(), "+ ");
}

// A typed row such as the one from AddBoolVar has a null Parent, and RemoveVar leaves both it and
// Changed as they were. Top-level rows from AddVariable can be removed, as the test above shows.
TEST_F(VarTableTest, RowsWithoutParentAreNotRemoved) {
  Build(false);
  bool flag = false;
  const RowPtr row = table.AddBoolVar("flag", &flag);
  table.RemoveVar(row, false);
  EXPECT_EQ(table.GetVars()->size(), 1u);
  EXPECT_FALSE(table.Changed);
}

TEST_F(VarTableTest, GetVarByNameFindsOnlyTheGivenName) {
  Build(false);
  double gain = 0.0;
  int32_t count = 1;
  table.AddDoubleVar("Gain", &gain, -20, 10, 0, 2);
  table.AddIntVar("Count", &count, 1, 8, 1, 0);
  EXPECT_EQ(table.GetVarByName("Count"), table.GetVars()->at(1));
  EXPECT_EQ(table.GetVarByName("Missing"), nullptr);
  table.Clear();
  EXPECT_EQ(table.GetVarByName("Gain"), nullptr);
}

TEST_F(VarTableTest, TypedRowsBindTheirVariables) {
  Build(false);
  float scale = 1.25f;
  std::function<void()> action = [] {};
  const RowPtr value = table.AddFloatVar("UI Scaling", &scale, 1.0, 1.5, 1.25, 2.9);
  const RowPtr button = table.AddActionVar("E", &action);
  EXPECT_TRUE(value->Named && value->ValueRow && value->TakesMouse);
  EXPECT_EQ(value->Plane, value->Variable);
  // The row keeps the address of the caller's variable, not a copy of its value, so the variable
  // must live as long as the row can be edited.
  EXPECT_EQ(value->Variable->Changer.BoundFloat, &scale);
  EXPECT_EQ(value->Variable->Changer.Precision, 2);  // truncated
  EXPECT_EQ(button->Variable->Changer.Kind, VELMOR::VarChanger::Function);
  EXPECT_EQ(value->Parent.lock(), nullptr);
  EXPECT_EQ(value->Variable->Hub, &hub);
}

// The step counts laid-out entries, plus rows included: 0 "+", 1 a, 2 "+", 3 b, 4 "+", 5 c, 6 "+".
// If it ends on a plus row, the search goes on in the direction of the step.
TEST_F(VarTableTest, SelectRelativeWrapsAndPassesOverPlusRows) {
  Build(true);
  const RowPtr a = Add("a");
  const RowPtr b = Add("b");
  const RowPtr c = Add("c");
  ASSERT_EQ(Order(), "+ a + b + c + ");
  // Traced: no selection counts as index -1, so +1 gives 0 and moves on to a, while -1 gives -2,
  // which wraps to 5, c. From c, +1 passes 6 and 0 and reaches a. From b, -100 gives 3 - 100 =
  // -97, and adding 98 gives 1, a.
  struct Step {
    const char* name;
    int step;
    RowPtr before;
    RowPtr expected;
  } steps[] = {
      {"+1 from nothing reaches the first row", 1, nullptr, a},
      {"-1 from nothing: second-to-last, onwards over plus rows", -1, nullptr, c},
      {"+1 from a", 1, a, b},
      {"+1 from c wraps", 1, c, a},
      {"-1 from a wraps", -1, a, c},
      {"+2 from a", 2, a, b},
      {"+7 wraps modulo the count of 7", 7, a, a},
      {"-100 wraps modulo the count of 7", -100, b, a},
      {"0 keeps", 0, b, b},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    table.ClearSelection();
    if (s.before) table.Select(s.before, false);
    table.SelectRelative(s.step, false);
    EXPECT_EQ(table.Selected.lock(), s.expected);
  }
}

// With nothing but plus rows the search for a selectable row has no goal. It must still end,
// select nothing and stay silent even though notification is asked for.
TEST_F(VarTableTest, SelectRelativeOverOnlyPlusRowsEnds) {
  Build(true);
  table.Refresh();  // one plus row
  table.AddVarPlus(-1, nullptr);
  ASSERT_EQ(Order(), "+ + ");
  int notified = 0;
  table.SelectCallback = [&](const RowPtr&) { ++notified; };
  table.SelectRelative(1, true);
  table.SelectRelative(-5, true);
  EXPECT_EQ(table.Selected.lock(), nullptr);
  EXPECT_EQ(notified, 0);
}

TEST_F(VarTableTest, LayoutNumbers) {
  Build(false);
  const RowPtr rows[] = {Add("a"), Add("b"), Add("c"), Add("d")};
  table.UnitLength = 0.f;  // computed again from a content of 600
  table.Bridge.InitialZoom = 1.0;
  table.Bridge.ResetView(false, false);
  table.UpdateVarRects();
  EXPECT_FLOAT_EQ(table.UnitLength, 150.f);  // 600 / 4
  EXPECT_EQ(rows[1]->Rect, IRECT(0.f, 150.f, 100.f, 300.f));

  // Length is a factor on UnitLength: 0.1 * 150 = 15.
  rows[3]->Length = 0.1;
  table.UpdateVarRects();
  EXPECT_FLOAT_EQ(rows[3]->Rect.H(), 15.f);

  // UnitLength stays at 150 although a fifth row joins: a takes 0 to 150, the hidden b nothing,
  // child 150 to 300, and c starts at 300.
  rows[1]->Hidden = true;  // takes no space; its chain's rows follow directly
  const RowPtr child = Add("child", rows[1]);
  table.UpdateVarRects();
  EXPECT_FLOAT_EQ(rows[1]->Rect.H(), 0.f);
  EXPECT_FLOAT_EQ(child->Rect.T, 150.f);
  EXPECT_FLOAT_EQ(rows[2]->Rect.T, 300.f);

  table.UnitLength = 100.f;
  // A spacing of 1.2 puts a gap of 0.2 * 100 = 20 before each row: the first starts at 20, the
  // second at 20 + 100 + 20 = 140.
  table.Config.Spacing = 1.2f;
  rows[1]->Hidden = false;
  table.UpdateVarRects();
  EXPECT_NEAR(rows[0]->Rect.T, 20.0, 1e-4);
  EXPECT_NEAR(rows[1]->Rect.T, 140.0, 1e-4);

  // The narrowed row stays centred: half of 100 is 50, from 25 to 75.
  rows[0]->WidthScale = 0.5;
  table.UpdateVarRects();
  EXPECT_EQ(rows[0]->Rect.L, 25.f);
  EXPECT_EQ(rows[0]->Rect.R, 75.f);
}

TEST_F(VarTableTest, BridgeFitsTheRows) {
  Build(false);
  Add("a");
  Add("b");
  table.UnitLength = 50.f;
  table.UpdateVarRects();
  EXPECT_NEAR(table.Bridge.GetDataRect(true).H(), 100.0, 1e-3);
  EXPECT_DOUBLE_EQ(table.Bridge.InitialZoom, table.Bridge.Current.Z);
}

TEST_F(VarTableTest, DropTargetsAndForbiddenDrops) {
  Build(true);
  const RowPtr a = Add("a");
  const RowPtr b = Add("b");
  const RowPtr c = Add("c", b);
  ASSERT_EQ(Order(), "+ a + b + c + + ");
  // The dragged row is the selected one, so it is selected before the pointer is placed at the
  // fraction fx of the target's width and at its middle height. Mode 0 means no drop, 1 a place
  // beside the target and 2 a place inside it.
  auto target = [&](const RowPtr& dragged, const RowPtr& over, float fx) {
    table.Select(dragged, false);
    table.UpdateVarRects();
    const IRECT r = over->Rect;
    table.UpdateDropTarget(r.L + r.W() * fx, r.MH());
    return std::make_pair(table.DropTarget.lock(), table.DropMode);
  };
  // Indices here are 0 "+", 1 a, 2 "+", 3 b, 4 "+", 5 c, 6 "+", 7 "+". The calls below change the
  // selection but not the rows, so these indices hold throughout.
  const auto plusAt = [&](int i) { return table.LaidOut[static_cast<size_t>(i)].Row.lock(); };

  EXPECT_EQ(target(a, plusAt(4), 0.5f), std::make_pair(plusAt(4), 1));  // between b and c
  EXPECT_EQ(target(a, b, 0.75f), std::make_pair(b, 2));               // into b (drop zone)
  EXPECT_EQ(target(a, b, 0.3f).second, 0);                             // b outside its drop zone
  EXPECT_EQ(target(a, plusAt(0), 0.5f).second, 0);                     // the plus row just before a
  EXPECT_EQ(target(a, plusAt(2), 0.5f).second, 0);                     // the plus row just after a
  // Dropping b into c would make b its own ancestor and cut both off from the table.
  EXPECT_EQ(target(b, c, 0.75f).second, 0);                             // into its own descendant
  EXPECT_EQ(target(b, b, 0.75f).second, 0);                             // into itself
}

TEST_F(VarTableTest, PastTheEndTargetsTheLastRow) {
  Build(false, true, IRECT(0.f, 0.f, 600.f, 100.f));
  const RowPtr a = Add("a");
  const RowPtr b = Add("b");
  Add("c");
  table.UnitLength = 100.f;  // rows end at 300 of 600
  table.Select(a, false);
  table.UpdateDropTarget(400.f, 50.f);
  EXPECT_EQ(table.DropMode, 1);
  EXPECT_EQ(table.DropTarget.lock()->Name, "c");
  // The target c with mode 1 is kept from the call above while the dragged row changes to b. The
  // move itself happens in Refresh once DropPending is set, and b goes behind c.
  table.Select(b, false);
  table.DropPending = true;
  table.Refresh();
  EXPECT_EQ(Order(), "a c b ");
  EXPECT_TRUE(table.Changed);
}

TEST_F(VarTableTest, MovedRowKeepsEveryChainAndItsRows) {
  Build(false);
  const RowPtr first = Add("first");
  const RowPtr band = Add("band");
  band->SubChains.front()->Name = "Low";
  const auto mid = band->AddSubChain("Mid");
  const auto high = band->AddSubChain("High");
  const RowPtr low1 = Add("low1", band);
  // ActiveChain decides which chain receives new children and which one is laid out. Switching it
  // before each Add puts one row into each of the three chains.
  band->ActiveChain = mid;
  const RowPtr mid1 = Add("mid1", band);
  band->ActiveChain = high;
  const RowPtr high1 = Add("high1", band);
  band->ActiveChain = band->SubChains.front();
  ASSERT_EQ(Order(), "first band low1 ");

  int orderCalls = 0;
  table.OrderCallback = [&] { ++orderCalls; };
  table.Select(band, false);
  table.DropTarget = first;  // into the first row
  table.DropMode = 2;
  table.DropPending = true;
  table.Refresh();

  // The names come in the same order as before, because Order does not show depth. The checks on
  // Parent and on the top-level count prove the move.
  EXPECT_EQ(Order(), "first band low1 ");
  const RowPtr moved = table.Selected.lock();
  // The move builds a new row for band, so the old pointer no longer names the row in the table.
  // The children are the same objects as before, hung under the new row.
  ASSERT_NE(moved, band);
  EXPECT_EQ(moved->Parent.lock(), first);
  ASSERT_EQ(moved->SubChains.size(), 3u);
  for (const auto& [chain, row] : {std::pair{moved->SubChains[0], low1}, std::pair{moved->SubChains[1], mid1},
                                   std::pair{moved->SubChains[2], high1}}) {
    SCOPED_TRACE(chain->Name);
    ASSERT_EQ(chain->Rows.size(), 1u);
    EXPECT_EQ(chain->Rows[0], row);
    EXPECT_EQ(row->Parent.lock(), moved);
  }
  // A move with three chains of children still reports one change of order.
  EXPECT_EQ(orderCalls, 1);
  EXPECT_EQ(table.GetVars()->size(), 1u);
}

TEST_F(VarTableTest, RemovingARowReleasesItsInactiveChains) {
  Build(false);
  const RowPtr band = Add("band");
  // This pointer keeps the chain alive after its row is removed, so its rows can still be
  // inspected. The chain is inactive by then, and RemoveVar must empty it too.
  const auto other = band->AddSubChain("Other");
  band->ActiveChain = other;
  Add("hidden", band);
  band->ActiveChain = band->SubChains.front();
  table.RemoveVar(band, false);
  EXPECT_TRUE(other->Rows.empty());
}
