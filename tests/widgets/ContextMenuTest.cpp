// The context menu: opening, pressing, dragging and releasing entries with
// the close counts that follow, Escape, the highlight rules, hidden rows,
// keep-open mode, menus replaced from inside an entry's action, and a picture.
#include "widgets/ContextMenu.h"

#include <string>
#include <vector>

#include "tests/widgets/WidgetTestRig.h"

namespace {

using namespace widgetstest;
using VELMOR::ContextMenu;

class ContextMenuTest : public WidgetTest {
 protected:
  ContextMenuTest() : menu(&hub, "ContextMenu") {
    OpenEditor();
    menu.Plane.Attach(g);
    AddBackground();
  }
  // Three entries of 30 units at (100, 100, 300, 190), recording what runs.
  ContextMenu::Menu ThreeEntries() {
    ContextMenu::Menu m;
    m.Anchor = IRECT(100.f, 100.f, 300.f, 190.f);
    for (const char* name : {"One", "Two", "Three"})
      m.Points.emplace_back(name, [this, name] { log.push_back(std::string("action ") + name); });
    m.OnClose = [this] { log.push_back("close"); };
    return m;
  }
  void Press(float x, float y, const IMouseMod& mod = kLeft) { menu.Plane.MouseDown(nullptr, menu.Plane.Rect(), x, y, mod); }
  void Release(float x, float y, const IMouseMod& mod = kLeft) { menu.Plane.MouseUp(nullptr, menu.Plane.Rect(), x, y, mod); }

