// The host's view of one framework parameter (ikit::IKitVST3Parameter) and the
// bypass switch published by plug-ins that are not instruments
// (ikit::IKitVST3BypassParameter).
// Thread: ui (edit-controller calls, state restore). The framework parameter
// is not owned: it outlives this object.
#pragma once

#include "foundation/IParam.h"
#include "platform/vst3/VstParameter.h"

namespace ikit {

class IKitVST3Parameter : public Steinberg::Vst::Parameter {
 public:
  IKitVST3Parameter(IParam* param, Steinberg::Vst::ParamID tag, Steinberg::Vst::UnitID unitId);

  const char* isA() const override { return "IKitVST3Parameter"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "IKitVST3Parameter") || (askBaseClass && Parameter::isTypeOf(name, true));
  }

  // The framework parameter's display text, converted from UTF-8.
  void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
  // Display text lookup first, else a number; always true.
  bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;

  IParam* framework() const { return mParam; }

 private:
  IParam* mParam;
};

class IKitVST3BypassParameter : public Steinberg::Vst::StringListParameter {
 public:
  IKitVST3BypassParameter();
  const char* isA() const override { return "IKitVST3BypassParameter"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "IKitVST3BypassParameter") || (askBaseClass && StringListParameter::isTypeOf(name, true));
  }
};

}  // namespace ikit
