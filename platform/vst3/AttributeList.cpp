// The attribute list. Thread: any, one at a time.
#include "platform/vst3/AttributeList.h"

#include <algorithm>

#include "platform/vst3/VstText.h"

namespace Steinberg::Vst {

// Stores tagged values under string keys and hands them back by type. A setter replaces whatever
// the key held, including a value of another type; a getter succeeds only when the stored type
// matches, else it returns kResultFalse and leaves the caller's output alone. Null keys are
// refused with kInvalidArgument.
tresult HostAttributeList::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (QueryAs<IAttributeList>(this, iid, obj)) return kResultOk;
  // FUnknown is reachable through both bases, so the cast below picks the IAttributeList one,
  // giving the same pointer as a query for that interface.
  if (IidEqual(iid, FUnknown::iid.data)) {
    addRef();
    *obj = static_cast<IAttributeList*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

tresult HostAttributeList::setInt(AttrID id, int64 value) {
  if (id == nullptr) return kInvalidArgument;
  mValues[id] = value;
  return kResultTrue;
}

tresult HostAttributeList::getInt(AttrID id, int64& value) {
  if (id == nullptr) return kInvalidArgument;
  const int64* stored = Find<int64>(id);
  if (stored == nullptr) return kResultFalse;
  value = *stored;
  return kResultTrue;
}

tresult HostAttributeList::setFloat(AttrID id, double value) {
  if (id == nullptr) return kInvalidArgument;
  mValues[id] = value;
  return kResultTrue;
}

tresult HostAttributeList::getFloat(AttrID id, double& value) {
  if (id == nullptr) return kInvalidArgument;
  const double* stored = Find<double>(id);
  if (stored == nullptr) return kResultFalse;
  value = *stored;
  return kResultTrue;
}

tresult HostAttributeList::setString(AttrID id, const TChar* string) {
  if (id == nullptr || string == nullptr) return kInvalidArgument;
  size_t n = 0;
  while (string[n] != 0) ++n;
  mValues[id] = std::u16string(string, n);
  return kResultTrue;
}

tresult HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
  if (id == nullptr || string == nullptr) return kInvalidArgument;
  // Recorded before the lookup, so requests that find nothing count as well.
  mLargestStringRequest = std::max(mLargestStringRequest, sizeInBytes);
  const std::u16string* stored = Find<std::u16string>(id);
  const size_t units = sizeInBytes / sizeof(TChar);
  // Ruling out zero units keeps units - 1 below from wrapping around.
  if (stored == nullptr || units == 0) return kResultFalse;
  const std::u16string& text = *stored;
  // Truncates silently: a 10-byte buffer holds 5 units, so at most 4 characters and the terminator
  // are written.
  const size_t n = std::min(units - 1, text.size());
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), string);
  string[n] = 0;
  return kResultTrue;
}

tresult HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
  if (id == nullptr || (data == nullptr && sizeInBytes > 0)) return kInvalidArgument;
  const auto* p = static_cast<const uint8*>(data);
  // Null data with size 0 is allowed and stores an empty blob.
  mValues[id] = std::vector<uint8>(p, p + sizeInBytes);
  return kResultTrue;
}

tresult HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
  if (id == nullptr) return kInvalidArgument;
  const std::vector<uint8>* bytes = Find<std::vector<uint8>>(id);
  if (bytes == nullptr) return kResultFalse;
  // Lends the stored bytes without copying; the pointer lasts until this key is set again or the
  // list is destroyed.
  data = bytes->data();
  sizeInBytes = static_cast<uint32>(bytes->size());
  return kResultTrue;
}

}  // namespace Steinberg::Vst
