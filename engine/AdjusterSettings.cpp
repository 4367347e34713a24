// The stored settings of a draw adjuster and their text.
// Thread: ui.
#include "engine/AdjusterSettings.h"

#include "engine/DeviceTextNumbers.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

// Writes a draw adjuster's settings as a run of sibling tags and reads them back by name;
// RoundMarker is left out.
std::string AdjusterSettings::WriteState() const {
  return Tag("ModeA", BoolToString(ModeA)) + Tag("OnWeight", ToStringFixed(OnWeight)) +
         Tag("OffWeight", ToStringFixed(OffWeight)) + Tag("IsOn", BoolToString(IsOn)) +
         Tag("OnLocked", BoolToString(OnLocked));
}

void AdjusterSettings::ReadState(const StorageItem& item, std::string_view text) {
  using namespace DeviceTextNumbers;
  // The order matters when content throws: a bad OffWeight leaves ModeA and OnWeight already read,
  // IsOn and OnLocked untouched.
  if (const auto v = Flag(item.Find("ModeA"), text)) ModeA = *v;
  if (const auto v = Float(item.Find("OnWeight"), text)) OnWeight = *v;
  if (const auto v = Float(item.Find("OffWeight"), text)) OffWeight = *v;
  if (const auto v = Flag(item.Find("IsOn"), text)) IsOn = *v;
  if (const auto v = Flag(item.Find("OnLocked"), text)) OnLocked = *v;
}

}  // namespace VELMOR
