// PCM decoding for the file readers. Thread: any.
#include "samples/PcmFrames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VELMOR::AudioFile {
namespace {

constexpr uint64_t kBlockBytes = 64 * 1024;

uint32_t Gather(const unsigned char* p, int bytes, bool bigEndian) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
  return v;
}

double Decode(const unsigned char* p, int bytes, bool bigEndian, SampleCoding coding) {
  switch (coding) {
    case SampleCoding::UnsignedInt8:
      return (static_cast<double>(p[0]) - 128.0) / 128.0;
    case SampleCoding::SignedInt: {
      const int bits = 8 * bytes;
      const uint32_t raw = Gather(p, bytes, bigEndian);
      // Sign-extend from the top bit of the stored width.
      const int64_t value = static_cast<int64_t>(raw) - ((raw >> (bits - 1)) & 1u ? (int64_t{1} << bits) : 0);
      return static_cast<double>(value) / static_cast<double>(int64_t{1} << (bits - 1));
    }
    case SampleCoding::Float32: {
      const uint32_t raw = Gather(p, 4, bigEndian);
      float f;
      std::memcpy(&f, &raw, 4);
      return std::isfinite(f) ? static_cast<double>(f) : 0.0;
    }
    case SampleCoding::Silence:  // the bytes are consumed all the same
      break;
  }
  return 0.0;
}

}  // namespace

SampleCoding IntegerCoding(int bits, bool unsigned8) {
  if (bits == 8) return unsigned8 ? SampleCoding::UnsignedInt8 : SampleCoding::SignedInt;
  return bits == 16 || bits == 24 || bits == 32 ? SampleCoding::SignedInt : SampleCoding::Silence;
}

bool ReadFrames(ByteCursor& cursor, uint64_t frames, int channels, int bytesPerSample, bool bigEndian,
                SampleCoding coding, std::vector<std::vector<double>>& out) {
  out.clear();
  out.resize(static_cast<size_t>(channels));
  for (auto& channel : out) channel.reserve(static_cast<size_t>(frames));
  const uint64_t frameBytes = static_cast<uint64_t>(channels) * static_cast<uint64_t>(bytesPerSample);
  const uint64_t blockFrames = std::max<uint64_t>(1, kBlockBytes / frameBytes);
  std::vector<unsigned char> block(static_cast<size_t>(std::min(frames, blockFrames) * frameBytes));
  for (uint64_t done = 0; done < frames;) {
    const uint64_t n = std::min(blockFrames, frames - done);
    const size_t size = static_cast<size_t>(n * frameBytes);
    if (cursor.Read(block.data(), size) != size) return false;
    const unsigned char* p = block.data();
    for (uint64_t f = 0; f < n; ++f) {
      for (auto& channel : out) {
        channel.push_back(Decode(p, bytesPerSample, bigEndian, coding));
        p += bytesPerSample;
      }
    }
    done += n;
  }
  return true;
}

}  // namespace VELMOR::AudioFile
