// The WAV readers on files built in the test: sample widths and codings,
// chunk order and padding, the extensible header, and headers that lie (the
// table of every coding against a sine is AudioFormatsTest's).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "AudioFixtures.h"
#include "samples/AudioFile.h"

using namespace testaudio;
using VELMOR::MemoryBytes;
namespace AF = VELMOR::AudioFile;

namespace {

// The source lives only inside this call, so callers use the returned Data after the source is
// gone. Tests that look at the source itself, or that call ReadWavInfo, build their own.
AF::Data ReadWav(const std::string& bytes, uint64_t maxFrames = AF::kAllFrames) {
  MemoryBytes source(bytes);
  return AF::ReadWav(source, maxFrames);
}

// The expected samples are grouped by channel and then by frame, while the file bytes are
// interleaved. In the 16-bit stereo case the values 0x7FFF, 0x8000, 1, -1 become {32767/32768,
// 1/32768} on the left and {-1, -1/32768} on the right.
struct DecodeCase {
  const char* name;
  std::string file;
  int channels;
  int bits;
  std::vector<std::vector<double>> expected;
};

TEST(WavReader, DecodesEveryWidthAndCoding) {
  // Full scale of a signed 32-bit sample, 2 to the power 31. The bytes 00 00 C0 3F make
  // 0x3FC00000, which is 1.5 as a float but 0x3FC00000 / i32 = 0.498046875 as an integer. This
  // lets the table tell the two codings apart by the tag alone.
  const double i32 = 2147483648.0;
  // Integer widths are scaled by half their range, so the lowest code gives exactly -1 and the
  // highest stays just below 1. Unsigned 8-bit samples are centred first: 0x80 gives 0 and 0xFF
  // gives 127/128. The wider samples are little-endian, so 00 00 80 is the lowest 24-bit value.
  const DecodeCase cases[] = {
      {"8-bit unsigned mono", Wav(1, 1, 8000, 8, Bytes({0x00, 0x80, 0xFF})), 1, 8, {{-1.0, 0.0, 127.0 / 128}}},
      {"16-bit stereo", Wav(1, 2, 44100, 16, Pcm16({0x7FFF, 0x8000, 1, -1})), 2, 16,
       {{32767.0 / 32768, 1.0 / 32768}, {-1.0, -1.0 / 32768}}},
      {"24-bit mono", Wav(1, 1, 48000, 24, Bytes({0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00})), 1, 24,
       {{-1.0, 8388607.0 / 8388608, 1.0 / 8388608}}},
      {"32-bit integer", Wav(1, 1, 48000, 32, Bytes({0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40})), 1, 32,
       {{-1.0, 0.5}}},
      // The float bytes of 1.5 and -0.25: values beyond +-1 stay beyond.
      {"32-bit float", Wav(3, 1, 48000, 32, Bytes({0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0xBE})), 1, 32,
       {{1.5, -0.25}}},
      {"same bytes as integers with tag 1", Wav(1, 1, 48000, 32, Bytes({0x00, 0x00, 0xC0, 0x3F})), 1, 32,
       {{0x3FC00000 / i32}}},
      {"extensible 24-bit", Riff(Chunk("fmt ", ExtensiblePayload(1, 48000, 24, 1), false) +
                                 Chunk("data", Bytes({0x00, 0x00, 0x40}), false)),
       1, 24, {{0.5}}},
      // The sub-format of an extensible header decides, as tag 3 does.
      {"extensible float sub-format", Riff(Chunk("fmt ", ExtensiblePayload(1, 48000, 32, 3), false) +
                                           Chunk("data", Bytes({0x00, 0x00, 0xC0, 0x3F}), false)),
       1, 32, {{1.5}}},
      {"64-bit float", Wav(3, 1, 48000, 64, Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0xBF})), 1, 64, {{-1.5}}},
      {"odd LIST chunk with pad byte before data",
       Riff(Chunk("fmt ", FmtPayload(1, 1, 22050, 16), false) + Chunk("LIST", "abc", false) +
            Chunk("data", Pcm16({100}), false)),
       1, 16, {{100.0 / 32768}}},
      {"data before fmt", Riff(Chunk("data", Pcm16({-200}), false) + Chunk("fmt ", FmtPayload(1, 1, 22050, 16), false)),
       1, 16, {{-200.0 / 32768}}},
      {"odd 8-bit data chunk followed by its pad", Riff(Chunk("fmt ", FmtPayload(1, 1, 8000, 8), false) +
                                                        Chunk("data", Bytes({0xC0}), false)),
       1, 8, {{0.5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AF::Data d = ReadWav(c.file);
    ASSERT_TRUE(d.Ok);
    EXPECT_EQ(d.ChannelCount, c.channels);
    EXPECT_EQ(d.BitsPerSample, c.bits);
    EXPECT_EQ(d.Frames, c.expected[0].size());
    // Compared without a tolerance: each expected value is a small integer over a power of two, or
    // a short binary fraction, which a double holds exactly.
    EXPECT_EQ(d.Channels, c.expected);
  }
}

TEST(WavReader, NonFiniteFloatsReadAsZero) {
  // In little-endian order the three samples are 0x7FC00000 (a NaN), 0xFF800000 (minus infinity)
  // and 0x3F800000 (1.0). The last one shows that a replaced sample does not disturb those after
  // it.
  const AF::Data d = ReadWav(Wav(3, 1, 48000, 32, Bytes({0x00, 0x00, 0xC0, 0x7F, 0x00, 0x00, 0x80, 0xFF, 0, 0, 0x80, 0x3F})));
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.Channels[0], (std::vector<double>{0.0, 0.0, 1.0}));
}

TEST(WavReader, RateAndFramesComeFromTheHeader) {
  // A 24-bit stereo frame takes 6 bytes, so 34 bytes hold 34 / 6 = 5 whole frames, and the
  // remainder must neither add a frame nor fail the read.
  const std::string file = Wav(1, 2, 96000, 24, std::string(6 * 5 + 4, '\0'));  // 5 frames and 4 stray bytes
  const AF::Data d = ReadWav(file);
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.SampleRate, 96000.0);
  EXPECT_EQ(d.Frames, 5u);
  MemoryBytes source(file);
  const AF::Data info = AF::ReadWavInfo(source);
  ASSERT_TRUE(info.Ok);
  EXPECT_EQ(info.Frames, 5u);
  // The header reader reports the same frame count as the full reader but hands back no samples.
  EXPECT_TRUE(info.Channels.empty());
}

