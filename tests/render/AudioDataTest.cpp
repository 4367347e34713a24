// Channel buffers: counts, clearing, resetting and swapping keep both lists
// in step and never leave an empty entry.
#include "render/AudioData.h"

#include <gtest/gtest.h>

using VELMOR::AudioChannels;
using VELMOR::AudioData;

namespace {

// The owning pointer, the index operator and Raw must agree at each index. The null check comes
// first because two null entries would compare equal; its failure ends only this helper, not the
// calling test.
void ExpectMirrorMatches(const AudioChannels& c) {
  for (int i = 0; i < c.Count(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(c.Shared(i), nullptr);
    EXPECT_EQ(c[i], c.Shared(i).get());
    EXPECT_EQ(c.Raw[static_cast<size_t>(i)], c.Shared(i).get());
  }
}

TEST(AudioChannelsTest, NewChannelsHoldTenZeros) {
  AudioChannels c;
  c.SetChannelCount(3, false);
  ASSERT_EQ(c.Count(), 3);
  ExpectMirrorMatches(c);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c[i]->Samples, std::vector<double>(10, 0.0));
    EXPECT_EQ(c[i]->Samples.capacity(), 10u);
    EXPECT_EQ(c[i]->PeakIndex, 0);
    EXPECT_FALSE(c[i]->Flag);
  }
  // Equal contents could come from one buffer shared by two channels, so the addresses are
  // compared too.
  EXPECT_NE(c[0], c[1]);
}

TEST(AudioChannelsTest, ClearEmptiesEveryChannelAndKeepsItsStorage) {
  AudioChannels c;
  c.SetChannelCount(2, false);
  c[0]->Samples.assign(500, 0.5);
  c[0]->PeakIndex = 7;
  c[0]->Flag = true;
  AudioData* first = c[0];
  // Grows from two to three and clears in one call. The added channel must end up empty as well,
  // without the ten zeros that false gives it.
  c.SetChannelCount(3, true);
  ASSERT_EQ(c.Count(), 3);
  ExpectMirrorMatches(c);
  EXPECT_EQ(c[0], first);  // kept, not replaced
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(c[i]->Samples.empty());
    EXPECT_EQ(c[i]->PeakIndex, 0);
    EXPECT_FALSE(c[i]->Flag);
  }
  EXPECT_GE(c[0]->Samples.capacity(), 500u);
}

TEST(AudioChannelsTest, FewerChannelsReleaseTheRestAndNegativeCountsEmpty) {
  AudioChannels c;
  c.SetChannelCount(3, false);
  // A weak pointer does not keep the channel alive, so its expiry shows that no owner is left
  // after the shrink.
  std::weak_ptr<AudioData> last = c.Shared(2);
  c.SetChannelCount(1, false);
  EXPECT_EQ(c.Count(), 1);
  EXPECT_TRUE(last.expired());
  c.SetChannelCount(-4, false);
  EXPECT_EQ(c.Count(), 0);
}

TEST(AudioChannelsTest, ResetKeepsTheFirstTenValues) {
  AudioChannels c;
  c.SetChannelCount(2, false);
  c[0]->Samples.resize(1000);
  for (int i = 0; i < 1000; ++i) c[0]->Samples[static_cast<size_t>(i)] = i;
  // Shorter than ten, so Reset pads it with eight zeros, while the 1000 values of channel 0 are
  // cut to 0 through 9.
  c[1]->Samples = {1.0, 2.0};
  c[0]->Flag = true;
  c[1]->PeakIndex = 3;
  c.Reset();
  ExpectMirrorMatches(c);
  EXPECT_EQ(c[0]->Samples, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Unlike clearing, Reset gives the large storage back.
  EXPECT_EQ(c[0]->Samples.capacity(), 10u);
  EXPECT_EQ(c[1]->Samples, (std::vector<double>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(c[0]->Flag);
  EXPECT_EQ(c[1]->PeakIndex, 0);
}

TEST(AudioChannelsTest, SwapMovesPointersInBothListsAndIgnoresBadIndexes) {
  AudioChannels c;
  c.SetChannelCount(3, false);
  AudioData* a = c[1];
  AudioData* b = c[2];
  c.Swap(1, 2);
  EXPECT_EQ(c[1], b);
  EXPECT_EQ(c[2], a);
  ExpectMirrorMatches(c);
  // With three channels, 3 is the first index past the end; one bad index is enough to leave both
  // lists as they were.
  c.Swap(0, 3);
  c.Swap(-1, 0);
  EXPECT_EQ(c[1], b);
  ExpectMirrorMatches(c);
}

}  // namespace
