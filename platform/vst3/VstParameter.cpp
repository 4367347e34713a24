// Parameter objects of the VST 3 helper layer and their container.
// Thread: ui/setup. The container owns one reference per parameter.
#include "platform/vst3/VstParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/vst3/VstText.h"

namespace Steinberg::Vst {

// Implements parameters that translate between the host's normalized 0..1 values, plain values and
// text, plus the container that owns them. The text methods go through toPlain and toNormalized,
// which are virtual, so a subclass changes the mapping in one place. StringListParameter replaces
// the numeric mapping with positions in its list of strings. The container keeps insertion order
// in a vector and finds tags through a map of vector positions.
Parameter::Parameter() = default;

Parameter::Parameter(const ParameterInfo& i) : info(i), valueNormalized(i.defaultNormalizedValue) {}

// The clamp comes before the comparison, so setting 1.5 on a parameter already at 1.0 returns
// false.
bool Parameter::setNormalized(ParamValue v) {
  v = std::clamp(v, 0.0, 1.0);
  if (v == valueNormalized) return false;
  valueNormalized = v;
  return true;
}

void Parameter::toString(ParamValue normalized, String128 string) const {
  char text[64];
  // A negative precision would make printf fall back to six decimals, hence the lower bound.
  std::snprintf(text, sizeof text, "%.*f", std::clamp(precision, 0, 16), toPlain(normalized));
  CopyUtf8ToUtf16(string, 128, text);
}

bool Parameter::fromString(const TChar* string, ParamValue& normalized) const {
  const std::string text = Utf16ToUtf8(std::u16string_view(string, Utf16Length(string, 128)));
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Nothing numeric at the start means failure, with normalized left untouched. Trailing text is
  // accepted: "12 dB" reads as 12.
  if (end == text.c_str()) return false;
  normalized = toNormalized(v);
  return true;
}

ParamValue Parameter::toPlain(ParamValue normalized) const {
  // Splits 0..1 into stepCount + 1 equal ranges. With 3 steps, 0.5 gives floor(2.0) = 2, and 1.0
  // gives 4, which the minimum brings back to 3.
  if (info.stepCount > 0) return std::min<double>(info.stepCount, std::floor(normalized * (info.stepCount + 1)));
  return normalized;
}

ParamValue Parameter::toNormalized(ParamValue plain) const {
  if (info.stepCount > 0) return std::clamp(plain / info.stepCount, 0.0, 1.0);
  return plain;
}

StringListParameter::StringListParameter(const char16* title, ParamID tag, const char16* units, int32 flags,
                                         UnitID unitId) {
  info.id = tag;
  CopyUtf16(info.title, 128, std::u16string_view(title ? title : u""));
  CopyUtf16(info.units, 128, std::u16string_view(units ? units : u""));
  info.flags = flags;
  info.unitId = unitId;
  // Marks an empty list; appendString makes it 0 for the first entry and 1 for the second.
  info.stepCount = -1;
}

void StringListParameter::appendString(const std::u16string& text) {
  mStrings.push_back(text);
  // Appending shifts the normalized position of earlier entries: entry 1 is at 1.0 in a list of
  // two but at 0.5 in a list of three. The stored value is not rescaled.
  info.stepCount = static_cast<int32>(mStrings.size()) - 1;
}

void StringListParameter::toString(ParamValue normalized, String128 string) const {
  const auto index = static_cast<size_t>(toPlain(normalized));
  CopyUtf16(string, 128, index < mStrings.size() ? std::u16string_view(mStrings[index]) : std::u16string_view());
}

bool StringListParameter::fromString(const TChar* string, ParamValue& normalized) const {
  const std::u16string_view text(string, Utf16Length(string, 128));
  // Needs an exact match; among duplicates the first wins.
  for (size_t i = 0; i < mStrings.size(); ++i) {
    if (mStrings[i] == text) {
      normalized = toNormalized(static_cast<double>(i));
      return true;
    }
  }
  return false;
}

ParamValue StringListParameter::toPlain(ParamValue normalized) const {
  if (info.stepCount <= 0) return 0;
  // Rounds to the nearest entry, unlike the base class. With three entries, 0.3 gives floor(0.6 +
  // 0.5) = 1, where equal ranges would give 0.
  return std::min<double>(info.stepCount, std::floor(std::clamp(normalized, 0.0, 1.0) * info.stepCount + 0.5));
}

ParamValue StringListParameter::toNormalized(ParamValue plain) const {
  if (info.stepCount <= 0) return 0;
  return std::clamp(plain / info.stepCount, 0.0, 1.0);
}

Parameter* ParameterContainer::addParameter(Parameter* p) {
  if (p == nullptr) return nullptr;
  // Read before push_back, the size is the new element's position. A repeated tag redirects the
  // lookup to the newer parameter, while the older one stays reachable by index.
  mIndexByTag[p->getInfo().id] = mParams.size();
  mParams.push_back(p);
  return p;
}

Parameter* ParameterContainer::getParameter(ParamID tag) const {
  const auto it = mIndexByTag.find(tag);
  return it == mIndexByTag.end() ? nullptr : mParams[it->second];
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return mParams[static_cast<size_t>(index)];
}

void ParameterContainer::removeAll() {
  // Drops the container's own reference; a parameter referenced elsewhere lives on.
  for (Parameter* p : mParams) p->release();
  mParams.clear();
  mIndexByTag.clear();
}

}  // namespace Steinberg::Vst
