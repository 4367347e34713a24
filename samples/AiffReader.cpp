// AIFF and AIFC readers, big-endian signed 8/16/24/32-bit integers. AIFC
// data is read the same way whatever its compression type. Thread: any.
#include <algorithm>
#include <cmath>

#include "samples/AudioFile.h"
#include "samples/PcmFrames.h"

namespace VELMOR::AudioFile {
namespace {

struct AiffHeader {
  bool haveComm = false;
  bool haveSsnd = false;
  uint16_t channels = 0;
  uint32_t frames = 0;
  uint16_t bits = 0;
  double rate = 0.0;
  uint32_t ssndSize = 0;
  uint32_t ssndOffset = 0;
};

bool ReadSignature(ByteCursor& c) {
  char id[4];
  if (!c.ReadId(id) || !ByteCursor::IdIs(id, "FORM")) return false;
  c.U32BE();  // form size, not used
  return c.ReadId(id) && (ByteCursor::IdIs(id, "AIFF") || ByteCursor::IdIs(id, "AIFC"));
}

// The first pass: until both "COMM" and "SSND" were seen, or (stopAtSsnd) at
// the first "SSND". Chunks are skipped with their pad byte.
void WalkChunks(ByteCursor& c, AiffHeader& h, bool stopAtSsnd) {
  char id[4];
  while (!(h.haveComm && h.haveSsnd)) {
    if (!c.ReadId(id) || c.Remaining() < 4) break;
    const uint32_t size = c.U32BE();
    const uint64_t start = c.Position();
    if (ByteCursor::IdIs(id, "COMM")) {
      h.channels = c.U16BE();
      h.frames = c.U32BE();
      h.bits = c.U16BE();
      h.rate = ReadExtended80(c);
      c.Seek(start + size);  // an AIFC compression type and name are not read
      h.haveComm = true;
    } else if (ByteCursor::IdIs(id, "SSND")) {
      h.ssndSize = size;
      h.ssndOffset = c.U32BE();
      c.U32BE();  // block size, not used
      h.haveSsnd = true;
      if (stopAtSsnd) return;
      c.Seek(start + size);
    } else {
      c.Skip(size);
    }
    if (size & 1u) c.Skip(1);
  }
}

uint64_t SampleBytes(const AiffHeader& h, uint64_t frames) {
  return static_cast<uint64_t>(h.channels) * frames * static_cast<uint64_t>(h.bits / 8);
}

// At the sample data of an "SSND" chunk (after its offset and block size):
// the chunk's data must hold the frames that "COMM" declares, and lie wholly
// inside the file. Checked before anything is allocated. Skips the offset.
bool SampleDataFits(ByteCursor& c, const AiffHeader& h) {
  const int64_t usable = static_cast<int64_t>(h.ssndSize) - 8;
  if (usable < static_cast<int64_t>(h.ssndOffset)) return false;
  c.Skip(h.ssndOffset);
  const uint64_t dataBytes = static_cast<uint64_t>(usable) - h.ssndOffset;
  return dataBytes <= c.Remaining() && SampleBytes(h, h.frames) <= dataBytes;
}

Data ReadAiffChecked(ByteSource& source, uint64_t maxFrames) {
  Data d;
  ByteCursor c(source);
  if (!ReadSignature(c)) return d;
  AiffHeader h;
  WalkChunks(c, h, false);
  if (!h.haveComm || !h.haveSsnd || h.channels == 0 || h.bits == 0 || h.frames == 0) return d;
  if (!std::isfinite(h.rate) || h.rate < 1.0 || h.bits / 8 == 0) return d;

  // Second pass: to the first "SSND" again.
  c.Seek(12);
  char id[4];
  while (true) {
    if (!c.ReadId(id)) return d;  // the end of the file without "SSND"
    const uint32_t size = c.U32BE();
    if (ByteCursor::IdIs(id, "SSND")) break;
    c.Skip(size);
    if (size & 1u) c.Skip(1);
  }
  c.U32BE();  // offset and block size, known from the first pass
  c.U32BE();
  if (!SampleDataFits(c, h)) return d;

  const uint64_t kept = std::min<uint64_t>(h.frames, maxFrames);
  if (!ReadFrames(c, kept, h.channels, h.bits / 8, true, IntegerCoding(h.bits, false), d.Channels)) return {};
  d.SampleRate = h.rate;
  d.BitsPerSample = h.bits;
  d.ChannelCount = h.channels;
  d.Frames = kept;
  d.Ok = true;
  return d;
}

Data ReadAiffInfoChecked(ByteSource& source) {
  Data d;
  ByteCursor c(source);
  if (!ReadSignature(c)) return d;
  AiffHeader h;
  WalkChunks(c, h, true);
  // "COMM" must come before the first "SSND"; a frame count of 0 and widths
  // below 8 bits are accepted here.
  if (!h.haveComm || !h.haveSsnd || h.channels == 0 || h.bits == 0) return d;
  if (!std::isfinite(h.rate) || h.rate <= 1.0 || !SampleDataFits(c, h)) return d;
  d.SampleRate = h.rate;
  d.BitsPerSample = h.bits;
  d.ChannelCount = h.channels;
  d.Frames = h.frames;
  d.Ok = true;
  return d;
}

}  // namespace

double ReadExtended80(ByteCursor& cursor) {
  unsigned char b[10];
  if (cursor.Read(b, 10) != 10) return 44100.0;
  const int exponent = (b[0] << 8 | b[1]) - 16383;  // the sign bit counts as part of the exponent
  uint64_t mantissa = 0;
  for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | b[i];
  return std::ldexp(static_cast<double>(mantissa), exponent - 63);
}

Data ReadAiff(ByteSource& source, uint64_t maxFrames) noexcept {
  return Guarded([&] { return ReadAiffChecked(source, maxFrames); });
}

Data ReadAiffInfo(ByteSource& source) noexcept {
  return Guarded([&] { return ReadAiffInfoChecked(source); });
}

}  // namespace VELMOR::AudioFile
