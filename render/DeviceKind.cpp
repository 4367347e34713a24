// The lookups of a list of device kinds.
// Thread: any.
#include "render/DeviceKind.h"

#include <algorithm>
#include <utility>

namespace VELMOR {

// Lookups scan the list from the front, so the first record wins where two share a type or tag.
// The pointer returned leads into the list itself and can dangle once records are added or
// removed. Tag and TypeOf turn a miss into an empty string or None.
const DeviceKind* DeviceKinds::Find(int type) const {
  const auto found = std::find_if(list.begin(), list.end(), [type](const DeviceKind& k) { return k.type == type; });
  return found != list.end() ? &*found : nullptr;
}

// Adding const selects the overload above; without it this would call itself forever.
DeviceKind* DeviceKinds::Find(int type) { return const_cast<DeviceKind*>(std::as_const(*this).Find(type)); }

const DeviceKind* DeviceKinds::FindTag(std::string_view tag) const {
  const auto found = std::find_if(list.begin(), list.end(), [tag](const DeviceKind& k) { return k.tag == tag; });
  return found != list.end() ? &*found : nullptr;
}

std::string DeviceKinds::Tag(int type) const {
  const DeviceKind* kind = Find(type);
  return kind != nullptr ? std::string(kind->tag) : std::string();
}

ThumpkinDevice::Type DeviceKinds::TypeOf(std::string_view tag) const {
  const DeviceKind* kind = FindTag(tag);
  return kind != nullptr ? kind->type : ThumpkinDevice::None;
}

}  // namespace VELMOR
