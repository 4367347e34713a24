// Reference-counted base object of the VST 3 helper classes, with the
// name-based class test (isA / isTypeOf) that replaces run-time type queries.
// Thread: any. addRef/release are atomic; the last release deletes the object.
#pragma once

#include <atomic>

#include "platform/vst3/VstBase.h"

namespace Steinberg {

class FObject : public FUnknown {
 public:
  FObject() = default;
  FObject(const FObject&) = delete;
  FObject& operator=(const FObject&) = delete;
  virtual ~FObject() = default;

  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override;
  uint32 release() override;
  uint32 refCount() const { return mRefCount.load(); }

  // The class name, and whether this object is of the named class (or, with
  // askBaseClass, of one of its bases). Every subclass overrides both.
  virtual const char* isA() const { return "FObject"; }
  virtual bool isTypeOf(const char* name, bool askBaseClass = true) const;

 protected:
  static bool NameIs(const char* a, const char* b);

 private:
  std::atomic<uint32> mRefCount{1};
};

// Answers an interface id for one sub-object: addRef and store on match.
template <class I, class T>
inline bool QueryAs(T* self, const TUID iid, void** obj) {
  if (!IidEqual(iid, I::iid.data)) return false;
  I* p = static_cast<I*>(self);
  p->addRef();
  *obj = p;
  return true;
}

// Holds one reference to an interface and releases it when reset or destroyed.
template <class I>
class IPtr {
 public:
  IPtr() = default;
  IPtr(I* p, bool addRef = true) : mPtr(p) {
    if (mPtr && addRef) mPtr->addRef();
  }
  IPtr(const IPtr& o) : IPtr(o.mPtr) {}
  IPtr& operator=(const IPtr& o) {
    reset(o.mPtr);
    return *this;
  }
  ~IPtr() { reset(); }
  void reset(I* p = nullptr, bool addRef = true) {
    if (p && addRef) p->addRef();
    I* old = mPtr;
    mPtr = p;
    if (old) old->release();
  }
  I* get() const { return mPtr; }
  I* operator->() const { return mPtr; }
  explicit operator bool() const { return mPtr != nullptr; }

 private:
  I* mPtr = nullptr;
};

// Queries `unknown` for I; returns an owning pointer (empty when refused).
template <class I>
inline IPtr<I> QueryFrom(FUnknown* unknown) {
  if (unknown == nullptr) return {};
  void* obj = nullptr;
  if (unknown->queryInterface(I::iid.data, &obj) != kResultOk || obj == nullptr) return {};
  return IPtr<I>(static_cast<I*>(obj), false);
}

}  // namespace Steinberg
