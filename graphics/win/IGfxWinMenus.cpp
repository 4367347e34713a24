// IGfxWin's native popup menus: built from the framework's menu model with
// consecutive command ids (submenus take the following blocks, depth first),
// shown at the bounds' bottom-left corner, and the chosen id mapped back to
// the menu and index that hold it.
// Thread: ui; TrackPopupMenu blocks it until the user answers.
#include <cstdio>
#include <string>

#include "graphics/win/IGfxWin.h"

namespace ikit::igfx {
namespace {

// Menus of this many items or more get no column breaks.
constexpr int kMaxItemsWithColumns = 160;

// Prefix 1 to 3 puts the one-based item number, padded with zeros to that many digits, before the
// text: prefix 2 and index 4 turn "Gain" into "05: Gain". Other values show the text alone.
std::string ItemText(const IPopupMenu& menu, int index, const char* text)
{
  std::string shown;
  const int prefix = menu.GetPrefix();
  if (prefix >= 1 && prefix <= 3)
  {
    static const char* const kFormats[] = {"%1d: %s", "%02d: %s", "%03d: %s"};
    const int n = std::snprintf(nullptr, 0, kFormats[prefix - 1], index + 1, text);
    // The first snprintf only measures. The extra character is room for the terminator and is
    // dropped again below.
    shown.resize(size_t(n > 0 ? n : 0) + 1);
    std::snprintf(shown.data(), shown.size(), kFormats[prefix - 1], index + 1, text);
    shown.resize(size_t(n > 0 ? n : 0));
  }
  else
  {
    shown = text;
  }
  // A single "&" would underline the next letter; doubled it shows itself.
  std::string escaped;
  for (char c : shown)
  {
    escaped += c;
    if (c == '&') escaped += '&';
  }
  return escaped;
}

std::vector<WCHAR> Wide(const std::string& text)
{
  std::vector<WCHAR> wide(text.size() + 1, 0);
  Utf8ToWideBuffer(text.c_str(), wide.data(), int(wide.size()));
  return wide;
}

} // namespace

// A menu reserves a block of ids for all its items before any submenu is built. With 5 root items,
// a submenu of 3 and a menu of 2 nested in it, the blocks are 0-4, 5-7 and 8-9. Separators and
// null items use up an id as well, so id minus base is always the item index.
HMENU IGfxWin::BuildPopupMenu(IPopupMenu& menu, int& nextId)
{
  HMENU handle = CreatePopupMenu();
  if (!handle) return nullptr;
  const int base = nextId;
  const int count = menu.NItems();
  nextId += count;
  const int perColumn = menu.GetNumItemsPerColumn();

  for (int i = 0; i < count; ++i)
  {
    IPopupMenu::Item* item = menu.GetItem(i);
    if (!item) continue;
    if (item->GetIsSeparator())
    {
      AppendMenuW(handle, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::vector<WCHAR> text = Wide(ItemText(menu, i, item->GetText()));
    UINT flags = MF_STRING;
    // With 4 items per column, breaks come before items 4 and 8.
    if (count < kMaxItemsWithColumns && perColumn > 0 && i > 0 && i % perColumn == 0) flags |= MF_MENUBARBREAK;
    const int itemFlags = item->GetFlags();
    if (itemFlags & 1) flags |= MF_GRAYED;
    if (itemFlags & 2) flags |= MF_DISABLED;
    if (itemFlags & 4) flags |= MF_CHECKED;

    if (IPopupMenu* submenu = item->GetSubmenu())
    {
      HMENU subHandle = BuildPopupMenu(*submenu, nextId);
      // With MF_POPUP the id argument is the submenu's handle. The parent then owns it, and
      // DestroyMenu on the root frees it too.
      if (subHandle) AppendMenuW(handle, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(subHandle), text.data());
    }
    else
    {
      AppendMenuW(handle, flags, UINT_PTR(base + i), text.data());
    }
  }
  return handle;
}

// Repeats the numbering walk of BuildPopupMenu, so the two must change together. nextId must start
// at the root's item count, and ids of the root itself are left to the caller. In a 5, 3, 2 layout
// id 9 misses the block 5-7, then matches 8-9 in the nested menu and gives index 1. index is
// written only on a match.
IPopupMenu* IGfxWin::FindSubMenuForId(int id, int& index, int& nextId, IPopupMenu& menu)
{
  for (int i = 0; i < menu.NItems(); ++i)
  {
    IPopupMenu::Item* item = menu.GetItem(i);
    IPopupMenu* submenu = item ? item->GetSubmenu() : nullptr;
    if (!submenu) continue;
    const int first = nextId;
    nextId += submenu->NItems();
    if (id >= first && id < nextId)
    {
      index = id - first;
      return submenu;
    }
    if (IPopupMenu* found = FindSubMenuForId(id, index, nextId, *submenu)) return found;
  }
  return nullptr;
}

IPopupMenu* IGfxWin::CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync)
{
  isAsync = false;
  int nextId = 0;
  HMENU handle = BuildPopupMenu(menu, nextId);
  if (!handle) return nullptr;

  const float s = TotalScale();
  POINT at{LONG(s * bounds.L), LONG(s * bounds.B)};
  ClientToScreen(mWnd, &at);

  IPopupMenu* result = nullptr;
  // Without TPM_RETURNCMD the choice arrives as a posted WM_COMMAND. Taking it from the queue here
  // keeps it from the window procedure. A dismissed menu posts none, so the result stays null.
  if (TrackPopupMenu(handle, TPM_LEFTBUTTON, at.x, at.y, 0, mWnd, nullptr))
  {
    MSG msg{};
    if (PeekMessageW(&msg, mWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE) && HIWORD(msg.wParam) == 0)
    {
      const int id = LOWORD(msg.wParam);
      int index = -1;
      if (id < menu.NItems())
      {
        result = &menu;
        index = id;
      }
      else
      {
        int next = menu.NItems();
        result = FindSubMenuForId(id, index, next, menu);
      }
      if (result)
      {
        result->SetChosenItemIdx(index);
        // The menu's function runs before this call returns and can read the chosen index set just
        // above.
        if (const IPopupFunction& func = result->GetFunction()) func(result);
      }
    }
  }

  DestroyMenu(handle);
  const RECT all{0, 0, PixelWidth(), PixelHeight()};
  InvalidateRect(mWnd, &all, FALSE);
  return result;
}

} // namespace ikit::igfx
