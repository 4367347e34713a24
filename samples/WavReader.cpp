// WAV (RIFF/WAVE) readers, little-endian. The format tag (or, in an
// extensible header, the sub-format) decides the coding: PCM integers of 8
// (unsigned) to 32 bits in whole-byte slots, IEEE floats of 32 or 64 bits.
// Any other format or width fails with its reason. Thread: any.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "samples/AudioFile.h"
#include "samples/PcmFrames.h"

namespace VELMOR::AudioFile {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The extensible header's sub-format GUID after its first two bytes (which
// hold the format tag): the same for every tag-based sub-format.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct WavHeader {
  bool haveFmt = false;
  bool haveData = false;
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  // Extensible headers: whether the 22-byte extension was there, and its
  // sub-format (the tag in the GUID; 0 for a GUID of another kind).
  bool haveExtension = false;
  uint16_t subFormat = 0;
  uint64_t dataStart = 0;
  uint32_t dataSize = 0;
};

void ReadExtension(ByteCursor& c, const Chunk& chunk, WavHeader& h) {
  if (chunk.Size < 40) return;
  c.Seek(chunk.Body + 24);  // behind extension size, valid bits and channel mask
  unsigned char guid[16];
  if (c.Read(guid, 16) != 16) return;
  h.haveExtension = true;
  h.subFormat = std::equal(guid + 2, guid + 16, kSubFormatTail) ? static_cast<uint16_t>(guid[0] | guid[1] << 8) : 0;
}

// The RIFF/WAVE signature and the chunk walk. The walk stops once both "fmt "
// and "data" were seen, or (stopAtData) at the first "data" chunk.
Data WalkChunks(ByteCursor& c, WavHeader& h, bool stopAtData) {
  char id[4];
  if (!c.ReadId(id) || !ByteCursor::IdIs(id, "RIFF")) return Failure("not a WAV file");
  c.U32LE();  // RIFF size, not used
  if (!c.ReadId(id) || !ByteCursor::IdIs(id, "WAVE")) return Failure("not a WAV file");
  Chunk chunk;
  while (!(h.haveFmt && h.haveData) && ReadChunk(c, false, chunk)) {
    if (chunk.Is("fmt ")) {
      h.format = c.U16LE();
      h.channels = c.U16LE();
      h.rate = c.U32LE();
      c.Skip(6);  // byte rate and block align
      h.bits = c.U16LE();
      h.haveFmt = true;
      if (h.format == kFormatExtensible) ReadExtension(c, chunk, h);
      // A header shorter than these 16 bytes was read whole all the same:
      // the walk goes on behind what was read.
      if (chunk.Size < 16) {
        c.Skip(chunk.Size & 1u);
        continue;
      }
    } else if (chunk.Is("data")) {
      h.dataStart = chunk.Body;
      h.dataSize = chunk.Size;
      h.haveData = true;
      if (stopAtData) break;
    }
    c.Seek(chunk.Next());
  }
  if (!h.haveFmt) return Failure("no \"fmt \" chunk");
  if (!h.haveData) return Failure("no \"data\" chunk");
  return StreamData(h.rate, h.bits, h.channels, 0);
}

std::string FormatText(const char* what, unsigned value) {
  char text[64];
  std::snprintf(text, sizeof text, "%s 0x%04X", what, value);
  return text;
}

// How the samples are coded, from the format tag or the extensible
// sub-format and the width; a failure names what is not converted.
Data ChooseCoding(const WavHeader& h, SampleCoding& coding) {
  uint16_t format = h.format;
  if (format == kFormatExtensible) {
    if (!h.haveExtension) return Failure("extensible WAV header without its sub-format");
    if (h.subFormat == 0) return Failure("unsupported WAV sub-format");
    format = h.subFormat;
  }
  const std::string width = std::to_string(h.bits) + "-bit";
  if (format == kFormatPcm) {
    if (h.bits < 8 || IntegerSlotBytes(h.bits) == 0) return Failure("unsupported " + width + " integer WAV");
    coding = h.bits == 8 ? SampleCoding::UnsignedInt8 : SampleCoding::SignedInt;
  } else if (format == kFormatFloat) {
    if (h.bits != 32 && h.bits != 64) return Failure("unsupported " + width + " float WAV");
    coding = h.bits == 32 ? SampleCoding::Float32 : SampleCoding::Float64;
  } else {
    return Failure(FormatText("unsupported WAV format", format));
  }
  return StreamData(h.rate, h.bits, h.channels, 0);
}

int SlotBytes(const WavHeader& h, SampleCoding coding) {
  return coding == SampleCoding::Float64 ? 8 : coding == SampleCoding::Float32 ? 4 : IntegerSlotBytes(h.bits);
}

// The header walked, its coding chosen, non-zero channels, and sample data
// that lies wholly inside the file: a header that claims more bytes than the
// file holds fails here, before anything is allocated.
Data ReadHeader(ByteCursor& c, WavHeader& h, bool stopAtData, SampleCoding& coding) {
  Data d = WalkChunks(c, h, stopAtData);
  if (!d.Ok) return d;
  if (h.channels == 0) return Failure("no channels");
  d = ChooseCoding(h, coding);
  if (!d.Ok) return d;
  if (h.dataStart > c.Size() || h.dataSize > c.Size() - h.dataStart) return Failure("the file ends inside its sample data");
  return d;
}

Data ReadWavChecked(ByteSource& source, uint64_t maxFrames) {
  ByteCursor c(source);
  WavHeader h;
  SampleCoding coding = SampleCoding::SignedInt;
  if (Data d = ReadHeader(c, h, false, coding); !d.Ok) return d;

  const int bytesPerSample = SlotBytes(h, coding);
  const uint64_t frames = h.dataSize / static_cast<uint64_t>(bytesPerSample) / h.channels;
  const uint64_t kept = std::min(frames, maxFrames);

  c.Seek(h.dataStart);
  std::vector<std::vector<double>> channels;
  if (!ReadFrames(c, kept, h.channels, bytesPerSample, false, coding, channels)) return Failure("read error");
  return StreamData(h.rate, h.bits, h.channels, kept, std::move(channels));
}

Data ReadWavInfoChecked(ByteSource& source) {
  ByteCursor c(source);
  WavHeader h;
  SampleCoding coding = SampleCoding::SignedInt;
  if (Data d = ReadHeader(c, h, true, coding); !d.Ok) return d;
  if (h.rate == 0) return Failure("no sample rate");
  return StreamData(h.rate, h.bits, h.channels,
                    h.dataSize / (static_cast<uint64_t>(h.channels) * static_cast<uint64_t>(SlotBytes(h, coding))));
}

}  // namespace

Data ReadWav(ByteSource& source, uint64_t maxFrames) noexcept {
  return Guarded([&] { return ReadWavChecked(source, maxFrames); });
}

Data ReadWavInfo(ByteSource& source) noexcept {
  return Guarded([&] { return ReadWavInfoChecked(source); });
}

}  // namespace VELMOR::AudioFile
