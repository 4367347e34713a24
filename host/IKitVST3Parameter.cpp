// VST 3 parameter objects over the framework parameters, and the bypass switch.
// Thread: ui.
#include "host/IKitVST3Parameter.h"

#include <cmath>

#include "host/IKitVST3Tables.h"
#include "platform/vst3/VstText.h"

namespace ikit {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The host's copy starts at the default value, not at the framework parameter's present one.
// IKitVST3::InformHostOfAllParams is what brings the two into step.
IKitVST3Parameter::IKitVST3Parameter(IParam* param, ParamID tag, UnitID unitId) : mParam(param) {
  info = ParameterInfo{};
  precision = 4;
  valueNormalized = 0.0;
  // Names are UTF-8; the host reads UTF-16 (at most 127 units and the NUL).
  CopyUtf8ToUtf16(info.title, 128, param->GetName());
  // The unit label is left out when the present value, cut to a whole number, has a display text
  // of its own: 2.7 is looked up as 2, and if that has a name, units stays empty.
  const char* named = param->GetDisplayText(std::trunc(param->Value()));
  CopyUtf8ToUtf16(info.units, 128, (named != nullptr && named[0] != '\0') ? "" : param->GetLabel());
  precision = param->GetDisplayPrecision();
  // VST 3 counts steps, not values: a range of 0 to 3 gives 3 steps for four values, and 0 means
  // continuous.
  info.stepCount = param->Type() == IParam::kTypeDouble ? 0 : static_cast<int32>(param->GetMax() - param->GetMin());
  info.flags = param->CanAutomate() ? ParameterInfo::kCanAutomate : 0;
  if (param->Type() == IParam::kTypeEnum) info.flags |= ParameterInfo::kIsList;
  info.defaultNormalizedValue = param->GetDefaultValue(true);
  valueNormalized = info.defaultNormalizedValue;
  info.id = tag;
  info.unitId = unitId;
}

void IKitVST3Parameter::toString(ParamValue normalized, String128 string) const {
  HeapString text;
  mParam->FormatDisplayText(normalized, true, text, true);
  CopyUtf8ToUtf16(string, 128, text.Get() ? text.Get() : "");
}

// A null string is looked up as empty text, and at most 128 units are read. LookupDisplayText
// gives a plain value, so it still has to be normalized.
bool IKitVST3Parameter::fromString(const TChar* string, ParamValue& normalized) const {
  const std::string text = string ? Utf16ToUtf8(std::u16string_view(string, Utf16Length(string, 128))) : "";
  normalized = mParam->ToNormalized(mParam->LookupDisplayText(text.c_str()));
  return true;
}

ParamValue IKitVST3Parameter::toPlain(ParamValue normalized) const { return mParam->FromNormalized(normalized); }

ParamValue IKitVST3Parameter::toNormalized(ParamValue plain) const { return mParam->ToNormalized(plain); }

IKitVST3BypassParameter::IKitVST3BypassParameter()
    : StringListParameter(u"Bypass", vst3::kBypassParamTag, nullptr,
                          ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass, 0) {
  // The order sets the meaning: "off" is index 0 (normalized 0) and "on" is index 1 (normalized
  // 1), which ProcessParameterChanges tells apart with its 0.5 threshold.
  appendString(u"off");
  appendString(u"on");
  precision = 4;
  info.defaultNormalizedValue = 0;
  valueNormalized = 0;
}

}  // namespace ikit
