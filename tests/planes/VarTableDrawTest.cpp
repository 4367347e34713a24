// The variable table on screen: mouse routing to rows, plus rows and the
// scrolling bridge, and pictures of a settings table and a device tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "planes/Hub.h"
#include "planes/LayoutManager.h"
#include "planes/VarTable.h"
#include "platform/common/StandIn.h"
#include "tests/planes/HubFixture.h"
#include "tests/planes/PlanesTestSupport.h"

namespace {

using namespace planestest;
using VELMOR::Plane;
using VELMOR::VarTable;
using RowPtr = VarTable::RowPtr;

const IMouseMod kLeftButton(true, false);
const IMouseMod kRightButton(false, true);

// Builds tables on the fixture's hub and feeds them rows that log what reaches them. Most tests
// skip drawing and call the table's mouse handlers directly, so they must call UpdateVarRects
// first, or the row rectangles they aim at are not up to date.
class VarTableDrawTest : public HubFixture {
 protected:
  void Build(VarTable& table, const IRECT& rect, bool horizontal) {
    // The names test compares pixels with this fill, so its constant has to change along with this
    // colour.
    VELMOR::PlaneStyle style(0.f, IColor(255, 28, 30, 38));
    table.Construct(&hub, "VT", -1, const_cast<IRECT*>(&rect), &style, nullptr, false);
    table.Bridge.Horizontal = horizontal;
    table.Bridge.ResetView(false, false);
  }

  // A row plane that records the events it receives.
  RowPtr AddRecorded(VarTable& table, const std::string& name, const RowPtr& parent = nullptr) {
    auto plane = std::make_shared<Plane>();
    plane->ConstructIn(&hub, name, nullptr);
    // Captures the name by value, because the handlers outlive this call and the reference
    // parameter with it.
    auto record = [this, name](const char* what) { events.push_back(name + " " + what); };
    Plane::Append(plane->RemoteMouseDownFuncs, [record](auto*, Plane*, const IRECT&, float, float, const IMouseMod&) {
      record("down");
    });
    Plane::Append(plane->RemoteMouseUpFuncs, [record](auto*, Plane*, const IRECT&, float, float, const IMouseMod&) {
      record("up");
    });
    Plane::Append(plane->RemoteMouseDragFuncs,
                  [record](auto*, Plane*, const IRECT&, float, float, float, float, const IMouseMod&) {
                    record("drag");
                  });
    return table.AddVariable(name, plane, -1, parent, false);
  }

  std::vector<std::string> events;
};

}  // namespace

TEST_F(VarTableDrawTest, LeftPressSelectsAndReachesTheRow) {
  VarTable table;
  Build(table, IRECT(0, 0, 100, 400), false);
  const RowPtr a = AddRecorded(table, "a");
  const RowPtr b = AddRecorded(table, "b");
  std::vector<RowPtr> selected;
  table.SelectCallback = [&](const RowPtr& row) { selected.push_back(row); };
  table.UpdateVarRects();
  // The middle of this rectangle is used for press and release alike, so the gesture is a plain
  // click on b.
  const IRECT r = b->Rect;
  table.Plane.MouseDown(nullptr, table.Plane.Rect(), r.MW(), r.MH(), kLeftButton);
  table.Plane.MouseUp(nullptr, table.Plane.Rect(), r.MW(), r.MH(), kLeftButton);
  EXPECT_EQ(events, (std::vector<std::string>{"b down", "b up"}));
  EXPECT_EQ(selected, std::vector<RowPtr>{b});
  table.Plane.MouseDown(nullptr, table.Plane.Rect(), r.MW(), r.MH(), kLeftButton);
  // SelectCallback reports a change of selection, not each press.
  EXPECT_EQ(selected.size(), 1u);  // the same row again: no new notification
}

