// Popup menus: an in-memory item tree per handle; TrackPopupMenu answers
// with the test's scripted choice.
// Thread: ui; the table's lock is never held while posting.
#include "platform/win/WinMenus.h"

#include <mutex>
#include <unordered_map>

#include "platform/common/StandIn.h"
#include "platform/win/WinUser.h"
#include "platform/win/X11Menu.h"

namespace {

// Stores menus as item lists in a table keyed by handle. A submenu is just the handle of another
// entry, so it must be created before it is appended. Read and Destroy walk that tree recursively
// and rely on the caller holding the table lock. TrackPopupMenu takes a snapshot of the tree,
// records it as the last one shown, then turns the choice into a return value or a WM_COMMAND
// message.
struct Item {
  std::u16string text;
  UINT flags = 0;
  UINT_PTR id = 0;
  HMENU submenu = nullptr;
};

struct MenuTable {
  std::mutex lock;
  std::unordered_map<HMENU, std::vector<Item>> menus;
  standin::win::TrackedMenu last;
  uintptr_t next = 0x4000;
};
MenuTable& Table() {
  static MenuTable table;
  return table;
}

std::vector<standin::win::MenuItemRecord> Read(HMENU menu, int depth) {
  std::vector<standin::win::MenuItemRecord> out;
  auto it = Table().menus.find(menu);
  // A menu can be appended to itself or to its own submenu, so the depth limit ends such a loop:
  // depths 0 to 32 are read, and anything deeper comes back empty.
  if (it == Table().menus.end() || depth > 32) return out;
  for (const Item& item : it->second) {
    standin::win::MenuItemRecord record{item.text, item.flags, item.id, {}};
    if (item.submenu) record.submenu = Read(item.submenu, depth + 1);
    out.push_back(std::move(record));
  }
  return out;
}

void Destroy(HMENU menu, int depth) {
  auto it = Table().menus.find(menu);
  if (it == Table().menus.end() || depth > 32) return;
  std::vector<Item> items = std::move(it->second);
  // Erased before the submenus are visited, so a loop or a submenu shared by two items finds its
  // entry gone and stops. The items are moved out first because erasing destroys the list.
  Table().menus.erase(it);
  for (const Item& item : items)
    if (item.submenu) Destroy(item.submenu, depth + 1);
}

}  // namespace

HMENU CreatePopupMenu() {
  if (standin::Faults::Take("CreatePopupMenu")) return nullptr;
  std::lock_guard<std::mutex> guard(Table().lock);
  // ResetMenus leaves this counter alone, so handles from before a reset are not handed out again.
  HMENU menu = reinterpret_cast<HMENU>(++Table().next);
  Table().menus[menu] = {};
  return menu;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().menus.find(menu);
  if (it == Table().menus.end()) return FALSE;
  Item item;
  item.flags = flags;
  if (flags & MF_POPUP) {
    item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
    // An unknown submenu returns before anything is stored, leaving the menu unchanged.
    if (!Table().menus.count(item.submenu)) return FALSE;
  } else {
    item.id = idOrSubmenu;
  }
  if (text && !(flags & MF_SEPARATOR)) item.text = text;
  it->second.push_back(std::move(item));
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::mutex> guard(Table().lock);
  if (!Table().menus.count(menu)) return FALSE;
  Destroy(menu, 0);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().menus.find(menu);
  return it == Table().menus.end() ? -1 : static_cast<int>(it->second.size());
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  std::vector<standin::win::MenuItemRecord> items;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    if (!Table().menus.count(menu)) return FALSE;
    // Worked out first because the assignment below replaces the whole record, count included.
    const int shown = Table().last.shown + 1;
    items = Read(menu, 0);
    Table().last = {items, {x, y}, owner, shown};
  }
  standin::CallLog::Record("win", "TrackPopupMenu " + std::to_string(x) + "," + std::to_string(y));
  // A scripted answer first; else the user answers on the display when the
  // owner is on one; else (headless) the menu is dismissed.
  auto choice = standin::Faults::Take("TrackPopupMenu");
  // Works on the copied items with the lock released, so other menu calls are not blocked while
  // the user decides.
  if (!choice)
    choice = standin::win::RunScreenMenu(items, POINT{x, y}, owner);
  if (!choice || *choice < 0) return FALSE;
  // Only the low 16 bits count: 0x12345 becomes 0x2345. With TPM_RETURNCMD an id of 0 therefore
  // looks the same as a dismissed menu.
  const UINT id = static_cast<UINT>(*choice) & 0xFFFF;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  if (!(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, id, 0);
  return TRUE;
}

namespace standin::win {

std::vector<MenuItemRecord> ReadMenu(HMENU menu) {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Read(menu, 0);
}

TrackedMenu LastTrackedMenu() {
  std::lock_guard<std::mutex> guard(Table().lock);
  return Table().last;
}

int LiveMenuCount() {
  std::lock_guard<std::mutex> guard(Table().lock);
  // Submenus have entries of their own and are counted too.
  return static_cast<int>(Table().menus.size());
}

void ResetMenus() {
  std::lock_guard<std::mutex> guard(Table().lock);
  Table().menus.clear();
  Table().last = {};
}

}  // namespace standin::win
