// libFuzzer target: the WAV readers on arbitrary bytes. A result is either a
// failure or channels of exactly the frames it reports; nothing may crash,
// read outside the input or allocate more than the input can justify.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "samples/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace VELMOR::AudioFile;
  VELMOR::MemoryBytes source(data, size);
  for (const uint64_t maxFrames : {kAllFrames, uint64_t{3}}) {
    const Data d = ReadWav(source, maxFrames);
    if (!d.Ok) {
      if (d.Reason.empty()) std::abort();  // every failure says why
      continue;
    }
    if (d.ChannelCount <= 0 || d.Channels.size() != static_cast<size_t>(d.ChannelCount) || d.Frames > maxFrames) std::abort();
    for (const auto& channel : d.Channels) {
      if (channel.size() != d.Frames) std::abort();
    }
  }
  const Data info = ReadWavInfo(source);
  if (info.Ok && (!info.Channels.empty() || info.SampleRate <= 0.0)) std::abort();
  return 0;
}
