// The wave-table switch's edit state as the state text keeps it.
// Thread: any.
#include "core/WaveEditState.h"

#include <cmath>
#include <cstdint>
#include <exception>

#include "foundation/Storage.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

// Converts the wave-table switch's edit state to its text element and back. Reading gathers the
// numbers through ReadInt, which tells a missing element from an unreadable one, and gives up the
// whole record if one is unreadable. Device and Wave are written even at -1, whereas the type
// appears only when it is set. An unset DesignerOpen is written as closed, so it reads back as
// false rather than unset.
std::string WaveEditState::Text() const {
  std::string content;
  if (DeviceType) content += Tag("DeviceType", ToStringFixed(*DeviceType));
  content += Tag("CEWT", ToStringFixed(Device));
  content += Tag("CEW", ToStringFixed(Wave));
  content += Tag("WaveDesignerIsOpen", BoolToString(DesignerOpen.value_or(false)));
  return Tag("WaveTableEditState", content);
}

namespace {

enum class Field { Missing, Read, Unreadable };

// A present element must hold a finite whole number within the int range.
Field ReadInt(const StorageItem& item, std::string_view text, std::string_view name, int& out) {
  const StorageItem* element = item.Find(name, false);
  if (element == nullptr) return Field::Missing;
  double value = 0.0;
  try {
    // The conversion may throw on text that is no number; that counts as unreadable, not as
    // missing.
    value = ToDouble(element->GetContent(text, false));
  } catch (const std::exception&) {
    return Field::Unreadable;
  }
  const double t = std::trunc(value);
  // The range test must come before the cast, because converting an out-of-range double to int is
  // undefined. Fractions were already cut toward zero, so 2.9 gives 2.
  if (!std::isfinite(t) || t < INT32_MIN || t > INT32_MAX) return Field::Unreadable;
  out = static_cast<int>(t);
  return Field::Read;
}

}  // namespace

std::optional<WaveEditState> WaveEditState::Read(std::string_view text) {
  const StorageItem root = StorageProcessor::Process(text);
  const StorageItem* state = root.Find("WaveTableEditState", false);
  // The text may be the enclosing element or just its content.
  const StorageItem& item = state != nullptr ? *state : root;
  // Every number is read before anything is taken.
  WaveEditState read;
  int type = 0, open = 0;
  const Field typeField = ReadInt(item, text, "DeviceType", type);
  const Field deviceField = ReadInt(item, text, "CEWT", read.Device);
  const Field waveField = ReadInt(item, text, "CEW", read.Wave);
  const Field openField = ReadInt(item, text, "WaveDesignerIsOpen", open);
  // One bad number rejects everything: a good "CEWT" beside an unreadable "CEW" still yields
  // nothing, so the caller keeps its old state.
  for (Field field : {typeField, deviceField, waveField, openField})
    if (field == Field::Unreadable) return std::nullopt;
  if (typeField == Field::Read) read.DeviceType = type;
  // Left empty when the element is missing, so a caller can keep its own open flag.
  if (openField == Field::Read) read.DesignerOpen = open != 0;
  return read;
}

}  // namespace VELMOR
