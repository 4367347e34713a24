// Presets and the parameter part of the host state chunk.
// Thread: any host thread that asks for state, and ui (see IKitPluginBase.h).
#include "host/IKitPluginBase.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace ikit {

// Stores and restores the parameter values as consecutive raw doubles, and builds presets on top
// of that. A preset's first recall captures the current state into its chunk, and later recalls
// load that chunk back through the virtual state methods. The chunk carries no count or header for
// the parameters, so saving and loading depend on the same parameter order and number.
static_assert(std::endian::native == std::endian::little, "the state chunk stores native doubles as little-endian");

IKitPluginBase::IKitPluginBase(int nParams, int nPresets) : igfx::IGfxEditorDelegate(nParams) {
  for (int i = 0; i < nPresets; ++i) mPresets.Add(new IPreset());
}

IKitPluginBase::~IKitPluginBase() {
  for (int i = mPresets.GetSize() - 1; i >= 0; --i) delete mPresets.Get(i);
  mPresets.RemoveAll();
}

bool IKitPluginBase::SerializeParams(HeapBuffer& chunk) const {
  for (int i = 0; i < NParams(); ++i) {
    const double value = ParamAt(i)->Value();
    const int at = chunk.Size();
    chunk.Resize(at + kBytesPerParam);
    // Growth failure shows only in the size; doubles appended earlier remain in the chunk.
    if (chunk.Size() != at + kBytesPerParam) return false;
    std::memcpy(chunk.Bytes() + at, &value, kBytesPerParam);
  }
  return true;
}

int IKitPluginBase::CheckParams(const HeapBuffer& chunk, int startPos) const {
  // Summed in 64 bits so that a large startPos cannot overflow. With 3 parameters at position 16
  // the end is 40: a 40-byte chunk returns 40, a 39-byte one -1.
  const int64_t end = static_cast<int64_t>(startPos) + static_cast<int64_t>(kBytesPerParam) * NParams();
  return startPos >= 0 && end <= chunk.Size() ? static_cast<int>(end) : -1;
}

int IKitPluginBase::UnserializeParams(const HeapBuffer& chunk, int startPos) {
  int pos = startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    if (static_cast<int64_t>(pos) + kBytesPerParam > chunk.Size()) {
      pos = -1;
      break;
    }
    double value;
    // Copied bytewise because pos need not be aligned for a double.
    std::memcpy(&value, chunk.Bytes() + pos, kBytesPerParam);
    // A non-finite stored value keeps the current one (and is never saved back).
    if (std::isfinite(value)) ParamAt(i)->SetValue(value);
    pos += kBytesPerParam;
  }
  OnParamReset(kPresetRecall);
  return pos;
}

bool IKitPluginBase::RestorePreset(int index) {
  IPreset* preset = mPresets.Get(index);
  if (preset == nullptr) return false;
  bool restored;
  if (preset->mInitialized) {
    restored = UnserializeState(preset->mChunk, 0) > 0;
  } else {
    preset->mInitialized = true;
    int named = 0;
    for (int i = 0; i < mPresets.GetSize(); ++i)
      if (std::strstr(mPresets.Get(i)->mName, "user preset") != nullptr) ++named;
    std::snprintf(preset->mName, IPreset::kNameSize, "%s %d", "user preset", named + 1);
    restored = SerializeState(preset->mChunk);
  }
  if (restored) {
    mCurrentPresetIdx = index;
    OnPresetsChanged();
    OnRestoreState();
  }
  return restored;
}

const char* IKitPluginBase::GetApiName(int api) {
  static constexpr const char* kNames[] = {"VST2", "VST3", "AU", "AUv3", "AAX", "APP", "WAM", "WEB", "CLAP"};
  // The table follows the order of EAPI, so a new value needs both an entry here and a higher
  // bound.
  return (api >= 0 && api <= 8) ? kNames[api] : "";
}

void IKitPluginBase::GetPluginVersionStr(HeapString& text) const {
  // Code 0x00010203 gives "1.2.3"; the mask also drops the sign bits that shifting a negative code
  // brings in.
  const int major = (mVersion >> 16) & 0xFFFF;
  const int minor = (mVersion >> 8) & 0xFF;
  const int patch = mVersion & 0xFF;
  text.SetFormatted(32, "%d.%d.%d", major, minor, patch);
}

}  // namespace ikit