TEST(WavReader, MaxFramesReadsOnlyTheKeptFrames) {
  // Counts the bytes a reader asks for.
  struct Counting : VELMOR::ByteSource {
    MemoryBytes inner;
    uint64_t bytesRead = 0;
    explicit Counting(const std::string& s) : inner(s) {}
    uint64_t Size() const override { return inner.Size(); }
    size_t ReadAt(uint64_t offset, unsigned char* out, size_t count) override {
      const size_t n = inner.ReadAt(offset, out, count);
      // Adds the count that inner returned, not the one requested, so a request that is cut short
      // adds only what it delivered.
      bytesRead += n;
      return n;
    }
  };
  const std::string file = RampWav16(48000, 10000);
  Counting source(file);
  const AF::Data d = AF::ReadWav(source, 100);
  ASSERT_TRUE(d.Ok);
  EXPECT_EQ(d.Frames, 100u);
  ASSERT_EQ(d.Channels[0].size(), 100u);
  // A full read of the same file is the reference: the limit may shorten the result but must not
  // change a sample.
  const std::vector<double> all = ReadWav(file).Channels[0];
  EXPECT_EQ(d.Channels[0], std::vector<double>(all.begin(), all.begin() + 100));
  // 100 frames of 16-bit mono take 200 bytes, which leaves fewer than 100 bytes for everything
  // read from the headers.
  EXPECT_LT(source.bytesRead, 100u * 2 + 100);  // the header and 200 bytes of data, not 20000
}

