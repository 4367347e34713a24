// Popup menu geometry without a display: rows, separators and column breaks
// at a scale, placement of menus and tooltips inside the work area (flipped
// at its edges), the row
// under a point and the arrow keys' steps over selectable rows.
// Thread: ui (the test thread).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/MenuLayout.h"

namespace {

using namespace standin::win;

MenuItemRecord MenuItemOf(const char16_t* text, UINT flags = MF_STRING) {
  MenuItemRecord item;
  item.text = text;
  item.flags = flags;
  return item;
}

// Stands in for font measuring: a fixed 7 pixels per UTF-16 unit, whatever the scale, so expected
// widths can be worked out by hand.
int SevenPerCharacter(const std::u16string& text) { return int(text.size()) * 7; }

TEST(MenuLayout, RowsSeparatorsAndStatesAtAScale) {
  const std::vector<MenuItemRecord> items = {
      MenuItemOf(u"Copy"), MenuItemOf(u"", MF_SEPARATOR), MenuItemOf(u"Paste", MF_GRAYED),
      MenuItemOf(u"Snap && Go", MF_CHECKED), MenuItemOf(u"More", MF_POPUP), MenuItemOf(u"Off", MF_DISABLED)};
  for (float scale : {1.f, 2.f}) {
    const MenuGeometry menu = LayOutMenu(items, scale, MenuMetrics{}, &SevenPerCharacter);
    ASSERT_EQ(menu.rows.size(), 6u);
    // At scale 1 a row is 22, a separator 9 and the border 1, so the menu is 5 * 22 + 9 + 2 = 121
    // high; at scale 2 it is 242.
    const int row = int(22 * scale), sep = int(9 * scale), border = int(scale);
    EXPECT_EQ(menu.rows[0].rect.top, border);
    EXPECT_EQ(menu.rows[1].rect.bottom - menu.rows[1].rect.top, sep);
    // The last row ends where the bottom border begins, at 120 for scale 1, so the border belongs
    // to no row.
    EXPECT_EQ(menu.rows[5].rect.bottom, border + 5 * row + sep);
    EXPECT_EQ(menu.height, 5 * row + sep + 2 * border);
    EXPECT_EQ(menu.width, int(120 * scale) + 2 * border) << "short texts keep the least width";
    // A doubled ampersand stands for one visible ampersand.
    EXPECT_EQ(menu.rows[3].text, u"Snap & Go");
    EXPECT_TRUE(menu.rows[0].selectable);
    EXPECT_FALSE(menu.rows[1].selectable);
    EXPECT_FALSE(menu.rows[2].selectable);
    EXPECT_TRUE(menu.rows[3].checked);
    EXPECT_TRUE(menu.rows[4].submenu);
    EXPECT_FALSE(menu.rows[5].selectable);
  }
  const std::vector<MenuItemRecord> wide = {MenuItemOf(u"A rather long menu entry text")};
  // The 29 characters measure 203; with the fixed 24 and 22 and both borders that makes 251, past
  // the least width.
  EXPECT_EQ(LayOutMenu(wide, 1.f, MenuMetrics{}, &SevenPerCharacter).width, 29 * 7 + 24 + 22 + 2);
}

TEST(MenuLayout, ColumnBreaksStartNewColumnsToTheRight) {
  std::vector<MenuItemRecord> items;
  // Rows 10 and 20 carry the break flag, giving columns of 10, 10 and 5 rows. The test for i > 0
  // keeps row 0 from getting it, as 0 % 10 is 0 too.
  for (int i = 0; i < 25; ++i) items.push_back(MenuItemOf(u"x", i > 0 && i % 10 == 0 ? MF_MENUBARBREAK : MF_STRING));
  const MenuGeometry menu = LayOutMenu(items, 1.f, MenuMetrics{}, &SevenPerCharacter);
  // One-character texts leave each column at the least width of 120, and columns adjoin without a
  // gap, so the second starts at border + 120.
  EXPECT_EQ(menu.rows[10].rect.left, 1 + 120);
  EXPECT_EQ(menu.rows[10].rect.top, 1);
  EXPECT_EQ(menu.rows[20].rect.left, 1 + 240);
  EXPECT_EQ(menu.width, 360 + 2);
  // The tallest column sets the height; the short third one has no effect.
  EXPECT_EQ(menu.height, 10 * 22 + 2);
}

TEST(MenuLayout, MenusStayInsideTheWorkArea) {
  // The area starts at y 30, not 0, so a placement that clamped to the screen's origin would fail.
  const RECT area{0, 30, 1600, 1000};
  struct PlaceCase {
    POINT anchor;
    int w, h;
    POINT expected;
  } cases[] = {
      {{100, 100}, 200, 300, {100, 100}},    // fits below right
      {{1500, 100}, 200, 300, {1300, 100}},  // flipped left of the anchor
      {{100, 900}, 200, 300, {100, 600}},    // flipped above
      {{1550, 950}, 200, 300, {1350, 650}},  // both
      {{100, 500}, 200, 800, {100, 200}},    // neither side fits: moved up into the area
      {{100, 10}, 200, 1200, {100, 30}},     // taller than the area: top stays in
      {{-50, 100}, 200, 300, {0, 100}},
  };
  // Flipping puts the menu's far edge on the anchor: 1500 + 200 passes 1600, so x is 1500 - 200 =
  // 1300. At y 500 with height 800 both sides fail (1300 and -300), so the bottom is set on the
  // area's: 1000 - 800 = 200.
  for (const PlaceCase& c : cases) {
    const POINT p = PlaceMenu(c.anchor, c.w, c.h, area);
    EXPECT_EQ(p.x, c.expected.x) << c.anchor.x << "," << c.anchor.y;
    EXPECT_EQ(p.y, c.expected.y) << c.anchor.x << "," << c.anchor.y;
  }
  const RECT parent{1000, 100, 1200, 400};
  // The submenu starts at the parent's right edge, 1200, not at the row's, 1199, and level with
  // the row's top.
  const POINT right = PlaceSubmenu(RECT{1001, 150, 1199, 172}, parent, 200, 100, area);
  EXPECT_EQ(right.x, 1200);
  EXPECT_EQ(right.y, 150);
  const POINT left = PlaceSubmenu(RECT{1001, 150, 1199, 172}, parent, 500, 100, area);
  EXPECT_EQ(left.x, 500) << "no room on the right: left of the parent";
  // Vertically a submenu slides instead of flipping: 950 + 200 passes 1000, so y becomes 1000 -
  // 200 = 800, not 750.
  const POINT up = PlaceSubmenu(RECT{1001, 950, 1199, 972}, parent, 200, 200, area);
  EXPECT_EQ(up.y, 800);
}

TEST(MenuLayout, TooltipsGoBelowThePointerInsideTheWorkArea) {
  const RECT area{0, 30, 1600, 1000};
  struct TipCase {
    POINT pointer;
    int w, h;
    float scale;
    POINT expected;
  } cases[] = {
      {{100, 100}, 200, 40, 1.f, {100, 120}},     // a cursor's height below
      {{100, 100}, 200, 40, 2.f, {100, 140}},     // at scale 2
      {{1500, 100}, 200, 40, 1.f, {1400, 120}},   // moved left to the edge
      {{100, 980}, 200, 40, 1.f, {100, 938}},     // no room below: above the pointer
      {{100, 40}, 200, 2000, 1.f, {100, 30}},     // taller than the area: top stays in
      {{-30, 500}, 200, 40, 1.f, {0, 520}},
  };
  // Sideways a tooltip slides to the edge, 1600 - 200 = 1400, where a menu would flip to 1300.
  // With no room below (980 + 20 + 40 is 1040) it goes above and leaves 2 pixels to the pointer:
  // 980 - 40 - 2 = 938.
  for (const TipCase& c : cases) {
    const POINT p = PlaceTooltip(c.pointer, c.w, c.h, area, c.scale);
    EXPECT_EQ(p.x, c.expected.x) << c.pointer.x << "," << c.pointer.y;
    EXPECT_EQ(p.y, c.expected.y) << c.pointer.x << "," << c.pointer.y;
  }
}

TEST(MenuLayout, RowsUnderPointsAndKeySteps) {
  const std::vector<MenuItemRecord> items = {MenuItemOf(u"a"), MenuItemOf(u"", MF_SEPARATOR),
                                             MenuItemOf(u"b", MF_GRAYED), MenuItemOf(u"c"), MenuItemOf(u"d")};
  const MenuGeometry menu = LayOutMenu(items, 1.f, MenuMetrics{}, &SevenPerCharacter);
  EXPECT_EQ(MenuRowAt(menu, POINT{10, 5}), 0);
  // The first row spans y 1 to 23 and the separator 23 to 32. The hit test reports the separator's
  // index although it can't be selected, so callers check selectable themselves.
  EXPECT_EQ(MenuRowAt(menu, POINT{10, 27}), 1);
  EXPECT_EQ(MenuRowAt(menu, POINT{0, 5}), -1) << "the border is no row";
  EXPECT_EQ(MenuRowAt(menu, POINT{10, 500}), -1);
  // A current row of -1 means none: a step forward then lands on the first selectable row, a step
  // back on the last.
  EXPECT_EQ(NextSelectableRow(menu, -1, 1), 0);
  EXPECT_EQ(NextSelectableRow(menu, 0, 1), 3) << "separators and greyed rows are skipped";
  EXPECT_EQ(NextSelectableRow(menu, 4, 1), 0) << "wraps around";
  EXPECT_EQ(NextSelectableRow(menu, -1, -1), 4);
  EXPECT_EQ(NextSelectableRow(menu, 3, -1), 0);
  const MenuGeometry none = LayOutMenu({MenuItemOf(u"", MF_SEPARATOR)}, 1.f, MenuMetrics{}, &SevenPerCharacter);
  // With nothing to select the search ends with -1 instead of wrapping forever.
  EXPECT_EQ(NextSelectableRow(none, -1, 1), -1);
  EXPECT_EQ(MenuDisplayText(u"&File"), u"File");
  // The pair becomes one ampersand, and the single one at the end is dropped though no character
  // follows it.
  EXPECT_EQ(MenuDisplayText(u"a&&b&"), u"a&b");
}

}  // namespace
