// What the audio file readers share: interleaved PCM frames to channels of
// doubles (integer samples of 1 to 4 bytes in either byte order, 8-bit
// unsigned for WAV, 32-bit IEEE floats, any other width as silence), and the
// guard that keeps every error inside a reader.
// Thread: any (pure). Owns nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "samples/AudioFile.h"

namespace VELMOR::AudioFile {

enum class SampleCoding {
  SignedInt,     // two's complement, scaled by 2^(bits - 1)
  UnsignedInt8,  // 8-bit offset binary: (byte - 128) / 128
  Float32,       // IEEE 754 single, unscaled; NaN and infinities read as 0
  Silence,       // a width the reader does not convert
};

// The coding of integer samples of `bits` bits: 8, 16, 24 and 32 are
// converted (8 bits unsigned when `unsigned8`), any other width is silence.
SampleCoding IntegerCoding(int bits, bool unsigned8);

// Decodes `frames` frames of `channels` samples each, `bytesPerSample` bytes
// per sample, from `bytes` (at least frames x channels x bytesPerSample bytes)
// into `out`, which becomes `channels` vectors of `frames` values.
void DecodeFrames(const unsigned char* bytes, uint64_t frames, int channels, int bytesPerSample, bool bigEndian,
                  SampleCoding coding, std::vector<std::vector<double>>& out);

// Runs a reader; any exception (out of memory for a file that really is that
// large, a stream error) is a failed read.
template <class Reader>
Data Guarded(Reader&& read) noexcept {
  try {
    return read();
  } catch (...) {
    return {};
  }
}

}  // namespace VELMOR::AudioFile
