// Channel buffers of rendered audio: VELMOR::AudioData is one channel of
// double samples with its peak index; AudioChannels keeps a fixed number of
// them for a render engine, a view port or a preview player.
// Thread: any; an AudioChannels and its channels belong to their owner, which
// says who may touch which channel (the render engine hands its slots from
// the render worker to the audio thread, see engine/SlotRotation.h).
// Owns its channels (shared pointers) and a mirror list of plain pointers.
#pragma once

#include <memory>
#include <vector>

namespace VELMOR {

class AudioData {
 public:
  static constexpr int kFreshLength = 10;

  std::vector<double> Samples = std::vector<double>(kFreshLength, 0.0);
  int PeakIndex = 0;  // first sample of largest magnitude, set by the render engine
  bool Flag = false;
};

class AudioChannels {
 public:
  // Sizes the container to `count` channels; new channels hold 10 zeros.
  // With `clear`, every channel's samples become empty (capacity kept) and
  // its index and flag are cleared. The mirror is refilled in order.
  void SetChannelCount(int count, bool clear) {
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    Channels.resize(n);
    for (auto& channel : Channels)
      if (!channel) channel = std::make_shared<AudioData>();
    if (clear) {
      for (auto& channel : Channels) {
        channel->Samples.clear();
        channel->PeakIndex = 0;
        channel->Flag = false;
      }
    }
    Raw.resize(n);
    for (size_t i = 0; i < n; ++i) Raw[i] = Channels[i].get();
  }

  // Brings every channel back to 10 samples (a longer one keeps its first
  // 10) and clears its index and flag. The mirror is left alone.
  void Reset() {
    for (auto& channel : Channels) {
      if (!channel) channel = std::make_shared<AudioData>();
      channel->Samples.resize(AudioData::kFreshLength, 0.0);
      channel->Samples.shrink_to_fit();
      channel->PeakIndex = 0;
      channel->Flag = false;
    }
  }

  int Count() const { return static_cast<int>(Raw.size()); }

  std::vector<AudioData*> Raw;  // the channels in order, for indexed access
  std::vector<std::shared_ptr<AudioData>> Channels;
};

}  // namespace VELMOR
