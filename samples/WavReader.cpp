// WAV (RIFF/WAVE) readers, little-endian: 8-bit unsigned, 16/24/32-bit
// signed integer, 32-bit float when the format tag is 3. An extensible header
// (tag 0xFFFE) reads as integer data whatever its sub-format; other widths
// read as silence of the right length. Thread: any.
#include <algorithm>

#include "samples/AudioFile.h"
#include "samples/PcmFrames.h"

namespace VELMOR::AudioFile {
namespace {

constexpr uint16_t kFormatFloat = 3;

struct WavHeader {
  bool haveFmt = false;
  bool haveData = false;
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint64_t dataStart = 0;
  uint32_t dataSize = 0;
};

// The RIFF/WAVE signature and the chunk walk. The walk stops once both "fmt "
// and "data" were seen, or (stopAtData) at the first "data" chunk.
bool WalkChunks(ByteCursor& c, WavHeader& h, bool stopAtData) {
  char id[4];
  if (!c.ReadId(id) || !ByteCursor::IdIs(id, "RIFF")) return false;
  c.U32LE();  // RIFF size, not used
  if (!c.ReadId(id) || !ByteCursor::IdIs(id, "WAVE")) return false;
  while (!(h.haveFmt && h.haveData)) {
    if (!c.ReadId(id)) break;
    const uint32_t size = c.U32LE();
    if (ByteCursor::IdIs(id, "fmt ")) {
      h.format = c.U16LE();
      h.channels = c.U16LE();
      h.rate = c.U32LE();
      c.Skip(6);  // byte rate and block align
      h.bits = c.U16LE();
      if (size > 16) c.Skip(size - 16);  // the extension of an extended header is not read
      h.haveFmt = true;
    } else if (ByteCursor::IdIs(id, "data")) {
      h.dataStart = c.Position();
      h.dataSize = size;
      h.haveData = true;
      if (stopAtData) return true;
      c.Skip(size);
    } else {
      c.Skip(size);
    }
    if (size & 1u) c.Skip(1);
  }
  return true;
}

// Both chunks, non-zero channels and a width of at least 8 bits, and sample
// data that lies wholly inside the file: a header that claims more bytes than
// the file holds fails here, before anything is allocated.
bool Usable(const WavHeader& h, const ByteCursor& c) {
  if (!h.haveFmt || !h.haveData || h.channels == 0 || h.bits < 8) return false;
  return h.dataStart <= c.Size() && h.dataSize <= c.Size() - h.dataStart;
}

Data ReadWavChecked(ByteSource& source, uint64_t maxFrames) {
  Data d;
  ByteCursor c(source);
  WavHeader h;
  if (!WalkChunks(c, h, false) || !Usable(h, c)) return d;

  const int bytesPerSample = h.bits / 8;
  const uint64_t frames = h.dataSize / static_cast<uint64_t>(bytesPerSample) / h.channels;
  const uint64_t kept = std::min(frames, maxFrames);

  const SampleCoding coding = h.bits == 32 && h.format == kFormatFloat ? SampleCoding::Float32
                                                                       : IntegerCoding(h.bits, true);
  c.Seek(h.dataStart);
  if (!ReadFrames(c, kept, h.channels, bytesPerSample, false, coding, d.Channels)) return {};
  d.SampleRate = h.rate;
  d.BitsPerSample = h.bits;
  d.ChannelCount = h.channels;
  d.Frames = kept;
  d.Ok = true;
  return d;
}

Data ReadWavInfoChecked(ByteSource& source) {
  Data d;
  ByteCursor c(source);
  WavHeader h;
  if (!WalkChunks(c, h, true) || !Usable(h, c) || h.rate == 0) return d;
  d.SampleRate = h.rate;
  d.BitsPerSample = h.bits;
  d.ChannelCount = h.channels;
  d.Frames = h.dataSize / (static_cast<uint64_t>(h.channels) * (h.bits / 8));
  d.Ok = true;
  return d;
}

}  // namespace

Data ReadWav(ByteSource& source, uint64_t maxFrames) noexcept {
  return Guarded([&] { return ReadWavChecked(source, maxFrames); });
}

Data ReadWavInfo(ByteSource& source) noexcept {
  return Guarded([&] { return ReadWavInfoChecked(source); });
}

}  // namespace VELMOR::AudioFile
