// Popup menus of the window-layer stand-in: CreatePopupMenu, AppendMenuW,
// TrackPopupMenu (the user's choice is scripted by tests), DestroyMenu.
// Thread: ui (the table is locked, TrackPopupMenu posts to the owner's
// queue). Owns every menu until DestroyMenu (which also destroys submenus).
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinMessages.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreatePopupMenu();
// idOrSubmenu: the command id, or the submenu handle with MF_POPUP (the menu
// then owns the submenu).
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text);
BOOL DestroyMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
// Shows the menu at (x, y) in screen pixels and waits for the user. A choice
// (scripted: standin::Faults::Script("TrackPopupMenu", commandId)) posts
// WM_COMMAND (low word = the id, high word 0) to the owner and answers
// non-zero, or the id itself with TPM_RETURNCMD; no script means the user
// dismissed the menu: 0.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);

namespace standin::win {

struct MenuItemRecord {
  std::u16string text;
  UINT flags = 0;
  UINT_PTR id = 0;
  std::vector<MenuItemRecord> submenu;  // items of an MF_POPUP item
};
// The items of a live menu.
std::vector<MenuItemRecord> ReadMenu(HMENU menu);
// The last menu shown by TrackPopupMenu: its items and screen position.
struct TrackedMenu {
  std::vector<MenuItemRecord> items;
  POINT at{0, 0};
  HWND owner = nullptr;
  int shown = 0;  // how many menus were shown since the last reset
};
TrackedMenu LastTrackedMenu();
int LiveMenuCount();
void ResetMenus();

}  // namespace standin::win
