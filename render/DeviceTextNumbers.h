// Numbers of the device texts (device tree, device base state, lanes): the
// content of an element read as a number, where content that is no number,
// a number beyond a double's range and a number the field cannot hold (not
// finite, or outside the field's range) count as absent, so the field keeps
// its default.
// Thread: any (pure). Owns nothing.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/Storage.h"
#include "foundation/TagRepair.h"  // IsWholeTagText

namespace VELMOR {

// A device text that cannot be read; the reader that catches it keeps what
// was there before the read.
class DeviceTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace DeviceTextNumbers {

// The finite number of `item` (may be null); nothing when the item is
// missing or empty, its content is longer than a number's text can be or
// starts with no number, or the number is beyond a double's range or not
// finite. Never throws.
std::optional<double> Finite(const StorageItem* item, std::string_view text);
// The number truncated to an int when it lies in [low, high]; otherwise
// nothing (as for Finite).
std::optional<int> IntIn(const StorageItem* item, std::string_view text, int low, int high);
// The number as a float when a float holds it (finite); otherwise nothing.
std::optional<float> Float(const StorageItem* item, std::string_view text);
// Not 0; nothing when absent or not finite.
std::optional<bool> Flag(const StorageItem* item, std::string_view text);

// Runs `read` on the child element `name` of `item` when there is one. An
// element its reader cannot read (the reader throws) leaves whatever the
// reader would have set as it was; the other elements are read on their own.
template <typename Read>
void ReadElement(const StorageItem& item, const char* name, const Read& read) {
  const StorageItem* element = item.Find(name);
  if (element == nullptr) return;
  try {
    read(*element);
  } catch (const std::exception&) {
  }
}

}  // namespace DeviceTextNumbers

}  // namespace VELMOR
