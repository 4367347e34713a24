// ikit::IParam: one host-automatable parameter: value, range, step, default,
// display precision, flags, names and the shape that maps values to 0..1.
// Thread: any for the value, which is atomic and may be read and written on
// every thread (audio included: the value accessors are lock- and
// allocation-free); everything else is written once while the plug-in object
// is built. Owns its shape, display function and display texts.
// Header-only; the graphics controls and the plug-in bases share it.
#pragma once

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>

#include "foundation/HeapBuffer.h"

namespace ikit {

class IParam {
 public:
  enum EParamType : int32_t { kTypeNone = 0, kTypeBool = 1, kTypeInt = 2, kTypeEnum = 3, kTypeDouble = 4 };
  enum EFlags : int32_t {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1,  // the host must not automate it
    kFlagStepped = 2,         // values are rounded to a multiple of the step
    kFlagNegateDisplay = 4,   // texts show -value; typed numbers are negated back
    kFlagSignDisplay = 8,     // "+" on non-zero values
  };
  static constexpr int32_t kUnitCustom = 21;
  static constexpr int kTextSize = 32;  // name, label, group and display texts, NUL included

  using DisplayFunc = std::function<void(double value, HeapString& text)>;

  // Maps between a value and its normalised form 0..1.
  class Shape {
   public:
    virtual ~Shape() = default;
    virtual Shape* Clone() const = 0;  // the caller owns the copy
    virtual void Init(const IParam&) {}
    virtual int GetDisplayType() const { return 0; }
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  class ShapeLinear : public Shape {
   public:
    Shape* Clone() const override { return new ShapeLinear(*this); }
    double NormalizedToValue(double n, const IParam& p) const override { return p.mMin + n * (p.mMax - p.mMin); }
    // A range of zero width (only possible with a step of 0) maps to 0
    // instead of dividing by zero.
    double ValueToNormalized(double v, const IParam& p) const override {
      const double width = p.mMax - p.mMin;
      return width != 0.0 ? (v - p.mMin) / width : 0.0;
    }
  };

  IParam() : mShape(new ShapeLinear()) {}
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;
  ~IParam() = default;

  // Continuous parameter (type 4 unless already typed); see the notes on each step.
  void InitAsDouble(const char* name, double defaultValue, double minValue, double maxValue, double step,
                    const char* label = "", int flags = 0, const Shape& shape = ShapeLinear(),
                    DisplayFunc displayFunc = nullptr) {
    if (mType == kTypeNone) mType = kTypeDouble;
    CopyText(mName, name);
    CopyText(mLabel, label);
    mGroup[0] = '\0';
    mMin = minValue;
    mMax = std::max(maxValue, minValue + step);
    mStep = step;
    mDefault = defaultValue;
    mUnit = kUnitCustom;
    mFlags = flags;
    mDisplayFunc = std::move(displayFunc);
    mValue.exchange(ClampValue(defaultValue));
    // Decimals shown: as many as the step needs, at most 6.
    mDisplayPrecision = 0;
    for (double s = step; mDisplayPrecision < 6 && s != std::floor(s); s *= 10.0) ++mDisplayPrecision;
    mShape.reset(shape.Clone());
    mShape->Init(*this);
  }

  // Gives a fresh parameter its type before it is initialised: the
  // initialisers keep a type that is already set (kTypeBool and kTypeEnum are
  // list-like: texts are looked up, never parsed as numbers).
  void SetType(EParamType type) noexcept { mType = type; }

  // The plug-in's "Velocity Sensitivity": an integer percentage, stepped.
  void InitAsPercent() {
    if (mType == kTypeNone) mType = kTypeInt;
    InitAsDouble("Velocity Sensitivity", 0.0, 0.0, 100.0, 1.0, "%", kFlagStepped, ShapeLinear(), nullptr);
  }

  // Named values: LookupDisplayText and FormatDisplayText(withDisplayTexts) use them.
  void SetDisplayText(double value, const char* text) {
    const int n = NDisplayTexts();
    mDisplayTexts.Resize((n + 1) * static_cast<int>(sizeof(DisplayText)));
    if (mDisplayTexts.Size() != (n + 1) * static_cast<int>(sizeof(DisplayText))) return;
    DisplayText* entry = DisplayTexts() + n;
    entry->mValue = value;
    CopyText(entry->mText, text);
  }

  // Rounds to the step when stepped (half away from zero), then clamps (min first, then max).
  double ClampValue(double v) const noexcept {
    if ((mFlags & kFlagStepped) != 0 && mStep != 0.0) v = std::round(v / mStep) * mStep;
    if (v < mMin) v = mMin;
    if (v > mMax) v = mMax;
    return v;
  }
  double ToNormalized(double v) const noexcept {
    const double n = mShape->ValueToNormalized(ClampValue(v), *this);
    return n < 0.0 ? 0.0 : (n > 1.0 ? 1.0 : n);
  }
  double FromNormalized(double n) const noexcept { return ClampValue(mShape->NormalizedToValue(n, *this)); }

