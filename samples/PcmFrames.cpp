// Chunk headers, PCM decoding and results for the file readers. Thread: any.
#include "samples/PcmFrames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace VELMOR::AudioFile {
namespace {

constexpr uint64_t kBlockBytes = 64 * 1024;

uint64_t Gather(const unsigned char* p, int bytes, bool bigEndian) {
  uint64_t v = 0;
  // Takes the bytes from most to least significant, whichever end is stored first. Little-endian
  // 01 02 03 starts with p[2] shifted by 16 and gives 0x030201.
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
  return v;
}

double Decode(const unsigned char* p, int bytes, bool bigEndian, SampleCoding coding) {
  switch (coding) {
    case SampleCoding::UnsignedInt8:
      return (static_cast<double>(p[0]) - 128.0) / 128.0;
    case SampleCoding::SignedInt: {
      // For two bytes, raw 0x8000 is 32768; its top bit is set, so 65536 is subtracted, and -32768
      // / 32768 gives -1.0. The largest value, 0x7FFF, stays just below 1.0. The 64-bit arithmetic
      // leaves room for the 1 << 32 that four-byte samples need.
      const int bits = 8 * bytes;
      const uint64_t raw = Gather(p, bytes, bigEndian);
      // Sign-extend from the top bit of the stored width.
      const int64_t value = static_cast<int64_t>(raw) - ((raw >> (bits - 1)) & 1u ? (int64_t{1} << bits) : 0);
      return static_cast<double>(value) / static_cast<double>(int64_t{1} << (bits - 1));
    }
    case SampleCoding::Float32: {
      // Gather has already resolved the file's byte order, so copying the integer's bits yields
      // the float on a host of either order.
      const auto raw = static_cast<uint32_t>(Gather(p, 4, bigEndian));
      float f;
      std::memcpy(&f, &raw, 4);
      return std::isfinite(f) ? static_cast<double>(f) : 0.0;
    }
    case SampleCoding::Float64: {
      const uint64_t raw = Gather(p, 8, bigEndian);
      double d;
      std::memcpy(&d, &raw, 8);
      return std::isfinite(d) ? d : 0.0;
    }
  }
  return 0.0;
}

}  // namespace

int IntegerSlotBytes(int bits) { return bits >= 1 && bits <= 32 ? (bits + 7) / 8 : 0; }

bool ReadFrames(ByteCursor& cursor, uint64_t frames, int channels, int bytesPerSample, bool bigEndian,
                SampleCoding coding, std::vector<std::vector<double>>& out) {
  out.clear();
  out.resize(static_cast<size_t>(channels));
  for (auto& channel : out) channel.reserve(static_cast<size_t>(frames));
  // Channels and bytesPerSample must both be positive, as this is the divisor on the next line.
  const uint64_t frameBytes = static_cast<uint64_t>(channels) * static_cast<uint64_t>(bytesPerSample);
  // Blocks hold whole frames: at 6 bytes per frame, 65536 / 6 gives 10922 frames. The minimum of 1
  // matters for a frame wider than a block, where n would otherwise be 0 and the loop would never
  // advance.
  const uint64_t blockFrames = std::max<uint64_t>(1, kBlockBytes / frameBytes);
  // Sized for the largest n the loop can take, so a short sound gets a buffer no bigger than
  // itself.
  std::vector<unsigned char> block(static_cast<size_t>(std::min(frames, blockFrames) * frameBytes));
  for (uint64_t done = 0; done < frames;) {
    const uint64_t n = std::min(blockFrames, frames - done);
    const size_t size = static_cast<size_t>(n * frameBytes);
    // A short block is dropped before any of it is decoded, so on failure the channels hold equal
    // numbers of samples from the complete blocks before it.
    if (cursor.Read(block.data(), size) != size) return false;
    const unsigned char* p = block.data();
    for (uint64_t f = 0; f < n; ++f) {
      // Interleaved samples lie in channel order within a frame, so p must advance once per
      // channel here to end at the next frame.
      for (auto& channel : out) {
        channel.push_back(Decode(p, bytesPerSample, bigEndian, coding));
        p += bytesPerSample;
      }
    }
    done += n;
  }
  return true;
}

bool ReadChunk(ByteCursor& cursor, bool bigEndian, Chunk& chunk) {
  if (!cursor.ReadId(chunk.Id)) return false;
  chunk.Size = bigEndian ? cursor.U32BE() : cursor.U32LE();
  // Taken after both id and size, so it lies 8 bytes behind the header's start, even when the size
  // was cut short.
  chunk.Body = cursor.Position();
  return true;
}

Data StreamData(double sampleRate, int bitsPerSample, int channelCount, uint64_t frames,
                std::vector<std::vector<double>> channels) {
  Data d;
  d.Channels = std::move(channels);
  d.SampleRate = sampleRate;
  d.BitsPerSample = bitsPerSample;
  d.ChannelCount = channelCount;
  // Passed apart from the channels because a header read knows the length but delivers no samples.
  d.Frames = frames;
  d.Ok = true;
  return d;
}

Data Failure(std::string reason) {
  Data d;
  d.Reason = std::move(reason);
  return d;
}

// Short enough for the string's own buffer: setting it allocates nothing.
Data NoMemory() noexcept {
  Data d;
  d.Reason = "out of memory";
  return d;
}

Data Unreadable() noexcept {
  Data d;
  d.Reason = "read error";
  return d;
}

}  // namespace VELMOR::AudioFile