TEST_F(VarTableDrawTest, RightDragScrollsAndRightClickReachesTheRowOnRelease) {
  VarTable table;
  Build(table, IRECT(0, 0, 100, 200), false);
  const RowPtr a = AddRecorded(table, "a");
  AddRecorded(table, "b");
  AddRecorded(table, "c");
  AddRecorded(table, "d");
  // The rows must be longer than the table, or there would be nothing to scroll.
  table.UnitLength = 100.f;  // 400 of rows in a 200 high table
  table.Bridge.Locked = false;
  table.UpdateVarRects();
  const float start = a->Rect.T;

  // A right press is held back from the row, as it may become a scroll. Once the 20-unit drag has
  // scrolled the table, the release is kept from the row too, so no event is logged.
  table.Plane.MouseDown(nullptr, table.Plane.Rect(), 50.f, 50.f, kRightButton);
  table.Plane.MouseDrag(nullptr, table.Plane.Rect(), 50.f, 30.f, 0.f, -20.f, kRightButton);
  table.Plane.MouseUp(nullptr, table.Plane.Rect(), 50.f, 30.f, kRightButton);
  EXPECT_TRUE(events.empty());
  // The new scroll position shows in the row rectangles only after they are laid out again.
  table.UpdateVarRects();
  EXPECT_NEAR(a->Rect.T, start - 20.f, 1e-3);

  table.Plane.MouseDown(nullptr, table.Plane.Rect(), 50.f, 50.f, kRightButton);
  table.Plane.MouseUp(nullptr, table.Plane.Rect(), 50.f, 50.f, kRightButton);
  ASSERT_EQ(events.size(), 1u);
  // The row gets just the release. substr(2) cuts off the one-letter name and the space, as it
  // does not matter which row lies under the point after the scroll.
  EXPECT_EQ(events[0].substr(2), "up");

  // A row that takes the right button gets the whole gesture that starts on
  // it; one starting on another row still scrolls.
  const RowPtr b = table.GetVarByName("b");
  b->TakesRightButton = true;
  events.clear();
  // Lays the rows out again so that the rectangles copied below match the current scroll position.
  table.UpdateVarRects();
  const float before = a->Rect.T;
  const IRECT r = b->Rect;
  table.Plane.MouseDown(nullptr, table.Plane.Rect(), r.MW(), r.MH(), kRightButton);
  table.Plane.MouseDrag(nullptr, table.Plane.Rect(), r.MW(), r.MH() - 20.f, 0.f, -20.f, kRightButton);
  table.Plane.MouseUp(nullptr, table.Plane.Rect(), r.MW(), r.MH() - 20.f, kRightButton);
  EXPECT_EQ(events, (std::vector<std::string>{"b down", "b drag", "b up"}));
  table.UpdateVarRects();
  EXPECT_EQ(a->Rect.T, before);
  // c does not take the right button, so the same kind of drag scrolls by 10 here and adds nothing
  // to the three events logged from b.
  const IRECT c = table.GetVarByName("c")->Rect;
  table.Plane.MouseDown(nullptr, table.Plane.Rect(), c.MW(), c.MH(), kRightButton);
  table.Plane.MouseDrag(nullptr, table.Plane.Rect(), c.MW(), c.MH() + 10.f, 0.f, 10.f, kRightButton);
  table.Plane.MouseUp(nullptr, table.Plane.Rect(), c.MW(), c.MH() + 10.f, kRightButton);
  table.UpdateVarRects();
  EXPECT_NEAR(a->Rect.T, before + 10.f, 1e-3);
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(VarTableDrawTest, PlusRowAsksTheOwnerWhereToInsert) {
  VarTable table;
  Build(table, IRECT(0, 0, 600, 80), true);
  table.Config.PlusRows = true;
  const RowPtr a = AddRecorded(table, "a");
  const RowPtr b = AddRecorded(table, "b");
  ASSERT_EQ(table.GetVars()->size(), 5u);  // + a + b +
  RowPtr parent;
  int index = -1;
  table.PlusCallback = [&](float, float, const RowPtr& p, int i) {
    parent = p;
    index = i;
  };
  table.UpdateVarRects();
  const IRECT plus = table.GetVars()->at(2)->Rect;  // between a and b
  table.Plane.MouseDown(nullptr, table.Plane.Rect(), plus.MW(), plus.MH(), kLeftButton);
  EXPECT_EQ(parent, table.Root);
  // The index counts plus rows as well: the pressed one is at 2, so the owner is told 3, the place
  // right behind it. The press alone is enough, no release is needed.
  EXPECT_EQ(index, 3);
  EXPECT_EQ(table.Selected.lock(), nullptr);  // plus rows are not selected
}

TEST_F(VarTableDrawTest, DraggedRowMovesAtTheNextRefresh) {
  VarTable table;
  Build(table, IRECT(0, 0, 600, 80), true);
  table.Config.DragToMove = true;
  table.Config.PlusRows = true;
  const RowPtr a = AddRecorded(table, "a");
  AddRecorded(table, "b");
  AddRecorded(table, "c");
  table.UnitLength = 100.f;
  // Gives the rows their places and fills LaidOut, from which the drop target is taken.
  table.UpdateVarRects();
  const IRECT from = a->Rect;
  const IRECT to = table.LaidOut.back().Rect;  // the plus row after c
  table.Plane.MouseDown(nullptr, table.Plane.Rect(), from.MW(), from.MH(), kLeftButton);
  // Moving the pressed row far enough starts the drag and picks the drop mode from what lies under
  // the pointer.
  table.Plane.MouseDrag(nullptr, table.Plane.Rect(), to.MW(), to.MH(), to.MW() - from.MW(), 0.f, kLeftButton);
  EXPECT_TRUE(table.Dragging);
  EXPECT_EQ(table.DropMode, 1);
  table.Plane.MouseUp(nullptr, table.Plane.Rect(), to.MW(), to.MH(), kLeftButton);
  // The release only notes the drop. The row list stays as it is until Refresh carries out the
  // move.
  EXPECT_TRUE(table.DropPending);
  table.Refresh();
  std::string order;
  for (const auto& laid : table.LaidOut) {
    // LaidOut refers to its rows weakly, so each has to be locked before use. Plus rows are left
    // out, which reduces the result to the order of the real rows, with a moved from the front to
    // the end.
    const RowPtr row = laid.Row.lock();
    if (!row->PlusRow) order += row->Name;
  }
  EXPECT_EQ(order, "bca");
}

TEST_F(VarTableDrawTest, PicturesOfASettingsTableAndADeviceTree) {
  TestDelegate delegate;
  TestGfx editor(delegate, 640, 420);

  VarTable settings;
  Build(settings, IRECT(20, 20, 320, 220), false);
  settings.Plane.Style.FillColor = VELMOR::VelmorColor(IColor(255, 24, 26, 34));
  settings.Plane.Style.CornerRadius = 0.06f;
  float scale = 1.25f;
  bool tips = true;
  bool zoom = false;
  int32_t speed = 50;
  double pitch = 440.0;
  std::function<void()> open = [] {};
  // The rows are bound to the locals by address, so those have to stay alive until the frame has
  // been drawn.
  settings.AddFloatVar("UI Scaling", &scale, 1.0, 1.5, 1.25, 2);
  settings.AddBoolVar("Tooltips", &tips);
  settings.AddBoolVar("MouseWheel Zoom", &zoom);
  settings.AddIntVar("MouseWheel Zoom Speed", &speed, 1, 100, 50, 0);
  settings.AddDoubleVar("Concert Pitch", &pitch, 400, 500, 440, 2);
  settings.AddActionVar("Theme Editor", &open);
  settings.DefaultNameFraction = 0.6f;
  for (const RowPtr& row : *settings.GetVars()) {
    row->HeightScale = 0.8;
    row->Variable->ConstructIn(&hub, row->Name, nullptr);  // else the first draw gives it the table's style
    row->Variable->Style.FillColor = VELMOR::VelmorColor(IColor(255, 52, 56, 74));
    row->Variable->Style.UpdateShades();
  }
  settings.Plane.Style.TextStyle.mAlign = kAlignNear;
  settings.Plane.Attach(&editor);

  // The tree's connectors erase what lies above the nested rows in the
  // table's own drawing, so the table draws no fill of its own.
  Plane backdrop;
  // Shared by the backdrop and the tree, so that the backdrop fills exactly the area the table
  // leaves without a fill.
  const IRECT treeRect(20, 260, 620, 380);
  backdrop.Construct(&hub, "Backdrop", -1, &treeRect);
  backdrop.Style = VELMOR::PlaneStyle(0.1f, IColor(255, 24, 26, 34));
  // Attached before the tree, so that it lies beneath it.
  backdrop.Attach(&editor);
  VarTable tree;
  Build(tree, treeRect, true);
  tree.Plane.Style.FillOn = false;
  tree.Plane.Style.CornerRadius = 0.1f;
  tree.Config.PlusRows = true;
  tree.Config.CrossInset = 0.25f;
  tree.Config.NestedRowColor = VELMOR::VelmorColor(IColor(255, 60, 46, 90));
  tree.Config.ConnectorColor = VELMOR::VelmorColor(IColor(255, 140, 200, 120));
  tree.PlusDrawCallback = [](IGfx& g, const IRECT& r) {
    const float cx = r.MW();
    const float cy = r.MH();
    // Each arm is 0.3 of the shorter side, which keeps the cross square in a narrow row: a 20 x 40
    // rectangle gives arms of 6.
    const float s = std::min(r.W(), r.H()) * 0.3f;
    g.DrawLine(IColor(255, 200, 200, 210), cx - s, cy, cx + s, cy, nullptr, 1.5f);
    g.DrawLine(IColor(255, 200, 200, 210), cx, cy - s, cx, cy + s, nullptr, 1.5f);
  };
  // Adds one device plane to the tree; a null parent puts it at the top level. The 0.85 scale
  // leaves a margin round the plane in which the row's own background shows.
  auto device = [&](const std::string& name, const RowPtr& parent, IColor color) {
    auto plane = std::make_shared<Plane>();
    plane->ConstructIn(&hub, name, nullptr);
    plane->Style = VELMOR::PlaneStyle(0.15f, color);
    plane->Style.Scale = 0.85f;
    plane->Style.Text = name;
    plane->Style.TextStyle.mSize = 12.f;
    return tree.AddVariable(name, plane, -1, parent, false);
  };
  device("OSC", nullptr, IColor(255, 70, 110, 170));
  // Kept because it is the parent of the two nested devices and the row selected below.
  const RowPtr band = device("MB", nullptr, IColor(255, 150, 90, 60));
  device("SAT", band, IColor(255, 120, 70, 140));
  device("EQ", band, IColor(255, 60, 130, 110));
  device("ROOM", nullptr, IColor(255, 90, 90, 100));
  tree.UnitLength = 58.f;
  tree.Select(band, false);
  tree.Plane.Attach(&editor);

  // Places the pointer outside the picture, so that no row is drawn as hovered.
  editor.pointerX = -1.f;
  Frame(editor);
  KeepPng(editor, "vartable.png");

  // The nested rows get the nested-row background, the top-level rows none.
  tree.UpdateVarRects();
  const RowPtr nested = band->ActiveRows()->at(1);
  // Samples the middle of each row just above its bottom edge, in the margin round the scaled
  // plane, so the colours compared are the row backgrounds and not the devices' own fills.
  EXPECT_NE(Pixel(editor, static_cast<int>(nested->Rect.MW()), static_cast<int>(nested->Rect.B - 1.5f)),
            Pixel(editor, static_cast<int>(band->Rect.MW()), static_cast<int>(band->Rect.B - 1.5f)));
}

TEST_F(VarTableDrawTest, NamesShowOnlyWhenSomeTopLevelRowIsNamed) {
  // Each pass gets its own editor and table, so pixels drawn for one case cannot count in the
  // other.
  for (bool named : {false, true}) {
    SCOPED_TRACE(named);
    TestDelegate delegate;
    TestGfx editor(delegate, 200, 60);
    VarTable table;
    Build(table, IRECT(0, 0, 200, 60), false);
    double gain = 0.5;
    auto row = std::make_shared<VarTable::Var>("Gain", &gain, 0.0, 1.0, 0.0, 2.0);
    // Set before the row goes in, so the table knows it as named or unnamed from the start.
    row->Named = named;
    table.InsertVar(row, -1, nullptr, false, false);
    table.Plane.Attach(&editor);
    Frame(editor);
    int ink = 0;  // pixels of the name area that differ from the table's fill
    for (int x = 2; x < 98; ++x) {
      // Samples 96 columns by 10 lines in the left half. 0xFF1C1E26 is the opaque fill 28, 30, 38
      // from Build.
      for (int y = 5; y < 55; y += 5) ink += Pixel(editor, x, y) != 0xFF1C1E26u;
    }
    // Works in both directions: a named row has to leave at least one differing pixel, an unnamed
    // one none at all.
    EXPECT_EQ(ink > 0, named);
  }
}
