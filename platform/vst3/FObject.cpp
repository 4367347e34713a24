// Reference counting and the name-based class test of FObject.
// Thread: any.
#include "platform/vst3/FObject.h"

#include <cstring>

namespace Steinberg {

// Implements the shared lifetime rule: an object starts with one reference, a successful query
// adds one, and the release that reaches zero deletes it.
tresult FObject::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (IidEqual(iid, FUnknown::iid.data)) {
    addRef();
    *obj = static_cast<FUnknown*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 FObject::addRef() { return ++mRefCount; }

uint32 FObject::release() {
  // Keep the count in a local, because the member is gone after the delete.
  const uint32 left = --mRefCount;
  if (left == 0) delete this;
  return left;
}

bool FObject::NameIs(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

bool FObject::isTypeOf(const char* name, bool) const { return NameIs(name, "FObject"); }

}  // namespace Steinberg
