// The sample library in memory: ids from the data, deduplication, channel
// repair, the resampled cache, copies for a render worker and cut-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "AudioFixtures.h"
#include "samples/SampleLibrary.h"

using VELMOR::SampleLibrary;
using Sample = SampleLibrary::Sample;

namespace {

// Checks samples that are built from plain vectors, without reading a file. Most tests make their
// data with Ramp and wrap it with WithChannels, which also computes the id, or hand it to
// AddSampleData. The id decides what counts as the same sample, so the library tests rely on equal
// data leading to the same entry. The channel tests compare GetChannel, which keeps a resampled
// cache inside the sample, with ChannelsAt, which returns a copy and leaves that cache alone. The
// constant is the id of a sample without any data, which is hashed as 2048 zeros.
constexpr const char* kSilentId = "9f1dcbc35c350d6027f98be0f5c8b43b42ca52b7604459c0c42be3aa88913d47";

// The values are i / n, so Ramp(4) is 0, 0.25, 0.5, 0.75 and 1 is never reached. Ramps of
// different lengths differ in their values too, and n = 0 gives an empty vector without dividing.
std::vector<double> Ramp(size_t n) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i) / static_cast<double>(n);
  return v;
}

// The id is computed last, from the channels just set; a test that changes Channels afterwards
// must call UpdateId again. LengthMs is not set here.
Sample WithChannels(std::vector<std::vector<double>> channels, double rate = 48000.0) {
  Sample s;
  s.Channels = std::move(channels);
  s.SampleRate = rate;
  s.UpdateId();
  return s;
}

