// The class factory of the helper layer: answers IPluginFactory, 2 and 3 from
// one list of registered classes, each with its creation function.
// Thread: setup (the host's main thread; no lock; instance creation serialises itself).
// Owns the class records and one reference to the host context.
#pragma once

#include <string>
#include <vector>

#include "platform/vst3/FObject.h"

namespace Steinberg {

class CPluginFactory : public FObject, public IPluginFactory3 {
 public:
  // Creates an object and returns the interface the host asked for through
  // `obj` with one reference; answers kResultOk or kNoInterface.
  using CreateFunction = FUnknown* (*)(void* context);

  explicit CPluginFactory(const PFactoryInfo& info);
  ~CPluginFactory() override;

  const char* isA() const override { return "CPluginFactory"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "CPluginFactory") || (askBaseClass && FObject::isTypeOf(name, true));
  }

  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override { return FObject::addRef(); }
  uint32 release() override { return FObject::release(); }

  // Registers a class. The factory answers its texts as given (8-bit fields
  // truncated without NUL when full; 16-bit fields converted from UTF-8).
  bool registerClass(const PClassInfo2& info, CreateFunction create, void* context = nullptr);

  tresult getFactoryInfo(PFactoryInfo* info) override;
  int32 countClasses() override { return static_cast<int32>(mClasses.size()); }
  tresult getClassInfo(int32 index, PClassInfo* info) override;
  tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
  tresult getClassInfo2(int32 index, PClassInfo2* info) override;
  tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  tresult setHostContext(FUnknown* context) override;

  FUnknown* hostContext() const { return mHostContext.get(); }

 private:
  // The record of the class at `index`; null when there is none.
  const PClassInfo2* ClassAt(int32 index) const;

  struct ClassEntry {
    PClassInfo2 info;
    CreateFunction create;
    void* context;
  };
  PFactoryInfo mInfo;
  std::vector<ClassEntry> mClasses;
  IPtr<FUnknown> mHostContext;
};

}  // namespace Steinberg
