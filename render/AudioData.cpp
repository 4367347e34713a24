// AudioChannels: creating, clearing and swapping channel buffers.
// Thread: any, one thread at a time per container. Owns nothing beyond the
// container's shares of its channels.
#include "render/AudioData.h"

#include <utility>

namespace VELMOR {

void AudioChannels::FillEmptyEntries() {
  for (std::shared_ptr<AudioData>& channel : Channels) {
    if (!channel) channel = std::make_shared<AudioData>();
  }
}

void AudioChannels::RefreshMirror() {
  Raw.resize(Channels.size());
  for (size_t i = 0; i < Channels.size(); ++i) Raw[i] = Channels[i].get();
}

void AudioChannels::SetChannelCount(int count, bool clear) {
  Channels.resize(count > 0 ? static_cast<size_t>(count) : 0);
  FillEmptyEntries();
  if (clear) {
    for (const std::shared_ptr<AudioData>& channel : Channels) {
      channel->Samples.clear();
      channel->PeakIndex = 0;
      channel->Flag = false;
    }
  }
  RefreshMirror();
}

void AudioChannels::Reset() {
  FillEmptyEntries();
  for (const std::shared_ptr<AudioData>& channel : Channels) {
    channel->Samples.resize(static_cast<size_t>(AudioData::kFreshLength), 0.0);
    channel->Samples.shrink_to_fit();
    channel->PeakIndex = 0;
    channel->Flag = false;
  }
  // New entries may have been made above; the mirror must name them.
  RefreshMirror();
}

void AudioChannels::Swap(int a, int b) noexcept {
  const int n = Count();
  if (a < 0 || b < 0 || a >= n || b >= n) return;
  std::swap(Channels[static_cast<size_t>(a)], Channels[static_cast<size_t>(b)]);
  std::swap(Raw[static_cast<size_t>(a)], Raw[static_cast<size_t>(b)]);
}

}  // namespace VELMOR
