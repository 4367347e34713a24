// Parameter objects of the VST 3 helper layer: a parameter (information record
// and normalized value), a string-list parameter, and the container with its
// tag index. Thread: ui/setup (host edit-controller calls); not the audio thread.
// The container owns its parameters (one reference each).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/vst3/FObject.h"
#include "platform/vst3/VstController.h"

namespace Steinberg::Vst {

class Parameter : public FObject {
 public:
  Parameter();
  explicit Parameter(const ParameterInfo& info);

  const char* isA() const override { return "Parameter"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "Parameter") || (askBaseClass && FObject::isTypeOf(name, true));
  }

  virtual const ParameterInfo& getInfo() const { return info; }
  virtual ParameterInfo& getInfo() { return info; }
  virtual void setUnitID(UnitID id) { info.unitId = id; }
  virtual UnitID getUnitID() { return info.unitId; }
  virtual ParamValue getNormalized() const { return valueNormalized; }
  // Clamps to 0..1; true when the value changed.
  virtual bool setNormalized(ParamValue v);
  // Text of a normalized value: the plain value with `precision` decimals.
  virtual void toString(ParamValue valueNormalized, String128 string) const;
  virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
  virtual ParamValue toPlain(ParamValue valueNormalized) const;
  virtual ParamValue toNormalized(ParamValue plainValue) const;
  virtual int32 getPrecision() const { return precision; }
  virtual void setPrecision(int32 p) { precision = p; }

 protected:
  ParameterInfo info{};
  ParamValue valueNormalized = 0.0;
  int32 precision = 4;
};

// A list parameter: entry i of n has the normalized value i / (n - 1).
class StringListParameter : public Parameter {
 public:
  StringListParameter(const char16* title, ParamID tag, const char16* units = nullptr,
                      int32 flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                      UnitID unitId = kRootUnitId);
  const char* isA() const override { return "StringListParameter"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override {
    return NameIs(name, "StringListParameter") || (askBaseClass && Parameter::isTypeOf(name, true));
  }
  void appendString(const std::u16string& text);
  void toString(ParamValue valueNormalized, String128 string) const override;
  bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
  ParamValue toPlain(ParamValue valueNormalized) const override;
  ParamValue toNormalized(ParamValue plainValue) const override;

 private:
  std::vector<std::u16string> mStrings;
};

class ParameterContainer {
 public:
  ParameterContainer() = default;
  ParameterContainer(const ParameterContainer&) = delete;
  ParameterContainer& operator=(const ParameterContainer&) = delete;
  ~ParameterContainer() { removeAll(); }

  // Takes over the caller's reference. Returns the parameter.
  Parameter* addParameter(Parameter* p);
  Parameter* getParameter(ParamID tag) const;
  Parameter* getParameterByIndex(int32 index) const;
  int32 getParameterCount() const { return static_cast<int32>(mParams.size()); }
  void removeAll();

 private:
  std::vector<Parameter*> mParams;
  std::map<ParamID, size_t> mIndexByTag;
};

}  // namespace Steinberg::Vst