  ContextMenu menu;
  std::vector<std::string> log;
};

TEST_F(ContextMenuTest, StartsClosedAndCoversTheContentAreaWhenOpen) {
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(menu.Plane.Layout->GetParent(), hub.Master->Plane.Layout);
  EXPECT_TRUE(menu.Plane.AlwaysRedraw);
  EXPECT_FALSE(menu.Plane.Cached);
  EXPECT_EQ(menu.PressedEntry, -1);

  ContextMenu::Menu m = ThreeEntries();
  menu.Open(m);
  EXPECT_TRUE(menu.IsOpen());
  EXPECT_EQ(menu.Plane.Rect(), hub.Master->GetContentRect()->Rect);
  EXPECT_FALSE(menu.Plane.Control->IsHidden());

  m.WholeWindow = false;
  menu.Open(m);  // replaces the open menu without its OnClose
  EXPECT_EQ(menu.Plane.Rect(), m.Anchor);
  EXPECT_TRUE(log.empty());
}

TEST_F(ContextMenuTest, PressingAnEntryRunsItsActionAndClosesOnce) {
  menu.Open(ThreeEntries());
  Frame(*g);  // lays the rows out
  EXPECT_EQ(menu.Current.Points[1].Rect, IRECT(100.f, 130.f, 300.f, 160.f));
  Press(200.f, 145.f);
  EXPECT_EQ(log, (std::vector<std::string>{"action Two", "close"}));
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_TRUE(menu.Current.Points.empty());
  Release(200.f, 145.f);  // finds the default menu: nothing more runs
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(ContextMenuTest, EscapeOverTheMenuClosesItWithoutAChoiceOtherKeysPass) {
  menu.Open(ThreeEntries());
  Frame(*g);
  EXPECT_FALSE(g->OnKeyDown(200.f, 145.f, ikit::igfx::IKeyPress("a", 65))) << "another key is not the menu's";
  EXPECT_TRUE(menu.IsOpen());
  EXPECT_TRUE(g->OnKeyDown(200.f, 145.f, ikit::igfx::IKeyPress("", 27)));
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(log, (std::vector<std::string>{"close"}));
  EXPECT_FALSE(g->OnKeyDown(200.f, 145.f, ikit::igfx::IKeyPress("", 27))) << "a closed menu takes no key";
}

TEST_F(ContextMenuTest, AnEmptyMenuClosesOnTheNextClickAnywhere) {
  ContextMenu::Menu m;
  m.OnClose = [this] { log.push_back("close"); };
  menu.Open(m);
  Frame(*g);
  EXPECT_EQ(Rgb(600.f, 250.f), kBackgroundRgb);  // nothing drawn
  Press(600.f, 250.f);
  EXPECT_TRUE(log.empty());
  Release(600.f, 250.f);
  EXPECT_EQ(log, (std::vector<std::string>{"close"}));
  EXPECT_FALSE(menu.IsOpen());
}

TEST_F(ContextMenuTest, DragEntriesGetDownDragUpAndHideTheMenuWhileHeld) {
  ContextMenu::Menu m = ThreeEntries();
  ContextMenu::MenuPoint& drag = m.Points[0];
  drag.HideWhileHeld = true;
  drag.OnMouseDown = [this](float x, float y, const IMouseMod&) {
    log.push_back("down " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  };
  drag.OnMouseDrag = [this](float x, float y, float dx, float dy, const IMouseMod&) {
    log.push_back("drag " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " by " + std::to_string(int(dx)) +
                  "," + std::to_string(int(dy)));
  };
  drag.OnMouseUp = [this](float x, float y, const IMouseMod&) {
    log.push_back("up " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  };
  menu.Open(m);
  Frame(*g);
  EXPECT_EQ(Rgb(150.f, 175.f), 0x323232u);  // the menu's fill
  Press(150.f, 110.f);
  EXPECT_TRUE(menu.IsOpen());
  menu.Plane.MouseDrag(nullptr, menu.Plane.Rect(), 170.f, 300.f, 20.f, 190.f, kLeft);
  Frame(*g);
  EXPECT_EQ(Rgb(150.f, 175.f), kBackgroundRgb);  // held: what lies beneath shows
  Release(170.f, 300.f);
  EXPECT_EQ(log, (std::vector<std::string>{"down 150,110", "drag 170,300 by 20,190", "up 170,300", "close"}));
  EXPECT_FALSE(menu.IsOpen());
}

TEST_F(ContextMenuTest, HighlightFollowsThePointerUntilAnEntryIsPressed) {
  ContextMenu::Menu m = ThreeEntries();
  m.Points[2].OnMouseDown = [](float, float, const IMouseMod&) {};  // keeps the menu open while held
  menu.Open(m);
  const uint32_t fill = 0x323232u, shade = 0x191919u;
  g->pointerX = 290.f;
  g->pointerY = 115.f;
  Frame(*g);
  EXPECT_EQ(Rgb(290.f, 115.f), shade);  // the row under the pointer
  EXPECT_EQ(Rgb(290.f, 175.f), fill);

  Press(290.f, 175.f);
  g->pointerX = 290.f;
  g->pointerY = 115.f;  // moved back over the first row
  Frame(*g);
  EXPECT_EQ(Rgb(290.f, 115.f), fill);
  EXPECT_EQ(Rgb(290.f, 175.f), shade);  // the pressed row stays highlighted
}

TEST_F(ContextMenuTest, HiddenEntriesKeepTheirRowAndTakeNoPress) {
  ContextMenu::Menu m = ThreeEntries();
  m.Points[0].Hidden = true;
  menu.Open(m);
  Frame(*g);
  EXPECT_EQ(menu.Current.Points[1].Rect.T, 130.f);  // one row height below the anchor's top
  EXPECT_EQ(Rgb(200.f, 115.f), kBackgroundRgb);  // the hidden row is not drawn
  Press(200.f, 115.f);
  EXPECT_EQ(menu.PressedEntry, -1);
  EXPECT_TRUE(log.empty());
}

TEST_F(ContextMenuTest, HoverCallsEntriesOnlyWithoutAButtonHeld) {
  ContextMenu::Menu m = ThreeEntries();
  int overs = 0;
  m.Points[0].OnMouseOver = [&](float, float, const IMouseMod&) { ++overs; };
  menu.Open(m);
  Frame(*g);
  menu.Plane.MouseOver(nullptr, menu.Plane.Rect(), 150.f, 110.f, kLeft);
  menu.Plane.MouseOver(nullptr, menu.Plane.Rect(), 150.f, 110.f, kRight);
  EXPECT_EQ(overs, 0);
  menu.Plane.MouseOver(nullptr, menu.Plane.Rect(), 150.f, 110.f, kNoButton);
  EXPECT_EQ(overs, 1);
  EXPECT_EQ(menu.PressedEntry, -1);
}

TEST_F(ContextMenuTest, KeepOpenModeIgnoresClosesInsideTheAnchorOnly) {
  ContextMenu::Menu m = ThreeEntries();
  m.Points[1].KeepOpen = true;
  menu.Open(m);
  Frame(*g);
  Press(200.f, 145.f);  // the action runs, the close inside the anchor is ignored
  EXPECT_TRUE(menu.KeepOpen);
  EXPECT_TRUE(menu.IsOpen());
  EXPECT_EQ(log, (std::vector<std::string>{"action Two"}));
  menu.Close(150.f, 150.f);
  EXPECT_TRUE(menu.IsOpen());
  menu.Close(-100.f, 150.f);  // outside the anchor: always closes
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(log.back(), "close");
}

// An action that opens another menu (a sub-menu) used to have the pressing
// menu's automatic close shut the new menu at once, while the scan went on
// over the replaced entry list.
TEST_F(ContextMenuTest, AnActionThatOpensAnotherMenuKeepsItOpen) {
  ContextMenu::Menu m = ThreeEntries();
  m.Points[1].Action = [this] {
    ContextMenu::Menu sub;
    sub.Anchor = IRECT(400.f, 100.f, 500.f, 130.f);
    sub.Points.emplace_back("Sub", [this] { log.push_back("action Sub"); });
    sub.OnClose = [this] { log.push_back("sub close"); };
    menu.Open(sub);
    log.push_back("opened sub");
  };
  menu.Open(m);
  Frame(*g);
  Press(200.f, 145.f);
  EXPECT_TRUE(menu.IsOpen());
  ASSERT_EQ(menu.Current.Points.size(), 1u);
  EXPECT_EQ(menu.Current.Points[0].Caption, "Sub");
  EXPECT_EQ(log, (std::vector<std::string>{"opened sub"}));

  Release(200.f, 145.f);  // the release of that press closes the sub-menu (outside its anchor)
  EXPECT_EQ(log, (std::vector<std::string>{"opened sub", "sub close"}));
}

TEST_F(ContextMenuTest, AnOnCloseThatOpensTheNextMenuLeavesItOpen) {
  ContextMenu::Menu m = ThreeEntries();
  m.OnClose = [this] {
    ContextMenu::Menu next;
    next.Anchor = IRECT(100.f, 100.f, 300.f, 190.f);  // rows where the pointer is
    next.Points.emplace_back("Next", [this] { log.push_back("action Next"); });
    // A row carried over from an earlier drawing, under the pointer: the
    // press that closed the old menu must not reach it.
    next.Points.emplace_back("Carried", [this] { log.push_back("action Carried"); });
    next.Points.back().Rect = IRECT(100.f, 100.f, 300.f, 130.f);
    menu.Open(next);
    log.push_back("opened next");
  };
  menu.Open(m);
  Frame(*g);
  Press(200.f, 115.f);
  EXPECT_EQ(log, (std::vector<std::string>{"action One", "opened next"}));
  ASSERT_TRUE(menu.IsOpen());
  EXPECT_EQ(menu.Current.Points.front().Caption, "Next");
}

TEST_F(ContextMenuTest, AnActionThatClosesTheMenuItselfClosesItOnce) {
  ContextMenu::Menu m = ThreeEntries();
  m.Points[0].Action = [this] { menu.Close(-100.f, 0.f); };
  menu.Open(m);
  Frame(*g);
  Press(200.f, 115.f);
  EXPECT_EQ(log, (std::vector<std::string>{"close"}));
  EXPECT_FALSE(menu.IsOpen());
}

TEST_F(ContextMenuTest, AResizeDropsAWholeWindowMenuWithoutItsOnClose) {
  menu.Open(ThreeEntries());
  menu.Plane.OnResize(g, nullptr, menu.Plane.Rect());
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_TRUE(menu.Current.Points.empty());
  EXPECT_TRUE(log.empty());

  ContextMenu::Menu m = ThreeEntries();
  m.WholeWindow = false;
  menu.Open(m);
  menu.Plane.OnResize(g, nullptr, menu.Plane.Rect());
  EXPECT_TRUE(menu.IsOpen());
  EXPECT_EQ(menu.Current.Points.size(), 3u);
}

TEST_F(ContextMenuTest, Picture) {
  ContextMenu::Menu m;
  m.Anchor = IRECT(40.f, 40.f, 240.f, 200.f);
  m.Style.BorderOn = true;
  for (const char* name : {"Copy Curve", "Paste Curve", "Invert", "Custom"}) m.Points.emplace_back(name);
  m.Points[3].CustomDraw = true;
  m.Points[3].DrawFunc = [](IGfx& gg, const IRECT& r, const IBlend& blend) {
    gg.FillCircle(IColor(255, 255, 127, 0), r.MW(), r.MH(), r.H() * 0.3f, &blend);
  };
  m.Points[2].Hidden = true;
  menu.Open(m);
  g->pointerX = 100.f;
  g->pointerY = 100.f;
  Frame(*g);
  KeepWidgetPng(*g, "context_menu.png");
  EXPECT_EQ(Rgb(236.f, 100.f), 0x191919u);  // hovered second row
}

}  // namespace
