// libFuzzer target: the FLAC readers (libFLAC's decoder over our byte source)
// on arbitrary bytes, with the promises of the WAV and AIFF readers: a
// failure with its reason, or channels of exactly the frames reported. The
// full reader runs under small frame caps, as the library's loads do, so a
// tiny stream that declares hours of audio stays a fast input.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "samples/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace VELMOR::AudioFile;
  VELMOR::MemoryBytes source(data, size);
  for (const uint64_t maxFrames : {uint64_t{4096}, uint64_t{3}}) {
    const Data d = ReadFlac(source, maxFrames);
    if (!d.Ok) {
      if (d.Reason.empty()) std::abort();
      continue;
    }
    if (d.ChannelCount <= 0 || d.Channels.size() != static_cast<size_t>(d.ChannelCount) || d.Frames > maxFrames) std::abort();
    for (const auto& channel : d.Channels) {
      if (channel.size() != d.Frames) std::abort();
    }
  }
  const Data info = ReadFlacInfo(source);
  if (info.Ok ? !info.Channels.empty() || info.SampleRate <= 0.0 : info.Reason.empty()) std::abort();
  return 0;
}
