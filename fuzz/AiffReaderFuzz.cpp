// libFuzzer target: the AIFF/AIFC readers on arbitrary bytes, with the same
// promises as the WAV readers: a failure, or channels of the frames reported.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "samples/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace VELMOR::AudioFile;
  VELMOR::MemoryBytes source(data, size);
  for (const uint64_t maxFrames : {kAllFrames, uint64_t{3}}) {
    const Data d = ReadAiff(source, maxFrames);
    if (!d.Ok) {
      if (d.Reason.empty()) std::abort();  // every failure says why
      continue;
    }
    if (!std::isfinite(d.SampleRate) || d.Channels.size() != static_cast<size_t>(d.ChannelCount)) std::abort();
    for (const auto& channel : d.Channels) {
      if (channel.size() != d.Frames) std::abort();
    }
  }
  const Data info = ReadAiffInfo(source);
  if (info.Ok && !std::isfinite(info.SampleRate)) std::abort();
  return 0;
}
