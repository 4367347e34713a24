// Menu model of the drawing framework.
// Thread: ui. Owns the items it holds.
#include "graphics/IPopupMenu.h"

namespace ikit::igfx {

// Takes ownership of `item`, which must come from new. With three items, index 1 inserts before
// the second, while -1 or 7 appends.
IPopupMenu::Item* IPopupMenu::AddItem(Item* item, int index)
{
  if (!item) return nullptr;
  if (index < 0 || index > NItems()) index = NItems();
  mItems.insert(mItems.begin() + index, std::unique_ptr<Item>(item));
  return item;
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, int flags, int tag)
{
  return AddItem(new Item(text, flags, tag), index);
}

IPopupMenu::Item* IPopupMenu::AddSeparator(int index)
{
  return AddItem(new Item("", Item::kSeparator), index);
}

IPopupMenu::Item* IPopupMenu::GetItem(int index) const
{
  if (index < 0 || index >= NItems()) return nullptr;
  return mItems[size_t(index)].get();
}

void IPopupMenu::Clear()
{
  // Destroys the items, so pointers from GetItem or AddItem dangle afterwards. The chosen index is
  // reset because its item is gone.
  mItems.clear();
  mChosenItemIdx = -1;
}

} // namespace ikit::igfx
