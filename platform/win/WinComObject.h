// The IUnknown side of the stand-in's COM objects: QueryInterface for IUnknown
// and one interface, and a reference count that starts at 1 and deletes the
// object at 0. Thread: any, one at a time (the count is not atomic); the object owns itself.
#pragma once

#include "platform/win/WinOle.h"

namespace standin::win {

template <class Interface, const IID& InterfaceId>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == InterfaceId) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override {
    const ULONG n = --mRefs;
    if (!n) delete this;
    return n;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  ULONG mRefs = 1;
};

}  // namespace standin::win
