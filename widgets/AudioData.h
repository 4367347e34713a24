// VELMOR::AudioData and AudioChannels: the channel buffers that rendered kicks,
// loaded samples and previews live in. An AudioData is one channel of double
// samples; AudioChannels keeps a fixed number of them by shared pointer, with
// a mirror list of plain pointers in the same order for fast indexed access.
// Thread: any, one thread at a time per container; the owner hands channels
// between threads (the render worker fills a slot, the audio thread plays
// another) and says which thread holds which slot. Owns its channels
// together with whoever else holds their shared pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace VELMOR {

class AudioData {
 public:
  static constexpr size_t kFreshLength = 10;

  // kFreshLength zero samples, capacity trimmed to them.
  AudioData() : Samples(kFreshLength, 0.0) { Samples.shrink_to_fit(); }

  std::vector<double> Samples;
  // Index of the first sample of largest magnitude, set by whoever fills the
  // channel (the render engine after a render); 0 when fresh or cleared.
  int32_t PeakIndex = 0;
  // A mark of the owner's; false when fresh or cleared. No reader here.
  bool Marked = false;
};

class AudioChannels {
 public:
  // Exactly `count` channels (a negative count is 0): extra ones are let go,
  // new ones are fresh (kFreshLength zeros). With `clear`, every channel's
  // samples become empty (capacity kept) and its peak index and mark are
  // cleared. The mirror list follows.
  void SetChannelCount(int count, bool clear);
  // Every channel back to exactly kFreshLength samples (a longer one keeps its
  // first values, a shorter one is padded with zeros), peak index and mark
  // cleared, spare capacity released.
  void Reset();

  int Count() const { return static_cast<int>(mChannels.size()); }
  // The channel at `index`; never null for 0 <= index < Count().
  AudioData* operator[](int index) const { return mRaw[static_cast<size_t>(index)]; }
  AudioData* Channel(int index) const { return mRaw[static_cast<size_t>(index)]; }
  const std::shared_ptr<AudioData>& Shared(int index) const { return mChannels[static_cast<size_t>(index)]; }
  // The plain pointers, in channel order.
  AudioData* const* Raw() const { return mRaw.data(); }
  // Exchanges two channels in both lists (rotating render slots moves
  // pointers, never samples). Indexes outside the list change nothing.
  void Swap(int a, int b) noexcept;

 private:
  void FillEmptyEntries();
  void RefreshMirror();

  std::vector<AudioData*> mRaw;                       // same length and order as mChannels
  std::vector<std::shared_ptr<AudioData>> mChannels;  // never null after any operation
};

}  // namespace VELMOR
