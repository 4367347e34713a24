// Repair of state texts whose samples were saved without data. Thread: any
// (the one instance is built once; Apply changes only the caller's text).
#include "foundation/Base64.h"
#include "foundation/StringUtils.h"
#include "samples/SampleLibrary.h"

namespace VELMOR {
namespace {

constexpr std::string_view kSampleOpen = "<Sample>";
constexpr std::string_view kSampleClose = "</Sample>";
constexpr std::string_view kEmptyChannel = "<C0></C0>";

}  // namespace

SampleLibrary::EmptySampleRepair::EmptySampleRepair() {
  // The id over no bytes at all: what a sample without data was saved with.
  mEmptyInputId = Sample::IdOfBytes({});
  Sample silent;
  silent.UpdateId();  // repaired to 2048 zeros in one channel
  mSilentId = silent.UniqueID;
  mSilentChannelText = EncodeBase64(DoublesToBytes(silent.Channels[0]));
}

SampleLibrary::EmptySampleRepair& SampleLibrary::EmptySampleRepair::Instance() {
  static EmptySampleRepair repair;
  return repair;
}

void SampleLibrary::EmptySampleRepair::Apply(std::string& text) const {
  if (text.find(mEmptyInputId) == std::string::npos) return;
  size_t from = 0;
  while (true) {
    size_t at = text.find(mEmptyInputId, from);
    if (at == std::string::npos) break;
    const size_t open = text.rfind(kSampleOpen, at);
    const size_t close = text.find(kSampleClose, at);
    if (open != std::string::npos && close != std::string::npos) {
      const size_t channel = text.find(kEmptyChannel, open);
      if (channel != std::string::npos && channel < close) {
        const std::string filled = "<C0>" + mSilentChannelText + "</C0>";
        text.replace(channel, kEmptyChannel.size(), filled);
        if (channel < at) at += filled.size() - kEmptyChannel.size();
      }
      const size_t id = text.find(mEmptyInputId, open);
      if (id != std::string::npos && id < text.find(kSampleClose, open)) text.replace(id, mEmptyInputId.size(), mSilentId);
    }
    const size_t next = text.find(kSampleClose, at);
    if (next == std::string::npos) break;
    from = next + kSampleClose.size();
  }
  // What is left are references held by devices and waves.
  text = ReplaceAll(text, mEmptyInputId, mSilentId);
}

}  // namespace VELMOR
