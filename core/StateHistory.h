// StateHistory: the undo history of one compare slot: the committed plug-in
// state texts, oldest first, and the position of the current one. A commit
// after undo moves drops the entries redo could have reached; a commit equal
// to the newest entry adds nothing. The history is capped by entry count and
// by the bytes of its texts: the oldest entries go first, the newest is
// always kept. Entries are shared and never change, so handing one to a
// loader or a compare slot copies no list.
// Thread: ui. Owns its entries (shared with whoever holds one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VELMOR {

class StateHistory {
 public:
  using Entry = std::shared_ptr<const std::string>;

  static constexpr size_t kMaxEntries = 100;
  static constexpr size_t kMaxBytes = size_t{64} << 20;  // 64 MiB of state text

  // Commits a text: entries after the current one are dropped, the text is
  // appended unless it equals the newest entry byte for byte, the oldest
  // entries go while the caps are exceeded, and the newest becomes current.
  void Push(const std::string& text);

  bool CanUndo() const { return mIndex >= 1; }
  bool CanRedo() const { return !mEntries.empty() && mIndex < Count() - 1; }
  // One step back or forward; the entry to load, or null (and no move) when
  // the step is not available. Loading it must not push it again.
  Entry Undo();
  Entry Redo();
  // The current entry; null while the history is empty.
  Entry Current() const;

  int32_t Count() const { return static_cast<int32_t>(mEntries.size()); }
  int32_t Index() const { return mIndex; }
  size_t Bytes() const { return mBytes; }
  const std::vector<Entry>& Entries() const { return mEntries; }

  // The caps (tests and owners with other needs may lower them; at least one
  // entry is always kept).
  size_t MaxEntries = kMaxEntries;
  size_t MaxBytes = kMaxBytes;

 private:
  void DropOldest();

  std::vector<Entry> mEntries;  // oldest first
  int32_t mIndex = 0;           // 0 <= mIndex < Count() while not empty
  size_t mBytes = 0;            // sum of the entries' sizes
};

}  // namespace VELMOR
