// An attribute list (integers, floats, UTF-16 strings, binary blobs by key)
// answering IAttributeList. Thread: any, one at a time. Owns its values.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/vst3/FObject.h"
#include "platform/vst3/VstController.h"

namespace Steinberg::Vst {

class HostAttributeList : public FObject, public IAttributeList {
 public:
  const char* isA() const override { return "HostAttributeList"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "HostAttributeList") || (askBaseClass && FObject::isTypeOf(name, true));
  }

  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }

  tresult setInt(AttrID id, int64 value) override;
  tresult getInt(AttrID id, int64& value) override;
  tresult setFloat(AttrID id, double value) override;
  tresult getFloat(AttrID id, double& value) override;
  tresult setString(AttrID id, const TChar* string) override;
  tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
  tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
  tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

  // Largest getString buffer size (bytes) asked for so far (tests).
  uint32 largestStringRequest() const { return mLargestStringRequest; }

 private:
  // The stored value of that id when it holds a T, else null.
  template <typename T>
  const T* Find(AttrID id) const {
    const auto it = mValues.find(id);
    return it == mValues.end() ? nullptr : std::get_if<T>(&it->second);
  }

  using Value = std::variant<int64, double, std::u16string, std::vector<uint8>>;
  std::map<std::string, Value> mValues;
  uint32 mLargestStringRequest = 0;
};

}  // namespace Steinberg::Vst
