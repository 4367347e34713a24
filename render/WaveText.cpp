// The wave's text: written in its fixed element order and read back.
// Thread: ui (see Wave.h).
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "foundation/StringUtils.h"
#include "render/Wave.h"

namespace VELMOR {
namespace {

enum class Number { Missing, Read, Unreadable };

// The element's content as a finite number. Content that holds no number,
// lies outside the range of a double or reads as NaN or infinity is
// unreadable: such a value could not be ordered or stored.
Number ReadNumber(const StorageItem& item, std::string_view text, std::string_view name, double& value) {
  const StorageItem* element = item.Find(name, false);
  if (element == nullptr) return Number::Missing;
  try {
    value = ToDouble(element->GetContent(text, false));
  } catch (const std::exception&) {
    return Number::Unreadable;
  }
  return std::isfinite(value) ? Number::Read : Number::Unreadable;
}

// A whole number truncated from a finite double, when it lies in [low, high].
bool Truncated(double value, double low, double high, int64_t& out) {
  const double t = std::trunc(value);
  if (!(t >= low && t <= high)) return false;
  out = static_cast<int64_t>(t);
  return true;
}

}  // namespace

std::string WaveTableWave::WaveToString(bool withDesigner) const {
  std::string text = Tag("VelmorWave", "1");
  text += Tag("Pos", ToStringFixed(Pos, 16, true));
  if (SourceSample != nullptr) text += Tag("UniqueID", SourceSample->UniqueID);
  if (withDesigner && !WaveDesignerStorage.empty()) text += Tag("WaveDesignerStorage", WaveDesignerStorage);
  text += Tag("NormalizeWave", BoolToString(NormalizeWave));
  text += Tag("Invert", BoolToString(Invert));
  text += Tag("ZeroOffset", BoolToString(ZeroOffset));
  text += Tag("WaveBlend", ToStringFixed(WaveBlend, 16, true));
  text += Tag("Symmetric", BoolToString(Symmetric));
  text += Tag("SymmetryUseLeft", BoolToString(SymmetryUseLeft));
  text += Tag("WFT", ToStringFixed(WFT));
  if (WFT == kWaveSeededNoise) text += Tag("NoiseSeed", ToStringFixed(static_cast<int64_t>(NoiseSeed)));
  return text;
}

bool WaveTableWave::ReadOptions(const StorageItem& item, std::string_view text) {
  struct Field {
    const char* name;
    double* number;
    bool* flag;
  };
  const Field fields[] = {
      {"Pos", &Pos, nullptr},
      {"NormalizeWave", nullptr, &NormalizeWave},
      {"Invert", nullptr, &Invert},
      {"ZeroOffset", nullptr, &ZeroOffset},
      {"WaveBlend", &WaveBlend, nullptr},
      {"Symmetric", nullptr, &Symmetric},
      {"SymmetryUseLeft", nullptr, &SymmetryUseLeft},
  };
  double value = 0.0;
  for (const Field& field : fields) {
    const Number read = ReadNumber(item, text, field.name, value);
    if (read == Number::Unreadable) return false;
    if (read == Number::Missing) continue;
    if (field.number != nullptr) *field.number = value;
    else *field.flag = value != 0.0;
  }

  int64_t whole = 0;
  switch (ReadNumber(item, text, "WFT", value)) {
    case Number::Missing: return true;
    case Number::Unreadable: return false;
    case Number::Read:
      if (!Truncated(value, INT32_MIN, INT32_MAX, whole)) return false;
      WFT = static_cast<int32_t>(whole);
      break;
  }
  if (WFT != kWaveSeededNoise) return true;
  switch (ReadNumber(item, text, "NoiseSeed", value)) {
    case Number::Missing: NoiseSeed = kDefaultNoiseSeed; return true;
    case Number::Unreadable: return false;
    case Number::Read:
      // Seeds are unsigned 32-bit; a negative seed wraps as it would in C.
      if (!Truncated(value, INT32_MIN, UINT32_MAX, whole)) return false;
      NoiseSeed = static_cast<uint32_t>(whole);
      return true;
  }
  return true;
}

}  // namespace VELMOR
