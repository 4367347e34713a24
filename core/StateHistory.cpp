// StateHistory: commits, undo and redo moves, and the caps.
// Thread: ui. Owns its entries.
#include "core/StateHistory.h"

namespace VELMOR {

void StateHistory::Push(const std::string& text) {
  if (!mEntries.empty() && mIndex < Count() - 1) {
    // The sizes are subtracted while the entries still exist, which keeps mBytes equal to the sum
    // over mEntries.
    for (size_t i = static_cast<size_t>(mIndex) + 1; i < mEntries.size(); ++i) mBytes -= mEntries[i]->size();
    mEntries.erase(mEntries.begin() + mIndex + 1, mEntries.end());
  }
  // With the redo tail gone, back() is the current entry. With A, B, C and B current, pushing B
  // drops C, appends nothing and leaves B current.
  if (mEntries.empty() || *mEntries.back() != text) {
    mEntries.push_back(std::make_shared<const std::string>(text));
    mBytes += text.size();
  }
  while (mEntries.size() > 1 && (mEntries.size() > MaxEntries || mBytes > MaxBytes)) DropOldest();
  // DropOldest shifts the entries without touching mIndex, so the index is set only after
  // trimming.
  mIndex = Count() - 1;
}

void StateHistory::DropOldest() {
  mBytes -= mEntries.front()->size();
  mEntries.erase(mEntries.begin());
}

StateHistory::Entry StateHistory::Undo() {
  if (!CanUndo()) return nullptr;
  --mIndex;
  return mEntries[static_cast<size_t>(mIndex)];
}

StateHistory::Entry StateHistory::Redo() {
  if (!CanRedo()) return nullptr;
  ++mIndex;
  return mEntries[static_cast<size_t>(mIndex)];
}

StateHistory::Entry StateHistory::Current() const {
  if (mEntries.empty()) return nullptr;
  return mEntries[static_cast<size_t>(mIndex)];
}

}  // namespace VELMOR
