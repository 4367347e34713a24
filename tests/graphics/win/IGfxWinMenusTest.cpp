// Native popup menus built from the menu model: ids, prefixes, ampersands,
// column breaks and mapping the chosen command back to its menu.
#include "tests/graphics/win/WinEditorFixture.h"

namespace {

using namespace wintest;

// Covers both directions of a popup menu: BuildPopupMenu turns the menu model into a native menu
// with numbered commands, and CreatePlatformPopupMenu shows it and turns the chosen command back
// into a menu and an item index. Tests that call BuildPopupMenu get a native handle and have to
// destroy it themselves. The others run in an open editor, where the call cleans up its own native
// menu.
class IGfxWinMenus : public EditorFixture {};

// Builds a menu that the caller owns, with items numbered from 0, so Menu(3, "s") holds s0, s1 and
// s2.
IPopupMenu* Menu(int items, const char* prefix = "item")
{
  auto* menu = new IPopupMenu();
  for (int i = 0; i < items; ++i) menu->AddItem((std::string(prefix) + std::to_string(i)).c_str());
  return menu;
}

TEST_F(IGfxWinMenus, PrefixesNumberTheItemsAndAmpersandsAreDoubled)
{
  struct Case
  {
    int prefix;
    const char16_t* first;
    const char16_t* third;
  };
  // The prefix is the least number of digits, and the numbers shown start at 1 although command
  // ids start at 0. Windows reads a single ampersand as the mark of a shortcut letter, so it is
  // doubled to appear as text.
  const Case cases[] = {{0, u"Tom && Jerry", u"c"}, {1, u"1: Tom && Jerry", u"3: c"},
                        {2, u"01: Tom && Jerry", u"03: c"}, {3, u"001: Tom && Jerry", u"003: c"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.prefix);
    IPopupMenu menu;
    menu.SetPrefix(c.prefix);
    menu.AddItem("Tom & Jerry");
    menu.AddItem("b");
    menu.AddItem("c");
    // The counter is passed by reference, so that ids can run on through nested menus.
    int next = 0;
    HMENU h = IGfxWin::BuildPopupMenu(menu, next);
    const auto items = standin::win::ReadMenu(h);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, c.first);
    EXPECT_EQ(items[2].text, c.third);
    EXPECT_EQ(items[2].id, 2u);
    DestroyMenu(h);
  }
}

TEST_F(IGfxWinMenus, ColumnBreaksEveryNItemsBelow160Items)
{
  struct Case
  {
    int items;
    std::vector<int> breaks;
  };
  // With 10 items per column, 25 items break before items 10 and 20. At 160 items the column
  // setting no longer has an effect.
  const Case cases[] = {{25, {10, 20}}, {160, {}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.items);
    std::unique_ptr<IPopupMenu> menu(Menu(c.items));
    menu->SetNumItemsPerColumn(10);
    int next = 0;
    HMENU h = IGfxWin::BuildPopupMenu(*menu, next);
    const auto items = standin::win::ReadMenu(h);
    std::vector<int> breaks;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].flags & MF_MENUBARBREAK) breaks.push_back(int(i));
    EXPECT_EQ(breaks, c.breaks);
    DestroyMenu(h);
  }
}

TEST_F(IGfxWinMenus, ItemFlagsBecomeMenuFlags)
{
  IPopupMenu menu;
  // The third argument is a set of bits: 1 for grey, 2 for disabled and 4 for checked.
  menu.AddItem("grey", -1, 1);
  menu.AddItem("disabled", -1, 2);
  menu.AddItem("checked", -1, 4);
  menu.AddSeparator();
  int next = 0;
  HMENU h = IGfxWin::BuildPopupMenu(menu, next);
  const auto items = standin::win::ReadMenu(h);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].flags & MF_GRAYED);
  EXPECT_TRUE(items[1].flags & MF_DISABLED);
  EXPECT_TRUE(items[2].flags & MF_CHECKED);
  EXPECT_TRUE(items[3].flags & MF_SEPARATOR);
  DestroyMenu(h);
}

TEST_F(IGfxWinMenus, ChoosingInASubmenuFindsItsMenuAndIndex)
{
  IGfxWin* g = Open();
  IPopupMenu top;
  top.AddItem("a");
  top.AddItem("b");
  top.AddItem(new IPopupMenu::Item("sub", Menu(3, "s")));
  top.AddItem("d");
  IPopupMenu* selected = nullptr;
  top.GetItem(2)->GetSubmenu()->SetFunction([&](IPopupMenu* m) { selected = m; });
  // Stands for the user choosing command 5. Counting the entries in order from 1, with the
  // submenu's own entry included, gives a, b, sub, s0, s1, so the fifth is s1, item 1 of the
  // submenu.
  standin::Faults::Script("TrackPopupMenu", 5);
  // Starts as true to show that the call itself clears it: the choice is already made when the
  // call returns.
  bool async = true;
  IPopupMenu* result = g->CreatePlatformPopupMenu(top, IRECT(100, 100, 200, 120), async);
  EXPECT_FALSE(async);
  ASSERT_EQ(result, top.GetItem(2)->GetSubmenu());
  EXPECT_EQ(result->GetChosenItemIdx(), 1);
  // The function set on the submenu is called with the submenu, not with the top menu.
  EXPECT_EQ(selected, result);
  const standin::win::TrackedMenu shown = standin::win::LastTrackedMenu();
  RECT r;
  GetWindowRect(Wnd(), &r);
  EXPECT_EQ(shown.at.x, r.left + 100);
  // The menu opens at the lower left corner of the rectangle, moved to screen coordinates, so y
  // uses the bottom edge, 120.
  EXPECT_EQ(shown.at.y, r.top + 120);
  EXPECT_EQ(standin::win::LiveMenuCount(), 0) << "the native menu is destroyed";
}

// No command is scripted, which stands for closing the menu without a choice. The result is null
// and the chosen index is -1, so a caller can't mistake it for item 0.
TEST_F(IGfxWinMenus, DismissedMenuGivesNothing)
{
  IGfxWin* g = Open();
  std::unique_ptr<IPopupMenu> menu(Menu(3));
  bool async = false;
  EXPECT_EQ(g->CreatePlatformPopupMenu(*menu, IRECT(0, 0, 10, 10), async), nullptr);
  EXPECT_EQ(menu->GetChosenItemIdx(), -1);
}

// A failure to create the native menu ends in the same null as a dismissed one, so callers need
// only one check.
TEST_F(IGfxWinMenus, MenuThatCannotBeCreatedGivesNull)
{
  IGfxWin* g = Open();
  std::unique_ptr<IPopupMenu> menu(Menu(3));
  standin::Faults::Script("CreatePopupMenu", 1);
  bool async = false;
  EXPECT_EQ(g->CreatePlatformPopupMenu(*menu, IRECT(0, 0, 10, 10), async), nullptr);
}

} // namespace