  double Value() const noexcept { return mValue.load(); }
  double GetNormalizedValue() const noexcept { return ToNormalized(mValue.load()); }
  double GetNormalized() const noexcept { return GetNormalizedValue(); }
  double GetDefaultValue(bool normalized = false) const noexcept {
    return normalized ? ToNormalized(mDefault) : mDefault;
  }
  // NaN is not a value: setting it keeps the current value (both clamp
  // comparisons are false for NaN, so it would pass the clamp).
  void SetValue(double v) noexcept {
    if (!std::isnan(v)) mValue.exchange(ClampValue(v));
  }
  void SetNormalized(double n) noexcept {
    if (!std::isnan(n)) mValue.exchange(ClampValue(FromNormalized(n)));
  }
  void SetToDefault() noexcept { SetValue(mDefault); }

  // The text shown for a value (at most 31 bytes and the NUL). Not for the
  // audio thread (it may allocate).
  void FormatDisplayText(double value, bool normalized, HeapString& text, bool withDisplayTexts = true) const {
    if (normalized) value = FromNormalized(value);
    if (mDisplayFunc) {
      mDisplayFunc(value, text);
      return;
    }
    if (withDisplayTexts) {
      if (const char* named = GetDisplayText(value); named != nullptr && named[0] != '\0') {
        text.Set(named, kTextSize - 1);
        return;
      }
    }
    double v = (mFlags & kFlagNegateDisplay) != 0 ? -value : value;
    if (v == 0.0) v = 0.0;  // never "-0"
    if (mDisplayPrecision == 0) {
      text.SetFormatted(kTextSize, "%lld", static_cast<long long>(std::round(v)));
    } else if ((mFlags & kFlagSignDisplay) != 0 && v != 0.0) {
      char format[16];
      std::snprintf(format, sizeof format, "%%+.%df", mDisplayPrecision);
      char out[kTextSize];
      std::snprintf(out, sizeof out, format, v);
      text.Set(out);
    } else {
      text.SetFormatted(kTextSize, "%.*f", mDisplayPrecision, v);
    }
  }

  // The value of a typed or host-sent text: a display text's value; else
  // (not list-like) the leading decimal number ("." decimal point whatever
  // the locale; 0 when none), negated with flag 4, clamped; else 0.
  double LookupDisplayText(const char* text) const {
    if (text == nullptr) text = "";
    for (int i = 0; i < NDisplayTexts(); ++i)
      if (std::strcmp(DisplayTexts()[i].mText, text) == 0) return DisplayTexts()[i].mValue;
    if (mType == kTypeBool || mType == kTypeEnum) return 0.0;
    double v = LeadingNumber(text);
    if ((mFlags & kFlagNegateDisplay) != 0) v = -v;
    return ClampValue(v);
  }

  int NDisplayTexts() const noexcept { return mDisplayTexts.Size() / static_cast<int>(sizeof(DisplayText)); }
  // The text at index (value written when asked), or null outside the list.
  const char* GetDisplayTextAtIdx(int index, double* value = nullptr) const noexcept {
    if (index < 0 || index >= NDisplayTexts()) return nullptr;
    if (value != nullptr) *value = DisplayTexts()[index].mValue;
    return DisplayTexts()[index].mText;
  }
  // The text of the entry whose value equals `value` exactly, or null.
  const char* GetDisplayText(double value) const noexcept {
    for (int i = 0; i < NDisplayTexts(); ++i)
      if (DisplayTexts()[i].mValue == value) return DisplayTexts()[i].mText;
    return nullptr;
  }

  int Type() const noexcept { return mType; }
  int Unit() const noexcept { return mUnit; }
  int GetFlags() const noexcept { return mFlags; }
  bool CanAutomate() const noexcept { return (mFlags & kFlagCannotAutomate) == 0; }
  bool GetStepped() const noexcept { return (mFlags & kFlagStepped) != 0; }
  double GetMin() const noexcept { return mMin; }
  double GetMax() const noexcept { return mMax; }
  double GetRange() const noexcept { return mMax - mMin; }
  double GetStep() const noexcept { return mStep; }
  double GetDefault() const noexcept { return mDefault; }
  int GetDisplayPrecision() const noexcept { return mDisplayPrecision; }
  const char* GetName() const noexcept { return mName; }
  const char* GetLabel() const noexcept { return mLabel; }
  const char* GetGroup() const noexcept { return mGroup; }
  const Shape* GetShape() const noexcept { return mShape.get(); }
  bool HasDisplayFunc() const noexcept { return static_cast<bool>(mDisplayFunc); }

 private:
  struct DisplayText {
    double mValue;
    char mText[kTextSize];
  };
  DisplayText* DisplayTexts() const noexcept { return static_cast<DisplayText*>(mDisplayTexts.Get()); }

  static void CopyText(char (&field)[kTextSize], const char* text) noexcept {
    std::strncpy(field, text != nullptr ? text : "", kTextSize - 1);
    field[kTextSize - 1] = '\0';
  }

  // The C library's ASCII-to-double rule (leading blanks, optional sign,
  // the longest number, rest ignored, 0 when none) in the "C" locale.
  static double LeadingNumber(const char* text) noexcept {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return cLocale != static_cast<locale_t>(0) ? strtod_l(text, nullptr, cLocale) : std::atof(text);
  }

  int32_t mType = kTypeNone;
  int32_t mUnit = kUnitCustom;
  std::atomic<double> mValue{0.0};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int32_t mDisplayPrecision = 0;
  int32_t mFlags = 0;
  char mName[kTextSize] = "";
  char mLabel[kTextSize] = "";
  char mGroup[kTextSize] = "";
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunc;
  HeapBuffer mDisplayTexts{HeapBuffer::TextGranularity};

};

}  // namespace ikit
