// libFuzzer target: the FLAC readers (libFLAC's decoder over our byte source)
// on arbitrary bytes, with the promises of the WAV and AIFF readers: a
// failure with its reason, or channels of exactly the frames reported. The
// full reader runs under a frame cap below the usual block size, as the
// library's loads do, so a tiny stream that declares (and really holds)
// hours of audio stays a fast input and a read that stops inside a block is
// exercised. Each decoder costs a large zeroed buffer under the sanitizer,
// so an input makes only two.
// Thread: any (the fuzzer's one thread).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "samples/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace VELMOR::AudioFile;
  VELMOR::MemoryBytes source(data, size);
  constexpr uint64_t kCap = 512;
  const Data d = ReadFlac(source, kCap);
  if (!d.Ok && d.Reason.empty()) std::abort();
  if (d.Ok) {
    if (d.ChannelCount <= 0 || d.Channels.size() != static_cast<size_t>(d.ChannelCount) || d.Frames > kCap) std::abort();
    for (const auto& channel : d.Channels) {
      if (channel.size() != d.Frames) std::abort();
    }
  }
  const Data info = ReadFlacInfo(source);
  if (info.Ok ? !info.Channels.empty() || info.SampleRate <= 0.0 : info.Reason.empty()) std::abort();
  // Where both read, they agree (a header that counts the frames of a stream
  // without a declared length may meet damage behind the full read's cap).
  if (d.Ok && info.Ok && (info.ChannelCount != d.ChannelCount || info.SampleRate != d.SampleRate)) std::abort();
  return 0;
}
