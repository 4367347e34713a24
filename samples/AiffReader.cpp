// AIFF and AIFC readers: signed integers of 1 to 32 bits in whole-byte
// slots, big-endian (AIFF; AIFC "NONE" and "twos") or little-endian (AIFC
// "sowt"), and AIFC's big-endian floats "fl32" and "fl64". Any other AIFC
// compression fails with its reason. Thread: any.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  bool aifc = false;
  char compression[4] = {'N', 'O', 'N', 'E'};  // an AIFC "COMM" too short to name one: none
};

// How the samples are stored, from the compression type.
struct Coding {
  SampleCoding coding = SampleCoding::SignedInt;
  bool bigEndian = true;
  int bytes = 0;  // per sample
  int bits = 0;   // as reported
};

bool ReadSignature(ByteCursor& c, AiffHeader& h) {
  char id[4];
  if (!c.ReadId(id) || !ByteCursor::IdIs(id, "FORM")) return false;
  c.U32BE();  // form size, not used
  if (!c.ReadId(id)) return false;
  h.aifc = ByteCursor::IdIs(id, "AIFC");
  return h.aifc || ByteCursor::IdIs(id, "AIFF");
}

// The coding of the samples; false with the reason when it is not converted.
bool ChooseCoding(const AiffHeader& h, Coding& out, std::string& reason) {
  const std::string_view type(h.compression, 4);
  if (type == "fl32" || type == "FL32" || type == "fl64" || type == "FL64") {
    const bool single = type[2] == '3';
    out = {single ? SampleCoding::Float32 : SampleCoding::Float64, true, single ? 4 : 8, single ? 32 : 64};
    return true;
  }
  const bool little = type == "sowt";
  if (!little && type != "NONE" && type != "twos") {
    reason = "unsupported AIFC compression \"" + std::string(type) + "\"";
    return false;
  }
  out = {SampleCoding::SignedInt, !little, IntegerSlotBytes(h.bits), h.bits};
  if (out.bytes == 0) {
    reason = "unsupported " + std::to_string(h.bits) + "-bit samples";
    return false;
  }
  return true;
}

// The first pass: until both "COMM" and "SSND" were seen, or (stopAtSsnd) at
// the first "SSND". A chunk header counts only when its id and size are
// whole.
void WalkChunks(ByteCursor& c, AiffHeader& h, bool stopAtSsnd) {
  Chunk chunk;
  while (!(h.haveComm && h.haveSsnd) && c.Remaining() >= 8 && ReadChunk(c, true, chunk)) {
    if (chunk.Is("COMM")) {
      h.channels = c.U16BE();
      h.frames = c.U32BE();
      h.bits = c.U16BE();
      h.rate = ReadExtended80(c);
      if (h.aifc && chunk.Size >= 22) c.ReadId(h.compression);  // its name is not read
      h.haveComm = true;
    } else if (chunk.Is("SSND")) {
      h.ssndSize = chunk.Size;
      h.ssndOffset = c.U32BE();
      c.U32BE();  // block size, not used
      h.haveSsnd = true;
      if (stopAtSsnd) return;
    }
    c.Seek(chunk.Next());
  }
}

uint64_t SampleBytes(const AiffHeader& h, const Coding& coding, uint64_t frames) {
  return static_cast<uint64_t>(h.channels) * frames * static_cast<uint64_t>(coding.bytes);
}

// At the sample data of an "SSND" chunk (after its offset and block size):
// the chunk's data must hold the frames that "COMM" declares, and lie wholly
// inside the file. Checked before anything is allocated. Skips the offset.
bool SampleDataFits(ByteCursor& c, const AiffHeader& h, const Coding& coding) {
  const int64_t usable = static_cast<int64_t>(h.ssndSize) - 8;
  if (usable < static_cast<int64_t>(h.ssndOffset)) return false;
  c.Skip(h.ssndOffset);
  const uint64_t dataBytes = static_cast<uint64_t>(usable) - h.ssndOffset;
  return dataBytes <= c.Remaining() && SampleBytes(h, coding, h.frames) <= dataBytes;
}

// Both chunks, a channel count and a rate that is a number; the reason of
// the first that is missing.
Data CheckHeader(const AiffHeader& h) {
  if (!h.haveComm) return Failure("no \"COMM\" chunk");
  if (!h.haveSsnd) return Failure("no \"SSND\" chunk");
  if (h.channels == 0) return Failure("no channels");
  if (!std::isfinite(h.rate)) return Failure("no sample rate");
  return StreamData(h.rate, h.bits, h.channels, h.frames);
}

constexpr const char* kShortData = "the file ends inside its sample data";

Data ReadAiffChecked(ByteSource& source, uint64_t maxFrames) {
  ByteCursor c(source);
  AiffHeader h;
  if (!ReadSignature(c, h)) return Failure("not an AIFF file");
  WalkChunks(c, h, false);
  if (Data d = CheckHeader(h); !d.Ok) return d;
  if (h.bits == 0) return Failure("no sample width");
  if (h.frames == 0) return Failure("no frames");
  if (h.rate < 1.0) return Failure("no sample rate");
  Coding coding;
  std::string reason;
  if (!ChooseCoding(h, coding, reason)) return Failure(std::move(reason));

  // Second pass: to the first "SSND" again.
  c.Seek(12);
  Chunk chunk;
  while (true) {
    if (!ReadChunk(c, true, chunk)) return Failure(kShortData);  // the end of the file without "SSND"
    if (chunk.Is("SSND")) break;
    c.Seek(chunk.Next());
  }
  c.U32BE();  // offset and block size, known from the first pass
  c.U32BE();
  if (!SampleDataFits(c, h, coding)) return Failure(kShortData);

  const uint64_t kept = std::min<uint64_t>(h.frames, maxFrames);
  std::vector<std::vector<double>> channels;
  if (!ReadFrames(c, kept, h.channels, coding.bytes, coding.bigEndian, coding.coding, channels)) {
    return Failure("read error");
  }
  return StreamData(h.rate, coding.bits, h.channels, kept, std::move(channels));
}

Data ReadAiffInfoChecked(ByteSource& source) {
  ByteCursor c(source);
  AiffHeader h;
  if (!ReadSignature(c, h)) return Failure("not an AIFF file");
  WalkChunks(c, h, true);
  // "COMM" must come before the first "SSND"; a frame count of 0 and widths
  // below 8 bits are accepted here.
  if (Data d = CheckHeader(h); !d.Ok) return d;
  if (h.bits == 0) return Failure("no sample width");
  if (h.rate <= 1.0) return Failure("no sample rate");
  Coding coding;
  std::string reason;
  if (!ChooseCoding(h, coding, reason)) return Failure(std::move(reason));
  if (!SampleDataFits(c, h, coding)) return Failure(kShortData);
  return StreamData(h.rate, coding.bits, h.channels, h.frames);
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
