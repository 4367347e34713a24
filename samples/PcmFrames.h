// What the audio file readers share: reading interleaved PCM frames into
// channels of doubles (integer samples of 1 to 4 bytes in either byte order, 8-bit
// unsigned for WAV, 32-bit IEEE floats, any other width as silence), and the
// guard that keeps every error inside a reader.
// Thread: any (pure). Owns nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "samples/AudioFile.h"
#include "samples/ByteSource.h"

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

// Reads `frames` interleaved frames of `channels` samples, `bytesPerSample`
// bytes each, at the cursor, front to back in blocks of about 64 KiB, into
// `out` (`channels` vectors of `frames` values). False when the bytes run
// out; `out` is then incomplete. The caller has checked that the frames lie
// inside the source, so `out` is sized once, before reading.
bool ReadFrames(ByteCursor& cursor, uint64_t frames, int channels, int bytesPerSample, bool bigEndian,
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
