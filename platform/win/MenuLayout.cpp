// Popup menu geometry (see MenuLayout.h).
// Thread: any.
#include "platform/win/MenuLayout.h"

#include <algorithm>
#include <cmath>

namespace standin::win {
namespace {

// Turns menu items into pixel rectangles and works out where menus and tooltips go on the screen.
// LayOutMenu first fills the columns and widens them to their longest text, then assigns
// rectangles in a second pass, since a column's width is known only after its last item. The Place
// functions take a finished size, prefer one side of the anchor, may flip to the other, and
// finally clamp to the work area. MenuRowAt and NextSelectableRow search the finished rows.
int Px(int units, float scale) { return int(std::lround(float(units) * scale)); }

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Moves [start, start + size) into [low, high); a span larger than the range
// keeps its start at low.
LONG Fit(LONG start, int size, LONG low, LONG high) {
  if (start + size > high) start = high - size;
  return std::max(start, low);
}

}  // namespace

std::u16string MenuDisplayText(const std::u16string& text) {
  std::u16string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        shown += u'&';
        ++i;
      }
      continue;
    }
    shown += text[i];
  }
  return shown;
}

MenuGeometry LayOutMenu(const std::vector<MenuItemRecord>& items, float scale, const MenuMetrics& metrics,
                        const std::function<int(const std::u16string&)>& textWidth) {
  MenuGeometry menu;
  const int border = std::max(1, Px(metrics.border, scale));
  const int rowHeight = Px(metrics.rowHeight, scale);
  const int separatorHeight = Px(metrics.separatorHeight, scale);
  const int sides = Px(metrics.checkColumn, scale) + Px(metrics.arrowColumn, scale);
  // Columns: the rows of each, and each column's width.
  std::vector<std::vector<MenuRow>> columns(1);
  std::vector<int> widths(1, Px(metrics.minWidth, scale));
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItemRecord& item = items[i];
    // A break on the first item is ignored, or the menu would open with a blank column.
    if ((item.flags & MF_MENUBARBREAK) && !columns.back().empty()) {
      columns.emplace_back();
      widths.push_back(Px(metrics.minWidth, scale));
    }
    MenuRow row;
    row.item = int(i);
    row.separator = (item.flags & MF_SEPARATOR) != 0;
    if (!row.separator) {
      row.text = MenuDisplayText(item.text);
      row.checked = (item.flags & MF_CHECKED) != 0;
      row.submenu = (item.flags & MF_POPUP) != 0;
      row.selectable = !(item.flags & (MF_GRAYED | MF_DISABLED));
      widths.back() = std::max(widths.back(), textWidth(row.text) + sides);
    }
    columns.back().push_back(row);
  }
  int x = border;
  int tallest = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    int y = border;
    for (MenuRow& row : columns[c]) {
      const int h = row.separator ? separatorHeight : rowHeight;
      row.rect = RECT{x, y, x + widths[c], y + h};
      y += h;
      // Each item makes exactly one row and the columns are joined in order, so the index in
      // menu.rows equals row.item.
      menu.rows.push_back(row);
    }
    tallest = std::max(tallest, y - border);
    x += widths[c];
  }
  menu.width = x + border;
  // Half a row is the least content height: an empty menu at scale 1 with the default metrics is
  // 11 + 2 = 13 pixels high.
  menu.height = std::max(tallest, rowHeight / 2) + 2 * border;
  return menu;
}

POINT PlaceMenu(POINT anchor, int width, int height, const RECT& workArea) {
  LONG x = anchor.x, y = anchor.y;
  // Flips only if the menu then fits on the left; otherwise Fit slides it. With the right edge at
  // 1920, x 1850 and width 120 reach 1970, so x becomes 1730.
  if (x + width > workArea.right && anchor.x - width >= workArea.left) x = anchor.x - width;
  if (y + height > workArea.bottom && anchor.y - height >= workArea.top) y = anchor.y - height;
  return POINT{Fit(x, width, workArea.left, workArea.right), Fit(y, height, workArea.top, workArea.bottom)};
}

POINT PlaceSubmenu(const RECT& row, const RECT& parent, int width, int height, const RECT& workArea) {
  LONG x = parent.right;
  if (x + width > workArea.right && parent.left - width >= workArea.left) x = parent.left - width;
  return POINT{Fit(x, width, workArea.left, workArea.right), Fit(row.top, height, workArea.top, workArea.bottom)};
}

POINT PlaceTooltip(POINT pointer, int width, int height, const RECT& work, float scale) {
  const LONG below = LONG(std::lround(20.f * scale));
  POINT at{pointer.x, pointer.y + below};
  at.x = std::max(work.left, std::min<LONG>(at.x, work.right - width));
  if (at.y + height > work.bottom) at.y = pointer.y - height - LONG(std::lround(2.f * scale));
  at.y = std::max(work.top, std::min<LONG>(at.y, work.bottom - height));
  return at;
}

int MenuRowAt(const MenuGeometry& menu, POINT at) {
  // Separators and greyed rows are found too, so callers must check selectable before acting on
  // the result.
  for (size_t i = 0; i < menu.rows.size(); ++i)
    if (Inside(menu.rows[i].rect, at)) return int(i);
  return -1;
}

int NextSelectableRow(const MenuGeometry& menu, int from, int step) {
  const int n = int(menu.rows.size());
  if (n == 0) return -1;
  int i = from < 0 ? (step > 0 ? -1 : n) : from;
  for (int k = 0; k < n; ++k) {
    // The double modulo keeps the index in range for negative sums: with 5 rows, 0 - 1 gives -1,
    // then 4. After n steps of one the search is back at `from`, which is returned if it is the
    // only selectable row.
    i = ((i + step) % n + n) % n;
    if (menu.rows[size_t(i)].selectable) return i;
  }
  return -1;
}

}  // namespace standin::win
