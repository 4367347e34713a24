// Geometry of a popup menu on screen, without a display: the rows of a menu
// (items, separators, column breaks) at a scale, where the menu and its
// submenus go inside the screen's work area, which row lies under a point,
// and how the arrow keys step over the rows.
// Thread: any (pure functions).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/WinMenus.h"

namespace standin::win {

// Sizes of a menu at scale 1 (device pixels = these × scale).
struct MenuMetrics {
  int rowHeight = 22;
  int separatorHeight = 9;
  int checkColumn = 24;   // left of the text: the check mark
  int arrowColumn = 22;   // right of the text: the submenu arrow
  int minWidth = 120;
  int border = 1;
  float fontSize = 13.f;
};

struct MenuRow {
  RECT rect{};          // in the menu window's pixels
  int item = -1;        // index into the menu's items
  bool separator = false;
  bool selectable = false;  // not a separator, not disabled or greyed
  bool checked = false;
  bool submenu = false;
  std::u16string text;  // as shown ("&&" shows one "&", a single "&" nothing)
};

struct MenuGeometry {
  int width = 0;
  int height = 0;
  std::vector<MenuRow> rows;
};

// The text a menu item shows: "&&" gives "&", a lone "&" (the keyboard
// mnemonic mark) is dropped.
std::u16string MenuDisplayText(const std::u16string& text);

// Lays out the items top-down; an item with MF_MENUBARBREAK starts a new
// column to the right. `textWidth` measures a shown text in device pixels.
MenuGeometry LayOutMenu(const std::vector<MenuItemRecord>& items, float scale, const MenuMetrics& metrics,
                        const std::function<int(const std::u16string&)>& textWidth);

// Top-left corner of a menu of `width` × `height` opened at `anchor`: below
// and right of it, flipped above or left of it where it would leave the work
// area, then moved inside (a menu larger than the area keeps its top-left in).
POINT PlaceMenu(POINT anchor, int width, int height, const RECT& workArea);
// Top-left corner of a submenu opened from a row (`row` in screen pixels):
// right of the row, level with it; left of the parent menu (`parent`) where it
// would leave the work area; moved up to fit.
POINT PlaceSubmenu(const RECT& row, const RECT& parent, int width, int height, const RECT& workArea);

// The row under a point of the menu window, −1 for none (outside, or on the border).
// Where a tooltip of `width` × `height` goes for a pointer at `pointer`:
// below it (a cursor's height, 20 pixels at scale 1), moved left to stay
// inside `work`, above the pointer when it does not fit below.
POINT PlaceTooltip(POINT pointer, int width, int height, const RECT& work, float scale);

int MenuRowAt(const MenuGeometry& menu, POINT at);
// The next selectable row from `from` going `step` (+1 down, −1 up), wrapping
// around; from −1 the first (or last) selectable row. −1 when none is.
int NextSelectableRow(const MenuGeometry& menu, int from, int step);

}  // namespace standin::win
