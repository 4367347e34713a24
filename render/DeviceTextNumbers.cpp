// Numbers of the device texts.
// Thread: any.
#include "render/DeviceTextNumbers.h"

#include <cmath>
#include <exception>
#include <limits>
#include <vector>

namespace VELMOR {
namespace DeviceTextNumbers {

// Turns an element's content into a number or nothing. Finite does the reading, and the other
// three narrow its result to an int range, a float or a flag, so whatever it refuses is absent for
// them too. The length is checked before the content is copied.
std::optional<double> Finite(const StorageItem* item, std::string_view text) {
  if (item == nullptr) return std::nullopt;
  if (item->ContentLength(false) > StorageItem::kLongestNumberText) return std::nullopt;  // not even copied
  const std::string content = item->GetContent(text, false);
  if (content.empty()) return std::nullopt;
  double value = 0.0;
  try {
    value = ToDouble(content);
  } catch (const std::exception&) {
    return std::nullopt;  // no number, or beyond a double's range
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> IntIn(const StorageItem* item, std::string_view text, int low, int high) {
  const std::optional<double> value = Finite(item, text);
  if (!value) return std::nullopt;
  // Truncated before the range check: for 0 to 3, 3.9 gives 3 and -0.5 gives 0, but 4.0 gives
  // nothing.
  const double whole = std::trunc(*value);
  if (whole < low || whole > high) return std::nullopt;
  return static_cast<int>(whole);
}

std::optional<float> Float(const StorageItem* item, std::string_view text) {
  const std::optional<double> value = Finite(item, text);
  // Checked before the cast, which is undefined for a value beyond float's range, such as 1e39.
  if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*value);
}

std::optional<bool> Flag(const StorageItem* item, std::string_view text) {
  const std::optional<double> value = Finite(item, text);
  if (!value) return std::nullopt;
  // Not truncated first, so 0.5 is true.
  return *value != 0.0;
}

}  // namespace DeviceTextNumbers

}  // namespace VELMOR