// Ids checked against an independent SHA-256 (Python's hashlib) of the
// values the id covers: every k-th value, k = max(1, trunc(n / 1000)).
TEST(SampleId, HashesEveryKthValueOfEveryChannel) {
  // 3000 values give k = 3, so the indices 0, 3, ... 2997 are hashed, 1000 in all. 999 values give
  // trunc(0.999) = 0, which the maximum raises to 1; without it the step would be 0.
  const struct {
    const char* name;
    std::vector<std::vector<double>> channels;
    const char* id;
  } cases[] = {
      {"3000 values: every third", {Ramp(3000)}, "01ee92da61cd90712f1172ec47e93dfb0f0b6e20c995fd668f1e697a287bde01"},
      {"999 values: every one", {Ramp(999)}, "29e2b0bb84e8568bcff003e52c2c85124d33a773b7674629da9de50fd09303cc"},
      {"no channel: 2048 zeros", {}, kSilentId},
      {"empty channel 0: 2048 zeros", {{}}, kSilentId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithChannels(c.channels).UniqueID, c.id);
  }
  // This is the SHA-256 of no bytes at all. IdOfBytes hashes just what it is given; the
  // replacement by silence belongs to UpdateId.
  EXPECT_EQ(Sample::IdOfBytes({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(SampleId, DependsOnlyOnTheData) {
  Sample a = WithChannels({Ramp(100)}, 44100.0);
  Sample b = WithChannels({Ramp(100)}, 96000.0);
  b.FileName = "other";
  b.FilePath = u"/x/other.wav";
  // Without this second call the comparison would only see the id from before the name and path
  // were set.
  b.UpdateId();
  EXPECT_EQ(a.UniqueID, b.UniqueID);
  Sample c = WithChannels({Ramp(100), Ramp(100)});
  EXPECT_NE(a.UniqueID, c.UniqueID);  // the second channel counts
}

TEST(SampleChannels, RepairGivesChannelZeroTheFirstNonEmptyLength) {
  Sample s;
  // The first channel with data is the third one, with 3 values, so channel 0 becomes three zeros:
  // silence of a matching length, not a copy of the data.
  s.Channels = {{}, {}, {0.5, 0.25, 0.125}};
  auto& channels = s.GetChannels();
  EXPECT_EQ(channels[0], std::vector<double>(3, 0.0));
  EXPECT_EQ(channels[2].size(), 3u);
}

TEST(SampleChannels, SetChannelDataKeepsOneChannelOnlyForEqualSides) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<double> left, right;
    size_t channels;
  } cases[] = {
      {"equal", {0.1, 0.2}, {0.1, 0.2}, 1},
      {"different", {0.1, 0.2}, {0.1, 0.3}, 2},
      {"different length", {0.1, 0.2}, {0.1}, 2},
      {"NaN differs from itself", {nan, 0.2}, {nan, 0.2}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sample s;
    s.SetChannelData(c.left, c.right, 44100.0);
    EXPECT_EQ(s.Channels.size(), c.channels);
    EXPECT_EQ(s.SampleRate, 44100.0);
    // The cache's rate starts out as the sample's own rate, before anything has been resampled.
    EXPECT_EQ(s.ResampledRate, 44100.0);
    // 64 characters are a SHA-256 in hex, so SetChannelData computes the id itself and needs no
    // UpdateId after it.
    EXPECT_EQ(s.UniqueID.size(), 64u);
  }
}

TEST(SampleChannels, GetChannelResamplesOnlyAtAnotherRate) {
  SampleLibrary library;
  Sample* s = library.AddSampleData("kick", 48000.0, Ramp(480), {});
  ASSERT_NE(s, nullptr);
  // The addresses are compared, not the values: at the sample's own rate the stored channel itself
  // is returned and nothing is copied.
  EXPECT_EQ(&s->GetChannel(0, 48000.0), &s->Channels[0]);
  EXPECT_EQ(&s->GetChannel(1, 48000.0), &s->Channels[0]);  // mono answers channel 0 for both
  // A reference, used up before the call for 24000 Hz below, because a sample holds one resampled
  // rate at a time. The length follows the ratio: 480 x 96000 / 48000 = 960.
  const auto& at96 = s->GetChannel(1, 96000.0);
  EXPECT_EQ(at96.size(), 960u);
  EXPECT_EQ(s->ResampledRate, 96000.0);
  EXPECT_DOUBLE_EQ(at96.front(), 0.0);
  EXPECT_DOUBLE_EQ(at96.back(), s->Channels[0].back());
  EXPECT_EQ(s->GetChannel(0, 24000.0).size(), 240u);
}

TEST(SampleChannels, AbsurdRateRatiosGiveNoCacheRatherThanHugeOnes) {
  // The first case would need 100000 x 48000 = 4.8 billion values, more than 38 GB. A rate of 0
  // and a NaN target give no usable ratio at all. Each must end in an empty channel.
  const struct {
    const char* name;
    double sampleRate, rate;
  } cases[] = {
      {"1 Hz sample at 48 kHz", 1.0, 48000.0},
      {"0 Hz sample", 0.0, 48000.0},
      {"NaN target", 48000.0, std::numeric_limits<double>::quiet_NaN()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sample s = WithChannels({Ramp(100000)}, c.sampleRate);
    // Started after the sample's own 800000 bytes are allocated, so only what GetChannel asks for
    // is measured.
    AllocationProbe::Start();
    EXPECT_TRUE(s.GetChannel(0, c.rate).empty());
    EXPECT_LT(AllocationProbe::Largest(), 1024u * 1024);
  }
}

// A render worker's copy answers what GetChannel answers, index by index,
// and leaves the user interface's cache as it was.
TEST(SampleChannels, ChannelsAtCopiesWhatGetChannelAnswersWithoutTheCache) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Sample unrepaired;  // as a state text may hand it over: channel 0 empty
  unrepaired.Channels = {{}, Ramp(30)};
  unrepaired.SampleRate = 48000.0;
  const struct {
    const char* name;
    Sample sample;
    double rate;
  } cases[] = {
      {"mono at its own rate", WithChannels({Ramp(480)}), 48000.0},
      {"mono at twice the rate", WithChannels({Ramp(480)}), 96000.0},
      {"three channels at its own rate", WithChannels({Ramp(50), Ramp(60), Ramp(70)}), 48000.0},
      {"three channels at 44.1 kHz", WithChannels({Ramp(50), Ramp(60), Ramp(70)}), 44100.0},
      {"channel 0 repaired at its own rate", unrepaired, 48000.0},
      {"channel 0 repaired at another rate", unrepaired, 24000.0},
      {"a rate that cannot be resampled to", WithChannels({Ramp(100)}), nan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sample shown = c.sample;
    shown.GetChannel(0, 12345.0);  // the user interface's cache, at a rate of its own
    // Both copies are taken after the call above, so whatever that call changes in the sample is
    // not blamed on ChannelsAt.
    const auto cache = shown.ResampledChannels;
    const auto channels = shown.Channels;

    const std::vector<std::vector<double>> copy = shown.ChannelsAt(c.rate);
    EXPECT_EQ(shown.ResampledRate, 12345.0);
    EXPECT_EQ(shown.ResampledChannels, cache);
    EXPECT_EQ(shown.Channels, channels);

    // Starts again from the untouched case, so GetChannel works without the cache that was filled
    // in shown.
    Sample reference = c.sample;
    // With an empty copy the index below would be -1 converted to size_t, far out of bounds, so
    // the test has to stop here.
    ASSERT_FALSE(copy.empty());
    // Runs past the last channel on purpose. An index too high means the last channel: with three
    // channels i = 3 reads channel 2, and a mono sample answers every i with channel 0.
    for (int i = 0; i < 4; ++i) {
      const size_t at = static_cast<size_t>(std::min<int>(i, static_cast<int>(copy.size()) - 1));
      EXPECT_EQ(copy[at], reference.GetChannel(i, c.rate)) << i;
    }
  }
}

// The copy is made while the user interface moves its cache from rate to
// rate on the same sample; the thread sanitizer's build checks they share
// nothing that either writes.
TEST(SampleChannels, AWorkerCopiesWhileTheUserInterfaceResamples) {
  Sample s = WithChannels({Ramp(2000), Ramp(1000)}, 48000.0);
  // Computed on a temporary copy, so s itself reaches the two threads with no cache filled by this
  // line.
  const std::vector<std::vector<double>> expected = Sample(s).ChannelsAt(96000.0);
  std::vector<std::vector<double>> last;
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) last = s.ChannelsAt(96000.0);
  });
  // The rate alternates between 22050 and 44100, so no call finds the rate it wants in the cache
  // and the cache is rewritten throughout.
  for (int i = 0; i < 50; ++i) s.GetChannel(1, i % 2 ? 44100.0 : 22050.0);
  // The worker writes last without a lock; it may be read only after this join.
  worker.join();
  EXPECT_EQ(last, expected);
}

TEST(SampleLibrary, EqualDataCollapsesIntoOneEntry) {
  SampleLibrary library;
  int changes = 0;
  library.OnChange = [&] { ++changes; };
  Sample* first = library.AddSampleData("a", 48000.0, Ramp(100), {});
  // Two equal sides become one channel, so the data and its id match the first entry although name
  // and rate differ. The first entry keeps its own name, rate and length.
  Sample* second = library.AddSampleData("b", 44100.0, Ramp(100), Ramp(100));
  EXPECT_EQ(first, second);
  EXPECT_EQ(library.Samples.size(), 1u);
  EXPECT_EQ(first->FileName, "a");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(library.FindSample(first->UniqueID), first);
  EXPECT_EQ(library.FindSample("nope"), nullptr);
  EXPECT_DOUBLE_EQ(first->LengthMs, 100 * 1000 / 48000.0);
}

TEST(SampleLibrary, DuplicatesExchangeAMissingFilePath) {
  SampleLibrary library;
  Sample withoutPath = WithChannels({Ramp(50)});
  library.AddSample(withoutPath);
  Sample withPath = WithChannels({Ramp(50)});
  withPath.FilePath = u"/samples/kick.wav";
  // The entry already stored takes over the path that the duplicate brings.
  EXPECT_EQ(library.AddSample(withPath)->FilePath, u"/samples/kick.wav");

  Sample again = WithChannels({Ramp(50)});
  // The other direction: AddSample writes the stored path into its argument, so callers should
  // expect the sample they pass to change.
  library.AddSample(again);
  EXPECT_EQ(again.FilePath, u"/samples/kick.wav");
}

TEST(SampleLibrary, AddSubsetClampsAndLimits) {
  const Sample source = WithChannels({Ramp(50), Ramp(60)});
  // Both ends are inclusive and the shorter channel, with 50 values, sets the last index to 49. A
  // limit of 0.001 s at 48 kHz is 48 values, so 0 to 49 becomes 0 to 47, while 10 to 49 is only 40
  // values and stays. 0.00002 s is 0.96 of a value, too little for a cut-out, which needs at least
  // two. A limit of -1 cuts nothing off.
  const struct {
    const char* name;
    double limitSeconds;
    int start, end;
    int expectedStart, expectedEnd;  // -1: no cut-out
  } cases[] = {
      {"inside", -1, 10, 20, 10, 20},
      {"clamped to the shortest channel", -1, -4, 99, 0, 49},
      {"start after end", -1, 10, 5, -1, -1},
      {"single value", -1, 7, 7, -1, -1},
      {"start beyond the end", -1, 80, 90, -1, -1},
      {"limited to 48 values", 0.001, 0, 49, 0, 47},
      {"limit longer than the range", 0.001, 10, 49, 10, 49},
      {"limit below two values", 0.00002, 0, 49, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SampleLibrary library;
    library.SubsetLimitSeconds = c.limitSeconds;
    Sample* cut = library.AddSubset(&source, c.start, c.end);
    if (c.expectedStart < 0) {
      EXPECT_EQ(cut, nullptr);
      EXPECT_TRUE(library.Samples.empty());
      continue;
    }
    ASSERT_NE(cut, nullptr);
    const auto first = static_cast<size_t>(c.expectedStart), last = static_cast<size_t>(c.expectedEnd);
    ASSERT_EQ(cut->Channels.size(), 2u);
    EXPECT_EQ(cut->Channels[0], std::vector<double>(source.Channels[0].begin() + first, source.Channels[0].begin() + last + 1));
    // Channel 1 has 60 values in the source but is cut to the same range, so the channels of a
    // cut-out are equally long.
    EXPECT_EQ(cut->Channels[1].size(), last - first + 1);
    EXPECT_DOUBLE_EQ(cut->LengthMs, (last - first + 1) / 48000.0 * 1000.0);
  }
}

TEST(SampleLibrary, AddSubsetRefusesNullAndEmptyChannels) {
  SampleLibrary library;
  EXPECT_EQ(library.AddSubset(nullptr, 0, 10), nullptr);
  Sample gap;
  // One empty channel is enough to refuse: the shortest length is 0, which leaves no range to cut.
  gap.Channels = {Ramp(10), {}};
  EXPECT_EQ(library.AddSubset(&gap, 0, 5), nullptr);

  Sample named = WithChannels({Ramp(10)});
  named.FileName = "kick";
  named.FilePath = u"/k.wav";
  Sample* cut = library.AddSubset(&named, 2, 5);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->FileName, "kick_subset");
  // The name gets a suffix, but the path remains that of the source.
  EXPECT_EQ(cut->FilePath, u"/k.wav");
  EXPECT_EQ(library.AddSubset(&named, 2, 5), cut);  // the equal cut-out already there
}

}  // namespace