TEST(WavReader, BrokenFilesFailCleanly) {
  const std::string fmt = Chunk("fmt ", FmtPayload(1, 1, 48000, 16), false);
  const std::string data = Chunk("data", Pcm16({1, 2}), false);
  // Apart from the first two, the entries change one thing in a file built from the good fmt and
  // data chunks. Offset 8 is where the form type follows the RIFF tag and the 32-bit size. The
  // last argument of Chunk replaces the size it states: 4 bytes of samples claim 6, or 0xFFFFFFF0,
  // which wraps in 32-bit arithmetic once 16 or more is added.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"three bytes", "RIF"},
      {"not RIFF", "RIFX" + Riff(fmt + data).substr(4)},
      {"not WAVE", Riff(fmt + data).replace(8, 4, "AVI ")},
      {"no fmt", Riff(data)},
      {"no data", Riff(fmt)},
      {"zero channels", Riff(Chunk("fmt ", FmtPayload(1, 0, 48000, 16), false) + data)},
      {"zero bits", Riff(Chunk("fmt ", FmtPayload(1, 1, 48000, 0), false) + data)},
      {"4 bits", Riff(Chunk("fmt ", FmtPayload(1, 1, 48000, 4), false) + data)},
      {"data larger than the file", Riff(fmt + Chunk("data", Pcm16({1, 2}), false, 6))},
      {"huge data size", Riff(fmt + Chunk("data", Pcm16({1, 2}), false, 0xFFFFFFF0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBytes source(c.file);
    const AF::Data d = AF::ReadWav(source);
    EXPECT_FALSE(d.Ok);
    EXPECT_FALSE(d.Reason.empty());
    EXPECT_FALSE(AF::ReadWavInfo(source).Ok);
  }
}

// The probe that the allocation tests rest on sees a request of 1 MiB.
TEST(WavReader, AllocationProbeSeesLargeRequests) {
  AllocationProbe::Start();
  // The vector object itself is small; the request the probe must see is the one for its buffer of
  // 1048576 chars.
  auto block = std::make_unique<std::vector<char>>(1u << 20);
  EXPECT_GE(AllocationProbe::Largest(), 1u << 20);
  EXPECT_EQ(block->size(), 1u << 20);
}

TEST(WavReader, LyingHeadersNeverAllocateWhatTheyClaim) {
  const std::string fmtMany = Chunk("fmt ", FmtPayload(1, 65535, 48000, 8), false);
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"4 GiB of data in 50 bytes", Riff(Chunk("fmt ", FmtPayload(1, 2, 48000, 16), false) +
                                         Chunk("data", Pcm16({1}), false, 0xFFFFFFFE))},
      {"65535 channels of a huge data chunk", Riff(fmtMany + Chunk("data", "x", false, 0xFFFF0000))},
      {"a wide sample of 8191 bytes", Riff(Chunk("fmt ", FmtPayload(1, 1, 48000, 65528), false) +
                                           Chunk("data", "x", false, 0x7FFFFFFF))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBytes source(c.file);
    // Started once the source exists, so the figure covers the two readers and not the building of
    // the input.
    AllocationProbe::Start();
    EXPECT_FALSE(AF::ReadWav(source).Ok);
    EXPECT_FALSE(AF::ReadWavInfo(source).Ok);
    EXPECT_LT(AllocationProbe::Largest(), 64u * 1024);
  }
}

TEST(WavReader, EveryTruncationFailsOrReadsWhatIsThere) {
  const std::string file = Wav(1, 2, 48000, 16, Pcm16({1, 2, 3, 4, 5, 6}));
  for (size_t n = 0; n < file.size(); ++n) {
    SCOPED_TRACE(n);
    MemoryBytes source(std::string_view(file).substr(0, n));
    EXPECT_FALSE(AF::ReadWav(source).Ok);  // the data chunk always claims more than is left
  }
  // The control for the loop above: uncut, the same bytes are read, so the failures there come
  // from the cut.
  MemoryBytes whole(file);
  EXPECT_TRUE(AF::ReadWav(whole).Ok);
}

TEST(WavReader, HeaderReaderNeedsFmtBeforeDataAndARate) {
  const std::string data = Chunk("data", Pcm16({1, 2}), false);
  const std::string fmt = Chunk("fmt ", FmtPayload(1, 1, 48000, 16), false);
  const std::string dataFirst = Riff(data + fmt);
  const std::string noRate = Riff(Chunk("fmt ", FmtPayload(1, 1, 0, 16), false) + data);
  // Both readers address the source by offset, so one source can serve them one after the other.
  MemoryBytes dataFirstSource(dataFirst), noRateSource(noRate);
  // The two readers differ here: the full reader accepts a data chunk that comes before fmt, while
  // the header reader refuses it.
  EXPECT_FALSE(AF::ReadWavInfo(dataFirstSource).Ok);
  EXPECT_TRUE(AF::ReadWav(dataFirstSource).Ok);
  EXPECT_FALSE(AF::ReadWavInfo(noRateSource).Ok);
}

}  // namespace
