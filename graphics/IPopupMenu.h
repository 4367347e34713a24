// IPopupMenu: the menu model of parameter prompts, host context menus and the
// platform popup menus: items with text, optional submenu, flags and tag,
// the chosen item and a title.
// Thread: ui. Owns its items; each item owns its submenu.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ikit::igfx {

class IPopupMenu;
// Runs when the user picked from the menu (may be empty).
using IPopupFunction = std::function<void(IPopupMenu*)>;

class IPopupMenu
{
public:
  class Item
  {
  public:
    // kDisabledNoGrey: not selectable but drawn like an enabled item.
    enum Flags { kNoFlags = 0, kDisabled = 1, kDisabledNoGrey = 2, kChecked = 4, kSeparator = 8 };
    Item(const char* text, int flags = kNoFlags, int tag = -1) : mText(text ? text : ""), mFlags(flags), mTag(tag) {}
    Item(const char* text, IPopupMenu* submenu) : mText(text ? text : ""), mSubmenu(submenu) {}

    const char* GetText() const { return mText.c_str(); }
    void SetText(const char* t) { mText = t ? t : ""; }
    int GetFlags() const { return mFlags; }
    int GetTag() const { return mTag; }
    bool GetEnabled() const { return !(mFlags & (kDisabled | kDisabledNoGrey)); }
    bool GetChecked() const { return (mFlags & kChecked) != 0; }
    bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }
    void SetChecked(bool c) { mFlags = c ? (mFlags | kChecked) : (mFlags & ~kChecked); }
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }

  private:
    std::string mText;
    std::unique_ptr<IPopupMenu> mSubmenu;
    int mFlags = kNoFlags;
    int mTag = -1;
  };

  IPopupMenu() = default;
  explicit IPopupMenu(const char* title) : mTitle(title ? title : "") {}

  Item* AddItem(Item* item, int index = -1);
  Item* AddItem(const char* text, int index = -1, int flags = Item::kNoFlags, int tag = -1);
  Item* AddSeparator(int index = -1);
  int NItems() const { return int(mItems.size()); }
  // Null for an index outside the items.
  Item* GetItem(int index) const;
  void RemoveAllItems() { mItems.clear(); }
  // Items removed and nothing chosen.
  void Clear();

  int GetChosenItemIdx() const { return mChosenItemIdx; }
  // An index outside the items chooses nothing (-1).
  void SetChosenItemIdx(int index) { mChosenItemIdx = (index >= 0 && index < NItems()) ? index : -1; }
  Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }
  const char* GetTitle() const { return mTitle.c_str(); }
  void SetTitle(const char* t) { mTitle = t ? t : ""; }
  // How the platform menu marks item prefixes (0 none, 1 to 3 numbering kinds).
  int GetPrefix() const { return mPrefix; }
  void SetPrefix(int prefix) { mPrefix = prefix < 0 ? 0 : (prefix > 3 ? 3 : prefix); }
  // Items per column before the platform menu breaks into a new column (0: never).
  int GetNumItemsPerColumn() const { return mNumItemsPerColumn; }
  void SetNumItemsPerColumn(int n) { mNumItemsPerColumn = n < 0 ? 0 : n; }
  const IPopupFunction& GetFunction() const { return mPopupFunc; }
  void SetFunction(IPopupFunction f) { mPopupFunc = std::move(f); }

private:
  std::vector<std::unique_ptr<Item>> mItems;
  int mChosenItemIdx = -1;
  std::string mTitle;
  int mPrefix = 0;
  int mNumItemsPerColumn = 0;
  IPopupFunction mPopupFunc;
};

} // namespace ikit::igfx
