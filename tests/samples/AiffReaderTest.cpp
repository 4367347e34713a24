// The AIFF/AIFC readers on files built in the test: widths, the 80-bit rate,
// chunk order, sound-data offsets, and headers that lie.
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "samples/AudioFile.h"

using namespace testaudio;
using VELMOR::ByteCursor;
using VELMOR::MemoryBytes;
namespace AF = VELMOR::AudioFile;

namespace {

// Hands the bytes straight to the reader through an in-memory source, so no test touches the disk.
// The call needs its AF:: prefix, as this helper has the same name. `maxFrames` caps the decoded
// frames; by default there is no cap.
AF::Data ReadAiff(const std::string& bytes, uint64_t maxFrames = AF::kAllFrames) {
  MemoryBytes source(bytes);
  return AF::ReadAiff(source, maxFrames);
}
// The header-only counterpart of ReadAiff above. Tests call both on the same bytes to show where
// the two readers differ in what they accept.
AF::Data ReadAiffInfo(const std::string& bytes) {
  MemoryBytes source(bytes);
  return AF::ReadAiffInfo(source);
}

// Integers scale by half their range: 8-bit 0x40 is 64 / 128 = 0.5, and 0x80 is -1.0. A 12-bit
// sample sits in the high bits of its 2-byte slot, so 0x7FF0 is divided by 32768, not 2048. The
// sowt row stores the low byte first: 00 40 reads as 0x4000, or 0.5. In the odd-chunk row, "kik"
// has three bytes, so a reader that forgets the pad byte would look for COMM one byte early.
TEST(AiffReader, DecodesBigEndianSignedIntegers) {
  const struct {
    const char* name;
    std::string file;
    // Outer index is the channel, inner the frame. The stereo row's file data is interleaved, so
    // its samples 1 and 3 form the first channel and 2 and 4 the second.
    std::vector<std::vector<double>> expected;
  } cases[] = {
      {"8-bit signed", Aiff(1, 3, 8, 8000, Bytes({0x80, 0x40, 0x00})), {{-1.0, 0.5, 0.0}}},
      {"16-bit stereo", Aiff(2, 2, 16, 44100, Bytes({0x7F, 0xFF, 0x80, 0x00, 0x00, 0x01, 0xFF, 0xFF})),
       {{32767.0 / 32768, 1.0 / 32768}, {-1.0, -1.0 / 32768}}},
      {"24-bit", Aiff(1, 2, 24, 48000, Bytes({0x80, 0x00, 0x00, 0x40, 0x00, 0x00})), {{-1.0, 0.5}}},
      {"32-bit", Aiff(1, 1, 32, 48000, Bytes({0xC0, 0x00, 0x00, 0x00})), {{-0.5}}},
      {"12-bit in 2-byte slots", Aiff(1, 2, 12, 48000, Bytes({0x7F, 0xF0, 0x80, 0x00})), {{0x7FF0 / 32768.0, -1.0}}},
      {"AIFC sowt", Form("AIFC", Chunk("COMM", CommPayload(1, 2, 16, 48000, "sowt"), true) +
                                     Chunk("SSND", SsndPayload(Bytes({0x00, 0x40, 0x00, 0xC0})), true)),
       {{0.5, -0.5}}},
      {"AIFC fl32", Form("AIFC", Chunk("COMM", CommPayload(1, 1, 32, 48000, "fl32"), true) +
                                     Chunk("SSND", SsndPayload(Bytes({0x3F, 0xC0, 0x00, 0x00})), true)),
       {{1.5}}},
      {"AIFC with compression name",
       Form("AIFC", Chunk("FVER", Bytes({0xA2, 0x80, 0x51, 0x40}), true) +
                        Chunk("COMM", CommPayload(1, 1, 16, 48000, "NONE"), true) +
                        Chunk("SSND", SsndPayload(Bytes({0x40, 0x00})), true)),
       {{0.5}}},
      {"SSND before COMM", Form("AIFF", Chunk("SSND", SsndPayload(Bytes({0x40, 0x00})), true) +
                                            Chunk("COMM", CommPayload(1, 1, 16, 48000), true)),
       {{0.5}}},
      {"odd chunk with pad byte", Form("AIFF", Chunk("NAME", "kik", true) +
                                                   Chunk("COMM", CommPayload(1, 1, 8, 48000), true) +
                                                   Chunk("SSND", SsndPayload(Bytes({0x20})), true)),
       {{0.25}}},
      {"sound data after an offset", Form("AIFF", Chunk("COMM", CommPayload(1, 1, 16, 48000), true) +
                                                      Chunk("SSND", SsndPayload(Bytes({0xC0, 0x00}), 4), true)),
       {{-0.5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AF::Data d = ReadAiff(c.file);
    ASSERT_TRUE(d.Ok);
    EXPECT_EQ(d.Channels, c.expected);
    EXPECT_EQ(d.Frames, c.expected[0].size());
  }
}

// The first two bytes are sign and exponent, biased by 16383; the other eight are a mantissa with
// an explicit leading one. For 44100, 0x400E gives exponent 15, and 0xAC44 shifted up 48 bits
// times 2^(15 - 63) is 0xAC44 = 44100. The short row expects a fallback: its three bytes padded
// with zeros would give 0xAC00 = 44032. In the last row the top bit counts as part of the exponent
// instead of negating, so the expected value overflows a double to infinity.
TEST(AiffReader, Extended80Rates) {
  const struct {
    const char* name;
    std::string bytes;
    double rate;
  } cases[] = {
      {"44100", Bytes({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}), 44100.0},
      {"48000", Extended80(48000), 48000.0},
      {"1", Extended80(1), 1.0},
      {"short read", Bytes({0x40, 0x0E, 0xAC}), 44100.0},
      {"sign bit in the exponent", Bytes({0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}), std::ldexp(0xAC44ull << 48, 32768 + 14 - 63)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBytes source(c.bytes);
    ByteCursor cursor(source);
    EXPECT_EQ(AF::ReadExtended80(cursor), c.rate);
  }
}

// The header reader is stricter than the full one on chunk order and on a rate of exactly 1, but
// more lenient on frame count: zero frames pass here and fail in ReadAiff.
TEST(AiffReader, HeaderReaderWantsCommFirstAndARateAboveOne) {
  const std::string ok = Aiff(2, 1, 16, 44100, Bytes({0, 1, 0, 2}));
  const AF::Data info = ReadAiffInfo(ok);
  ASSERT_TRUE(info.Ok);
  EXPECT_EQ(info.SampleRate, 44100.0);
  EXPECT_EQ(info.ChannelCount, 2);
  EXPECT_EQ(info.Frames, 1u);

  // The full reader decodes this same chunk order in the first test.
  EXPECT_FALSE(ReadAiffInfo(Form("AIFF", Chunk("SSND", SsndPayload(Bytes({0, 1})), true) +
                                             Chunk("COMM", CommPayload(1, 1, 16, 48000), true)))
                   .Ok);
  EXPECT_FALSE(ReadAiffInfo(Aiff(1, 1, 16, 1, Bytes({0, 1}))).Ok);
  EXPECT_TRUE(ReadAiff(Aiff(1, 1, 16, 1, Bytes({0, 1}))).Ok);  // the full reader takes a rate of 1
  // Zero frames and narrow widths are fine for a header.
  EXPECT_TRUE(ReadAiffInfo(Aiff(1, 0, 16, 48000, "")).Ok);
  EXPECT_TRUE(ReadAiffInfo(Aiff(1, 0, 4, 48000, "")).Ok);
}

// Each row spoils one property of a file that is otherwise consistent: one channel, two 16-bit
// frames, four bytes of sound. Asking for three frames needs six bytes and must fail, not return a
// shorter result. The rate rows keep the first eight COMM bytes (channels, frames, bits) and swap
// the ten rate bytes; 0x3FFE with mantissa 0x80 is 0.5.
TEST(AiffReader, BrokenFilesFailCleanly) {
  const std::string comm = Chunk("COMM", CommPayload(1, 2, 16, 48000), true);
  const std::string ssnd = Chunk("SSND", SsndPayload(Bytes({0, 1, 0, 2})), true);
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"not FORM", "RIFF" + Form("AIFF", comm + ssnd).substr(4)},
      {"not AIFF", Form("WAVE", comm + ssnd)},
      {"no COMM", Form("AIFF", ssnd)},
      {"no SSND", Form("AIFF", comm)},
      {"zero channels", Form("AIFF", Chunk("COMM", CommPayload(0, 2, 16, 48000), true) + ssnd)},
      {"zero bits", Form("AIFF", Chunk("COMM", CommPayload(1, 2, 0, 48000), true) + ssnd)},
      {"zero frames", Form("AIFF", Chunk("COMM", CommPayload(1, 0, 16, 48000), true) + ssnd)},
      {"rate below 1", Form("AIFF", Chunk("COMM", CommPayload(1, 2, 16, 48000).substr(0, 8) +
                                                      Bytes({0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}),
                                          true) +
                                        ssnd)},
      {"infinite rate", Form("AIFF", Chunk("COMM", CommPayload(1, 2, 16, 48000).substr(0, 8) +
                                                       Bytes({0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}),
                                           true) +
                                         ssnd)},
      {"offset beyond the chunk", Form("AIFF", comm + Chunk("SSND", SsndPayload(Bytes({0, 1, 0, 2})), true, 8))},
      {"fewer frames than COMM says", Form("AIFF", Chunk("COMM", CommPayload(1, 3, 16, 48000), true) + ssnd)},
      {"SSND larger than the file", Form("AIFF", comm + Chunk("SSND", SsndPayload(Bytes({0, 1, 0, 2})), true, 400))},
      {"SSND smaller than its header", Form("AIFF", comm + Chunk("SSND", SsndPayload(""), true, 4))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AF::Data d = ReadAiff(c.file);
    EXPECT_FALSE(d.Ok);
    // A failure has to say why, so a new early return in the reader must also set Reason.
    EXPECT_FALSE(d.Reason.empty());
  }
}

// The first row claims 2 x 0xFFFFFFFF x 2 bytes, about 17 GB, over four bytes of sound. Sizes must
// therefore be checked against the bytes really present before any buffer is sized. That includes
// the channel list: 65535 empty vectors alone would exceed the limit.
TEST(AiffReader, LyingHeadersNeverAllocateWhatTheyClaim) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"4 G frames", Form("AIFF", Chunk("COMM", CommPayload(2, 0xFFFFFFFF, 16, 48000), true) +
                                      Chunk("SSND", SsndPayload(Bytes({0, 1, 0, 2})), true))},
      {"65535 channels", Form("AIFF", Chunk("COMM", CommPayload(65535, 0x10000000, 32, 48000), true) +
                                          Chunk("SSND", SsndPayload("ab"), true, 0xFFFFFFF0))},
      {"huge sound-data offset", Form("AIFF", Chunk("COMM", CommPayload(1, 1, 16, 48000), true) +
                                                  Chunk("SSND", SsndPayload("ab").replace(0, 4, "\x7F\xFF\xFF\xFF"), true,
                                                        0xFFFFFFFF))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Started after the table is built, so the test files' own strings don't count towards the
    // largest allocation.
    AllocationProbe::Start();
    EXPECT_FALSE(ReadAiff(c.file).Ok);
    EXPECT_FALSE(ReadAiffInfo(c.file).Ok);
    EXPECT_LT(AllocationProbe::Largest(), 64u * 1024);
  }
}

TEST(AiffReader, MaxFramesKeepsTheFirstFrames) {
  std::string data;
  // The values rise by 16 per frame and end at 15984, which stays positive in 16 bits, so each
  // sample identifies its frame.
  for (int i = 0; i < 1000; ++i) Be(data, static_cast<uint64_t>(i * 16), 2);
  const AF::Data d = ReadAiff(Aiff(1, 1000, 16, 48000, data), 10);
  ASSERT_TRUE(d.Ok);
  ASSERT_EQ(d.Frames, 10u);
  // Frame 9 holds 9 * 16 = 144, which shows that the kept frames come from the start.
  EXPECT_EQ(d.Channels[0][9], 9 * 16 / 32768.0);
}

// Two channels of three 16-bit frames make exactly 12 sound bytes. The even length matters: there
// is no pad byte at the end, so even the longest prefix loses part of the last sample.
TEST(AiffReader, EveryTruncationFails) {
  const std::string file = Aiff(2, 3, 16, 48000, std::string(12, '\x11'));
  for (size_t n = 0; n < file.size(); ++n) {
    SCOPED_TRACE(n);
    // Views the prefix instead of copying it; `file` outlives the source.
    MemoryBytes source(std::string_view(file).substr(0, n));
    EXPECT_FALSE(AF::ReadAiff(source).Ok);
  }
  // The uncut file must pass, or the loop would prove nothing about truncation.
  EXPECT_TRUE(ReadAiff(file).Ok);
}

}  // namespace
