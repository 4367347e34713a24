// The draw adjuster's stored settings and their text.
// Thread: any (see the header).
#include "foundation/DrawAdjusterSettings.h"

#include <cmath>
#include <limits>

#include "foundation/StringUtils.h"

namespace VELMOR {

std::string DrawAdjusterSettings::WriteState() const {
  return Tag("ModeA", BoolToString(ModeA)) + Tag("OnWeight", ToStringFixed(OnWeight)) +
         Tag("OffWeight", ToStringFixed(OffWeight)) + Tag("IsOn", BoolToString(IsOn)) +
         Tag("OnLocked", BoolToString(OnLocked));
}

bool DrawAdjusterSettings::ReadState(const StorageItem& node, std::string_view text) {
  bool sound = true;
  // A present element that holds no finite number keeps the field.
  auto read = [&](std::string_view name, double current) {
    const StorageItem* item = node.Find(name, false);
    if (item == nullptr) return current;
    const double v = item->GetFiniteDouble(text, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(v)) {
      sound = false;
      return current;
    }
    return v;
  };
  // A weight beyond the floats would turn infinite: it is refused as well.
  auto readWeight = [&](std::string_view name, float current) {
    const float v = static_cast<float>(read(name, current));
    if (std::isfinite(v)) return v;
    sound = false;
    return current;
  };
  ModeA = read("ModeA", ModeA ? 1.0 : 0.0) != 0.0;
  OnWeight = readWeight("OnWeight", OnWeight);
  OffWeight = readWeight("OffWeight", OffWeight);
  IsOn = read("IsOn", IsOn ? 1.0 : 0.0) != 0.0;
  OnLocked = read("OnLocked", OnLocked ? 1.0 : 0.0) != 0.0;
  return sound;
}

}  // namespace VELMOR
