// Every coding the readers convert, on small files made here (FLAC by
// libFLAC's encoder, WAV and AIFC byte by byte): each reads back the sine it
// was written with, within its format's precision, and every truncation and
// each lying header of it fails with a reason, allocating nothing it claims.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "AudioFixtures.h"
#include "FlacFixture.h"
#include "samples/AudioFile.h"

using namespace testaudio;
using VELMOR::ByteSource;
using VELMOR::MemoryBytes;
namespace AF = VELMOR::AudioFile;

namespace {

// Builds one short two-tone signal in many codings and runs each file through a full reader and a
// header-only reader. Sine is the single source of truth: Quantise and SampleBytes turn it into
// file bytes, the container helpers wrap those, and the first test compares the decoded samples
// with Sine again. The same fixtures are then cut at each possible length. The last test uses its
// own table of unsupported or false headers, and checks the reason given and the largest
// allocation made while reading.
constexpr uint32_t kFixtureRate = 44100;
constexpr uint32_t kFrames = 300;

// Channel c of the test signal: sines of different frequency and sign per
// channel, so a swapped or repeated channel shows.
double Sine(unsigned c, uint32_t f) {
  // The peaks of 0.8 and 0.5 stay below full scale, so no sample is clipped and the rounding of
  // the format is the only error expected.
  const double hz = c == 0 ? 440.0 : 1000.0;
  return (c == 0 ? 0.8 : -0.5) * std::sin(2.0 * std::numbers::pi * hz * f / kFixtureRate);
}

int64_t Quantise(double v, unsigned bits) {
  // Full scale is 2^(bits - 1), 32768 for 16 bits, so 0.8 becomes round(26214.4) = 26214. The
  // upper clamp is one lower than full scale because two's complement has no +32768.
  const double full = std::ldexp(1.0, static_cast<int>(bits) - 1);
  return static_cast<int64_t>(std::clamp(std::round(v * full), -full, full - 1));
}

enum class Kind { Int, Float32, Float64 };

// The interleaved sample bytes: integers of `bits` bits left-justified in
// `bytes`-byte slots, or floats, in either byte order.
std::string SampleBytes(unsigned channels, Kind kind, unsigned bits, unsigned bytes, bool bigEndian) {
  std::string s;
  for (uint32_t f = 0; f < kFrames; ++f) {
    for (unsigned c = 0; c < channels; ++c) {
      uint64_t raw = 0;
      if (kind == Kind::Int) {
        // The shift moves the value to the top of its slot: 12 bits in 2 bytes shift by 4, and a
        // slot that is exactly filled shifts by 0. Negative values carry sign bits above the slot,
        // which Le and Be drop because they write only the low `bytes` bytes.
        raw = static_cast<uint64_t>(Quantise(Sine(c, f), bits) << (8 * bytes - bits));
      } else if (kind == Kind::Float32) {
        const auto v = static_cast<float>(Sine(c, f));
        uint32_t u;
        // Copies the bit pattern, not the numeric value. Going through a 32-bit integer puts the
        // pattern in the low half of raw, where the 4-byte write below takes it from.
        std::memcpy(&u, &v, 4);
        raw = u;
      } else {
        const double v = Sine(c, f);
        std::memcpy(&raw, &v, 8);
      }
      bigEndian ? Be(s, raw, static_cast<int>(bytes)) : Le(s, raw, static_cast<int>(bytes));
    }
  }
  return s;
}

// The slot is exactly bits / 8 bytes wide, so `bits` must be a multiple of 8 here. `kind` and
// `subFormat` have to agree, since one shapes the data and the other only the header: the fixtures
// pair 1 with integers and 3 with floats.
std::string ExtensibleWav(unsigned channels, Kind kind, unsigned bits, uint16_t subFormat) {
  return Riff(Chunk("fmt ", ExtensiblePayload(static_cast<uint16_t>(channels), kFixtureRate, static_cast<uint16_t>(bits), subFormat), false) +
              Chunk("data", SampleBytes(channels, kind, bits, bits / 8, false), false));
}

// `bits` goes into the header and `bytes` only shapes the data. `bigEndian` applies to the samples
// alone, as the chunk headers stay big-endian even for "sowt", whose samples are little-endian.
std::string Aifc(unsigned channels, const char* compression, Kind kind, unsigned bits, unsigned bytes, bool bigEndian) {
  return Form("AIFC", Chunk("FVER", Bytes({0xA2, 0x80, 0x51, 0x40}), true) +
                          Chunk("COMM", CommPayload(static_cast<uint16_t>(channels), kFrames, static_cast<uint16_t>(bits), kFixtureRate, compression), true) +
                          Chunk("SSND", SsndPayload(SampleBytes(channels, kind, bits, bytes, bigEndian)), true));
}

std::string Flac(unsigned channels, unsigned bits, bool declared = true) {
  std::vector<int32_t> interleaved;
  for (uint32_t f = 0; f < kFrames; ++f) {
    for (unsigned c = 0; c < channels; ++c) interleaved.push_back(static_cast<int32_t>(Quantise(Sine(c, f), bits)));
  }
  // Blocks of 128 split the 300 frames into 128, 128 and 44, so the last block is a short one.
  return EncodeFlac(interleaved, channels, bits, kFixtureRate, 128, declared);  // three frames
}

// Pairs the two entry points of one format so that the loops below can treat all formats alike.
// The number passed to `full` caps the frames it returns.
struct Reader {
  std::function<AF::Data(ByteSource&, uint64_t)> full;
  std::function<AF::Data(ByteSource&)> info;
};
// The tables below hold references to these three readers, so they need to outlive each table; at
// namespace scope they do.
const Reader kWav{[](ByteSource& s, uint64_t n) { return AF::ReadWav(s, n); }, [](ByteSource& s) { return AF::ReadWavInfo(s); }};
const Reader kAiff{[](ByteSource& s, uint64_t n) { return AF::ReadAiff(s, n); }, [](ByteSource& s) { return AF::ReadAiffInfo(s); }};
const Reader kFlac{[](ByteSource& s, uint64_t n) { return AF::ReadFlac(s, n); }, [](ByteSource& s) { return AF::ReadFlacInfo(s); }};

struct Fixture {
  const char* name;
  const Reader& reader;
  std::string file;
  int channels;
  int bits;         // as reported
  // The greatest error allowed for any sample. For integers it is one step, 2^-(bits - 1), twice
  // what rounding to the nearest step can cause.
  double tolerance;  // the format's precision
  // Whether a file cut short shows: a FLAC stream that does not declare its
  // length and is cut short reads as the whole frames that are there.
  bool truncationShows = true;
};

std::vector<Fixture> Fixtures() {
  // A float between 0.5 and 1 has steps of 2^-24, so rounding the signal to 32 bits stays within
  // f32.
  const double f32 = std::ldexp(1.0, -24), f64 = 1e-15;
  return {
      {"FLAC 16-bit stereo", kFlac, Flac(2, 16), 2, 16, std::ldexp(1.0, -15)},
      {"FLAC 24-bit mono", kFlac, Flac(1, 24), 1, 24, std::ldexp(1.0, -23)},
      {"FLAC 12-bit stereo", kFlac, Flac(2, 12), 2, 12, std::ldexp(1.0, -11)},
      {"FLAC of undeclared length", kFlac, Flac(2, 16, false), 2, 16, std::ldexp(1.0, -15), false},
      {"WAV extensible 32-bit float", kWav, ExtensibleWav(2, Kind::Float32, 32, 3), 2, 32, f32},
      {"WAV extensible 64-bit float", kWav, ExtensibleWav(1, Kind::Float64, 64, 3), 1, 64, f64},
      {"WAV extensible 24-bit integer", kWav, ExtensibleWav(2, Kind::Int, 24, 1), 2, 24, std::ldexp(1.0, -23)},
      {"WAV extensible 16-bit integer", kWav, ExtensibleWav(1, Kind::Int, 16, 1), 1, 16, std::ldexp(1.0, -15)},
      {"WAV 64-bit float", kWav, Wav(3, 2, kFixtureRate, 64, SampleBytes(2, Kind::Float64, 64, 8, false)), 2, 64, f64},
      {"WAV 12-bit integer in 2-byte slots", kWav, Wav(1, 1, kFixtureRate, 12, SampleBytes(1, Kind::Int, 12, 2, false)), 1, 12,
       std::ldexp(1.0, -11)},
      {"AIFC twos 16-bit", kAiff, Aifc(2, "twos", Kind::Int, 16, 2, true), 2, 16, std::ldexp(1.0, -15)},
      {"AIFC NONE 24-bit", kAiff, Aifc(1, "NONE", Kind::Int, 24, 3, true), 1, 24, std::ldexp(1.0, -23)},
      {"AIFC sowt 16-bit", kAiff, Aifc(2, "sowt", Kind::Int, 16, 2, false), 2, 16, std::ldexp(1.0, -15)},
      {"AIFC sowt 24-bit", kAiff, Aifc(1, "sowt", Kind::Int, 24, 3, false), 1, 24, std::ldexp(1.0, -23)},
      {"AIFC fl32", kAiff, Aifc(2, "fl32", Kind::Float32, 32, 4, true), 2, 32, f32},
      {"AIFC FL32", kAiff, Aifc(1, "FL32", Kind::Float32, 32, 4, true), 1, 32, f32},
      {"AIFC fl64", kAiff, Aifc(2, "fl64", Kind::Float64, 64, 8, true), 2, 64, f64},
      {"AIFF 12-bit in 2-byte slots", kAiff,
       Form("AIFF", Chunk("COMM", CommPayload(1, kFrames, 12, kFixtureRate), true) +
                        Chunk("SSND", SsndPayload(SampleBytes(1, Kind::Int, 12, 2, true)), true)),
       1, 12, std::ldexp(1.0, -11)},
  };
}

TEST(AudioFormats, EachReadsBackItsSine) {
  for (const Fixture& fx : Fixtures()) {
    SCOPED_TRACE(fx.name);
    ASSERT_FALSE(fx.file.empty());
    MemoryBytes source(fx.file);
    const AF::Data d = fx.reader.full(source, AF::kAllFrames);
    ASSERT_TRUE(d.Ok) << d.Reason;
    EXPECT_TRUE(d.Reason.empty());
    EXPECT_EQ(d.SampleRate, kFixtureRate);
    EXPECT_EQ(d.ChannelCount, fx.channels);
    EXPECT_EQ(d.BitsPerSample, fx.bits);
    // The sizes are asserted, not just expected, because the loops below index by them.
    ASSERT_EQ(d.Frames, kFrames);
    ASSERT_EQ(d.Channels.size(), static_cast<size_t>(fx.channels));
    double worst = 0.0;
    for (int c = 0; c < fx.channels; ++c) {
      ASSERT_EQ(d.Channels[c].size(), kFrames);
      // Only the worst error is kept, so a broken coding gives one failure instead of one for each
      // sample.
      for (uint32_t f = 0; f < kFrames; ++f) worst = std::max(worst, std::abs(d.Channels[c][f] - Sine(c, f)));
    }
    EXPECT_LE(worst, fx.tolerance);

    // The header reader and the capped read reuse the source that the full read has already gone
    // through, so neither may depend on where an earlier read stopped.
    const AF::Data info = fx.reader.info(source);
    ASSERT_TRUE(info.Ok) << info.Reason;
    EXPECT_EQ(info.Frames, kFrames);
    EXPECT_EQ(info.ChannelCount, fx.channels);
    EXPECT_EQ(info.BitsPerSample, fx.bits);
    EXPECT_EQ(info.SampleRate, kFixtureRate);
    EXPECT_TRUE(info.Channels.empty());

    // A cap keeps the first frames, the same values.
    const AF::Data capped = fx.reader.full(source, 200);
    ASSERT_TRUE(capped.Ok) << capped.Reason;
    ASSERT_EQ(capped.Frames, 200u);
    for (int c = 0; c < fx.channels; ++c) {
      // Frame 200 falls inside the second FLAC block (128 to 255), so the cap also has to cut
      // within a block. The values are compared exactly, as both reads decode the same bytes.
      EXPECT_EQ(capped.Channels[c], std::vector<double>(d.Channels[c].begin(), d.Channels[c].begin() + 200));
    }
  }
}

TEST(AudioFormats, EveryTruncationFailsWithAReason) {
  for (const Fixture& fx : Fixtures()) {
    SCOPED_TRACE(fx.name);
    // Runs from the empty file to one byte short of the whole, so cuts fall within chunk headers,
    // between chunks and within samples.
    for (size_t n = 0; n < fx.file.size(); ++n) {
      MemoryBytes source(std::string_view(fx.file).substr(0, n));
      const AF::Data d = fx.reader.full(source, AF::kAllFrames);
      // Without a declared length a cut stream may still read well, but then it must hold fewer
      // than the 300 frames. If the read fails instead, the checks below apply as for the other
      // fixtures.
      if (!fx.truncationShows && d.Ok) {
        ASSERT_LT(d.Frames, kFrames) << n;  // what is there, no more
        continue;
      }
      ASSERT_FALSE(d.Ok) << n;
      ASSERT_FALSE(d.Reason.empty()) << n;
      const AF::Data info = fx.reader.info(source);  // whole headers may read
      // A cut after the headers leaves them readable, so success is allowed here; a failure still
      // has to give a reason.
      ASSERT_TRUE(info.Ok || !info.Reason.empty()) << n;
    }
  }
}

// Replaces `count` bytes at `at`.
std::string Patched(std::string file, size_t at, std::initializer_list<int> bytes) {
  // Works on its own copy and overwrites in place, so the length and all other offsets stay as
  // they were. The patch must end within the file.
  for (int b : bytes) file[at++] = static_cast<char>(b);
  return file;
}

TEST(AudioFormats, UnconvertedCodingsAndLyingHeadersFailWithTheirReason) {
  const std::string flac = Flac(2, 16);
  const size_t info = kFlacPackedInfo;
  // The packed STREAMINFO field: rate (20 bits), channels - 1 (3), bits - 1 (5), frames (36).
  const auto packed = [&](uint64_t rate, unsigned channels, unsigned bits, uint64_t frames) {
    // The fields are not masked, so a value too wide for its field would spill into the next.
    // Frames fill bits 0 to 35, which makes 2^36 - 1 the largest count that fits; stereo is stored
    // as 1 and 16 bits as 15.
    const uint64_t v = rate << 44 | uint64_t{channels - 1} << 41 | uint64_t{bits - 1} << 36 | frames;
    std::string s;
    Be(s, v, 8);
    return flac.substr(0, info) + s + flac.substr(info + 8);
  };
  std::string wrongGuid = ExtensiblePayload(1, kFixtureRate, 16, 1);
  // Changes only the last byte of the GUID. The sub-format code at its start still says integer
  // PCM, so a reader that looked at the code alone would accept the file.
  wrongGuid[wrongGuid.size() - 1] ^= 0x55;
  const std::string pcm16 = SampleBytes(1, Kind::Int, 16, 2, false);
  const struct {
    const char* name;
    const Reader& reader;
    std::string file;
    const char* reason;  // a part of it
    // True when the header alone is enough to refuse the file. The false rows, such as the wrong
    // MD5, show only once the audio frames are read, so there the header reader must succeed.
    bool infoFails;
  } cases[] = {
      {"FLAC without its signature", kFlac, "RIFF" + flac.substr(4), "not a FLAC file", true},
      {"FLAC signature alone", kFlac, "fLaC", "stream information", true},
      {"FLAC claiming 2^36 frames", kFlac, packed(kFixtureRate, 2, 16, (uint64_t{1} << 36) - 1), "ends before", false},
      {"FLAC claiming one channel", kFlac, packed(kFixtureRate, 1, 16, kFrames), "disagree", false},
      {"FLAC claiming 24 bits", kFlac, packed(kFixtureRate, 2, 24, kFrames), "disagree", false},
      {"FLAC with a wrong MD5", kFlac, Patched(flac, kFlacMd5, {0x00, 0x01, 0x02, 0x03}), "MD5", false},
      {"FLAC with a damaged frame", kFlac, Patched(flac, flac.size() - 40, {0x5A, 0xA5}), "FLAC", false},
      {"WAV ADPCM", kWav, Wav(2, 1, kFixtureRate, 4, std::string(64, '\x11')), "0x0002", true},
      {"WAV extensible A-law", kWav, Riff(Chunk("fmt ", ExtensiblePayload(1, kFixtureRate, 8, 6), false) + Chunk("data", "abcd", false)),
       "0x0006", true},
      {"WAV extensible of another GUID", kWav, Riff(Chunk("fmt ", wrongGuid, false) + Chunk("data", pcm16, false)),
       "sub-format", true},
      {"WAV extensible header cut short", kWav,
       Riff(Chunk("fmt ", FmtPayload(0xFFFE, 1, kFixtureRate, 16) + Bytes({0, 0}), false) + Chunk("data", pcm16, false)),
       "sub-format", true},
      {"WAV 64-bit integer", kWav, Wav(1, 1, kFixtureRate, 64, std::string(24, '\x55')), "64-bit integer", true},
      {"WAV 16-bit float", kWav, Wav(3, 1, kFixtureRate, 16, pcm16), "16-bit float", true},
      {"WAV extensible float claiming 4 GiB", kWav,
       Riff(Chunk("fmt ", ExtensiblePayload(2, kFixtureRate, 64, 3), false) + Chunk("data", "abcdefgh", false, 0xFFFFFFF0)),
       "ends inside", true},
      {"AIFC ulaw", kAiff, Aifc(1, "ulaw", Kind::Int, 8, 1, true), "\"ulaw\"", true},
      {"AIFC 40-bit", kAiff,
       Form("AIFC", Chunk("COMM", CommPayload(1, 2, 40, kFixtureRate, "NONE"), true) + Chunk("SSND", SsndPayload(std::string(10, '\0')), true)),
       "40-bit", true},
      {"AIFC fl64 claiming more frames than its data", kAiff,
       Form("AIFC", Chunk("COMM", CommPayload(2, 0x10000000, 64, kFixtureRate, "fl64"), true) +
                        Chunk("SSND", SsndPayload(std::string(64, '\0')), true)),
       "ends inside", true},
      {"AIFC sowt claiming 4 GiB of data", kAiff,
       Form("AIFC", Chunk("COMM", CommPayload(2, 0xFFFFFFFF, 16, kFixtureRate, "sowt"), true) +
                        Chunk("SSND", SsndPayload("abcd"), true, 0xFFFFFFF0)),
       "ends inside", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBytes source(c.file);
    // Resets the record after the case's file has been built, so the fixture's own strings do not
    // count.
    AllocationProbe::Start();
    const AF::Data d = c.reader.full(source, AF::kAllFrames);
    EXPECT_FALSE(d.Ok);
    EXPECT_NE(d.Reason.find(c.reason), std::string::npos) << d.Reason;
    const AF::Data header = c.reader.info(source);
    EXPECT_EQ(header.Ok, !c.infoFails) << header.Reason;
    if (!header.Ok) {
      // Both readers must name the same cause, so a caller sees one message whichever it used.
      EXPECT_EQ(header.Reason, d.Reason);
    }
    // The bound covers both reads and is tiny beside the claims: 2^36 stereo frames held as
    // doubles would need about 1 TiB.
    EXPECT_LT(AllocationProbe::Largest(), 64u * 1024);
  }
}

}  // namespace
