// Writing 32-bit float stereo WAV files for thumpkin-host, streamed: the
// header first (the length is known before the render), then the samples
// block by block, so that a long render never holds the whole file in memory.
// Thread: any (one writer per stream). Owns nothing; the stream is the caller's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace thumpkinhost {

class FloatWavWriter {
 public:
  // Writes the RIFF header of an IEEE-float WAV (format 3, with a fact chunk)
  // for `frames` frames of `channels` channels; false (with a reason) when
  // that is nothing or too long for a WAV file, or the header cannot be
  // written.
  bool Begin(FILE* stream, int channels, int sampleRate, uint64_t frames, std::string* error);
  // Appends the first `count` values of every channel, interleaved; false
  // when the stream refuses them or they would pass the declared length.
  bool Append(const std::vector<std::vector<float>>& channels, size_t count);
  // True when exactly the declared frames were appended.
  bool Complete() const noexcept { return mStream != nullptr && mWritten == mFrames; }

 private:
  FILE* mStream = nullptr;
  size_t mChannels = 0;
  uint64_t mFrames = 0;
  uint64_t mWritten = 0;
  std::vector<uint8_t> mBytes;  // one block, interleaved
};

}  // namespace thumpkinhost
