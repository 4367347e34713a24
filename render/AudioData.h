// VELMOR::AudioData and AudioChannels: the channel buffers that rendered kicks,
// loaded samples and previews live in. An AudioData is one channel of double
// samples with its peak index; AudioChannels keeps a fixed number of them by
// shared pointer, with a mirror list of plain pointers in the same order for
// fast indexed access.
// Thread: any; an AudioChannels and its channels belong to their owner, which
// says who may touch which channel (the render engine hands its slots from
// the render worker to the audio thread, see render/SlotRotation.h).
// Owns its channels (shared pointers) and the mirror list of plain pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace VELMOR {

class AudioData {
 public:
  static constexpr int kFreshLength = 10;

  // kFreshLength zero samples, capacity trimmed to them.
  AudioData() : Samples(kFreshLength, 0.0) { Samples.shrink_to_fit(); }

  std::vector<double> Samples;
  // Index of the first sample of largest magnitude, set by whoever fills the
  // channel (the render engine after a render); 0 when fresh or cleared.
  int32_t PeakIndex = 0;
  // A mark of the owner's; false when fresh or cleared. No reader here.
  bool Flag = false;
};

class AudioChannels {
 public:
  // Exactly `count` channels (a negative count is 0): extra ones are let go,
  // new ones are fresh (kFreshLength zeros). With `clear`, every channel's
  // samples become empty (capacity kept) and its peak index and flag are
  // cleared. The mirror list follows.
  void SetChannelCount(int count, bool clear);
  // Every channel back to exactly kFreshLength samples (a longer one keeps its
  // first values, a shorter one is padded with zeros), peak index and flag
  // cleared, spare capacity released.
  void Reset();

  int Count() const { return static_cast<int>(Raw.size()); }
  // The channel at `index`; never null for 0 <= index < Count().
  AudioData* operator[](int index) const { return Raw[static_cast<size_t>(index)]; }
  const std::shared_ptr<AudioData>& Shared(int index) const { return Channels[static_cast<size_t>(index)]; }
  // Exchanges two channels in both lists (rotating slots by pointers keeps
  // the mirror in step). Indexes outside the list change nothing.
  void Swap(int a, int b) noexcept;

  // The two lists: same length and order after every operation here, no
  // entry null. Readers index Raw; only this class changes either.
  std::vector<AudioData*> Raw;
  std::vector<std::shared_ptr<AudioData>> Channels;

 private:
  void FillEmptyEntries();
  void RefreshMirror();
};

}  // namespace VELMOR
