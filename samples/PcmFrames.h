// What the audio file readers share: the chunk headers of RIFF and IFF
// files, reading interleaved PCM frames into channels of doubles (integer
// samples of 1 to 4 bytes in either byte order, 8-bit unsigned for WAV,
// 32 and 64-bit IEEE floats), the results of a read (a success, or a failure
// with its reason), and the guard that keeps every error inside a reader.
// Thread: any (pure). Owns nothing.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "samples/AudioFile.h"
#include "samples/ByteSource.h"

namespace VELMOR::AudioFile {

// The header of a chunk of a RIFF (little-endian) or IFF (big-endian) file:
// four id bytes and a 32-bit size, then the body, padded to an even length.
struct Chunk {
  char Id[4] = {};
  uint32_t Size = 0;
  uint64_t Body = 0;  // where the body starts
  bool Is(std::string_view id) const { return ByteCursor::IdIs(Id, id); }
  // Where the next chunk starts: behind the body and its pad byte.
  uint64_t Next() const { return Body + Size + (Size & 1u); }
};

// Reads the chunk header at the cursor and leaves the cursor at the body.
// False when fewer than four bytes are left for the id; a size cut short
// reads as 0.
bool ReadChunk(ByteCursor& cursor, bool bigEndian, Chunk& chunk);

// A successful read of a stream of `frames` frames per channel, with the
// samples of a full reader (none from a header reader).
Data StreamData(double sampleRate, int bitsPerSample, int channelCount, uint64_t frames,
                std::vector<std::vector<double>> channels = {});
// A failed read and why, in words the user is shown.
Data Failure(std::string reason);

enum class SampleCoding {
  SignedInt,     // two's complement of the slot's width, scaled by 2^(8 x bytes - 1)
  UnsignedInt8,  // 8-bit offset binary: (byte - 128) / 128
  Float32,       // IEEE 754 single, unscaled; NaN and infinities read as 0
  Float64,       // IEEE 754 double, the same
};

// Bytes per sample of integer samples of `bits` bits: whole bytes, the
// sample left-justified in its slot (12 bits take 2 bytes and read as a
// 16-bit value whose low bits are 0). 0 for widths of 0 or above 32.
int IntegerSlotBytes(int bits);

// Reads `frames` interleaved frames of `channels` samples, `bytesPerSample`
// bytes each, at the cursor, front to back in blocks of about 64 KiB, into
// `out` (`channels` vectors of `frames` values). False when the bytes run
// out; `out` is then incomplete. The caller has checked that the frames lie
// inside the source, so `out` is sized once, before reading.
bool ReadFrames(ByteCursor& cursor, uint64_t frames, int channels, int bytesPerSample, bool bigEndian,
                SampleCoding coding, std::vector<std::vector<double>>& out);

// The failures of Guarded, which allocate nothing.
Data NoMemory() noexcept;
Data Unreadable() noexcept;

// Runs a reader; any exception (out of memory for a file that really is that
// large, a stream error) is a failed read.
template <class Reader>
Data Guarded(Reader&& read) noexcept {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return NoMemory();
  } catch (...) {
    return Unreadable();
  }
}

}  // namespace VELMOR::AudioFile
