// The buffer player: switching, rewinds, restarts with a fade-out, crossfades
// between buffers (also interrupted ones), scale, looping, and positions that
// never overflow.
#include "core/BufferPlayer.h"

#include <gtest/gtest.h>

#include <vector>

using VELMOR::BufferPlayer;

namespace {

// Each value is computed from its index instead of by repeated adding, so rounding does not build
// up along the buffer and tests can work out the value at a position directly. n must not be
// negative, since it is cast to size_t.
std::vector<double> Ramp(int n, double start, double step) {
  std::vector<double> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = start + step * i;
  return v;
}

// Advances the player by n values. Several tests drop the result and call it just to move the
// position.
std::vector<double> Take(BufferPlayer& p, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(p.Next());
  return out;
}

TEST(BufferPlayerTest, WithoutASourceItIsSilentAndStill) {
  BufferPlayer p;
  EXPECT_EQ(p.Next(), 0.0);
  EXPECT_EQ(p.Position(), BufferPlayer::kIdle);
  p.RewindRequest = true;
  EXPECT_EQ(p.Next(), 0.0);
  EXPECT_TRUE(p.RewindRequest);  // nothing changes without a source
}

// A length of -1 asks for the player's default crossfade, but with nothing sounding the switch
// needs no fade. The source alone produces no sound: the position stays at kIdle until the rewind
// request, which the next call to Next() consumes.
TEST(BufferPlayerTest, AFreshPlayerSwitchesAtOnceAndWaitsForARewind) {
  const std::vector<double> a = Ramp(10, 0.1, 0.1);
  BufferPlayer p;
  p.SetSource(&a, 1.0, -1);
  EXPECT_EQ(p.Source(), &a);
  EXPECT_FALSE(p.IsFading());
  EXPECT_EQ(Take(p, 3), std::vector<double>(3, 0.0));
  EXPECT_EQ(p.Position(), BufferPlayer::kIdle);  // the idle position never wraps
  p.RewindRequest = true;
  EXPECT_DOUBLE_EQ(p.Next(), 0.1);
  EXPECT_DOUBLE_EQ(p.Next(), 0.2);
  EXPECT_FALSE(p.RewindRequest);
}

// A scale of 0 is treated as 1, which avoids a division by zero, while a negative scale is used as
// it is and flips the sign: 2 / -4 = -0.5.
TEST(BufferPlayerTest, ValuesAreDividedByTheScaleAndZeroScaleIsOne) {
  const std::vector<double> a = {2.0, 4.0};
  struct Case {
    const char* name;
    double scale;
    double first;
  } cases[] = {{"scale 2", 2.0, 1.0}, {"scale 0", 0.0, 2.0}, {"scale -4", -4.0, -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BufferPlayer p;
    p.SetSource(&a, c.scale, -1);
    p.RewindRequest = true;
    EXPECT_DOUBLE_EQ(p.Next(), c.first);
  }
}

TEST(BufferPlayerTest, PlaysToTheEndThenFallsSilent) {
  const std::vector<double> a = {1.0, 2.0, 3.0};
  BufferPlayer p;
  p.SetSource(&a, 1.0, -1);
  p.RewindRequest = true;
  EXPECT_EQ(Take(p, 5), (std::vector<double>{1, 2, 3, 0, 0}));
  EXPECT_FALSE(p.IsPlaying());
  // The last value follows the silence after the end, so it is 0 and not the final sample, 3.
  EXPECT_EQ(p.LastValue(), 0.0);
}

TEST(BufferPlayerTest, LoopReturnsToTheStart) {
  const std::vector<double> a = {1.0, 2.0, 3.0};
  BufferPlayer p;
  p.Loop = true;
  p.SetSource(&a, 1.0, -1);
  // No rewind is requested here: with Loop set, an idle player starts by itself at the first
  // value.
  EXPECT_EQ(Take(p, 7), (std::vector<double>{1, 2, 3, 1, 2, 3, 1}));
}

TEST(BufferPlayerTest, ANoteOnFadesOutOverAHundredValuesThenRestarts) {
  const std::vector<double> a(1000, 0.8);
  BufferPlayer p;
  p.SetSource(&a, 1.0, -1);
  p.RewindRequest = true;
  Take(p, 50);
  p.RestartRequest = true;
  // A null source with a length means a fade-out of the current buffer, and the pending restart is
  // carried out once those 100 values have been played.
  p.SetSource(nullptr, 1.0, 100);
  const std::vector<double> fade = Take(p, 100);
  // The fade begins at full level and its last value is 0.8 * 0.01 = 0.008, so zero itself is not
  // reached before the restart.
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(fade[static_cast<size_t>(i)], 0.8 * (1.0 - i / 100.0), 1e-12) << i;
  EXPECT_EQ(p.Source(), &a);  // a fade-out keeps the source
  EXPECT_DOUBLE_EQ(p.Next(), 0.8);
  // The buffer is constant, so the value alone cannot show a restart. The position can: a player
  // that had carried on would be far beyond 1.
  EXPECT_EQ(p.Position(), 1);
  EXPECT_FALSE(p.RestartRequest);
}

// Even with nothing to fade, the four values are played out as zeros before the restart takes
// effect, so the first sample arrives on the fifth call.
TEST(BufferPlayerTest, ARestartFromIdleWaitsForTheFadeOfSilence) {
  const std::vector<double> a = Ramp(20, 1.0, 1.0);
  BufferPlayer p;
  p.SetSource(&a, 1.0, -1);
  p.RestartRequest = true;
  p.SetSource(nullptr, 1.0, 4);
  EXPECT_EQ(Take(p, 5), (std::vector<double>{0, 0, 0, 0, 1}));
}

TEST(BufferPlayerTest, ANewBufferDuringPlaybackCrossfadesAtTheSamePositions) {
  const std::vector<double> oldBuffer = Ramp(3000, 0.0, 0.001);
  const std::vector<double> newBuffer = Ramp(3000, -1.0, 0.0002);
  BufferPlayer p;
  // The switch below passes -1, so the 1000 blended values checked here depend on this default.
  ASSERT_EQ(p.DefaultCrossfadeLength(), 1000);
  p.SetSource(&oldBuffer, 1.0, -1);
  p.RewindRequest = true;
  Take(p, 200);
  p.SetSource(&newBuffer, 2.0, -1);
  EXPECT_EQ(p.Source(), &newBuffer);
  const std::vector<double> blend = Take(p, 1000);
  for (int i = 0; i < 1000; i += 37) {
    const double t = i / 1000.0;
    const size_t at = static_cast<size_t>(200 + i);
    // Both buffers are read at the same index, each divided by its own scale. For i = 370 the
    // index is 570: 0.63 * 0.57 + 0.37 * (-0.886 / 2) is about 0.195. The position advances during
    // the blend, so playback continues at 200 + 1000 = 1200.
    EXPECT_NEAR(blend[static_cast<size_t>(i)], (1 - t) * oldBuffer[at] + t * newBuffer[at] / 2.0, 1e-12) << i;
  }
  EXPECT_DOUBLE_EQ(p.Next(), newBuffer[1200] / 2.0);
  EXPECT_FALSE(p.IsFading());
}

TEST(BufferPlayerTest, AnInterruptedCrossfadeBlendsFromItsRemainingValues) {
  const std::vector<double> a(100, 1.0);
  const std::vector<double> b(100, 3.0);
  const std::vector<double> c(100, 5.0);
  BufferPlayer p;
  p.SetSource(&a, 1.0, -1);
  p.RewindRequest = true;
  Take(p, 10);
  p.SetSource(&b, 1.0, 10);  // 1 -> 3 over 10 values
  Take(p, 4);                // entries 0..3 played; 4..9 remain: 1.8 .. 2.8
  p.SetSource(&c, 1.0, 10);
  const std::vector<double> v = Take(p, 10);
  for (int i = 0; i < 10; ++i) {
    const double t = i / 10.0;
    const double remaining = (4 + i) < 10 ? 1.0 + 2.0 * (4 + i) / 10.0 : 0.0;
    // The second fade starts from what was sounding, so there is no jump. At i = 5 the old side is
    // the last remaining entry, 2.8, giving 0.5 * 2.8 + 0.5 * 5 = 3.9; at i = 6 it is b itself,
    // giving 0.4 * 3 + 0.6 * 5 = 4.2.
    const double old = (4 + i) < 10 ? remaining : 3.0;  // past the old crossfade: the source b
    EXPECT_NEAR(v[static_cast<size_t>(i)], (1 - t) * old + t * 5.0, 1e-12) << i;
  }
  EXPECT_DOUBLE_EQ(p.Next(), 5.0);
}

TEST(BufferPlayerTest, CrossfadesLongerThanTheirStorageAreShortenedAndCounted) {
  const std::vector<double> a(10000, 1.0);
  const std::vector<double> b(10000, 0.0);
  BufferPlayer p;
  p.SetSource(&a, 1.0, -1);
  p.RewindRequest = true;
  p.Next();
  p.SetSource(&b, 1.0, 1500);
  // The storage holds 1000 values by default, so a request for 1500 is cut by 500. The fade then
  // runs its full slope over 1000 values: entry 999 is 1 - 0.999 = 0.001 and the next value is
  // plain b.
  EXPECT_EQ(p.ShortenedCrossfadeValues(), 500);
  const std::vector<double> v = Take(p, 1001);
  EXPECT_NEAR(v[999], 0.001, 1e-12);
  EXPECT_EQ(v[1000], 0.0);
  // The second argument enlarges the crossfade storage, so 1500 now fits. The counter is a running
  // total that Prepare does not clear.
  p.Prepare(0, 2000);
  p.SetSource(&a, 1.0, 1500);
  EXPECT_EQ(p.ShortenedCrossfadeValues(), 500);  // no new shortening
}

TEST(BufferPlayerTest, ThePlayedCopyHoldsWhatWasReadUpToItsCapacity) {
  const std::vector<double> a = Ramp(8, 1.0, 1.0);
  BufferPlayer p;
  // The first argument is the capacity of the played copy. Of the eight values read, the first
  // five are kept, after the division by the scale of 2; later ones are not stored and do not push
  // out earlier ones.
  p.Prepare(5, 0);
  p.SetSource(&a, 2.0, -1);
  p.RewindRequest = true;
  Take(p, 8);
  ASSERT_EQ(p.Played().size(), 5u);
  EXPECT_EQ(std::vector<double>(p.Played().begin(), p.Played().end()), (std::vector<double>{0.5, 1, 1.5, 2, 2.5}));
}

TEST(BufferPlayerTest, PositionsNearTheTopOfTheRangeReadSilence) {
  // Crossfades built while idle look at kIdle + i in both buffers: no
  // overflow, only silence.
  const std::vector<double> a(16, 1.0);
  const std::vector<double> b(16, 2.0);
  BufferPlayer p;
  p.SetSource(&a, 1.0, -1);
  p.SetSource(nullptr, 1.0, 8);
  p.SetSource(&b, 1.0, 8);
  EXPECT_TRUE(p.IsFading());
  EXPECT_EQ(p.Source(), &b);
  EXPECT_EQ(p.Next(), 0.0);  // idle and no restart: a crossfade of silence is over
  EXPECT_FALSE(p.IsFading());
  // The silent crossfade was already dropped by the call above, so this restart sounds at once
  // instead of waiting for a fade to run out.
  p.RestartRequest = true;
  EXPECT_EQ(p.Next(), 2.0);
  EXPECT_EQ(p.Position(), 1);
}

TEST(BufferPlayerTest, RestartDropsACrossfadeAndAnIdleSwitchStaysIdle) {
  const std::vector<double> a = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  const std::vector<double> b = {10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 80.0};
  BufferPlayer p;
  p.Restart();
  EXPECT_EQ(p.Position(), BufferPlayer::kIdle) << "no source: nothing to restart";
  p.SetSource(&a, 1.0, -1);
  EXPECT_EQ(p.Next(), 0.0) << "a source set later does not start by itself";
  p.RewindRequest = true;
  EXPECT_EQ(Take(p, 3), (std::vector<double>{1.0, 2.0, 3.0}));
  p.SetSource(&b, 1.0, 4);
  EXPECT_TRUE(p.IsFading());
  // Unlike RestartRequest, which waits for a running fade, Restart() discards it immediately: b
  // starts at 10 with nothing of a mixed in. Without a source the call has no effect and is not
  // remembered for a source set later.
  p.Restart();
  EXPECT_FALSE(p.IsFading());
  EXPECT_EQ(Take(p, 2), (std::vector<double>{10.0, 20.0}));
  // Played out past its end, a longer source waits for the next start.
  EXPECT_EQ(Take(p, 6), (std::vector<double>{30.0, 40.0, 50.0, 60.0, 70.0, 80.0}));
  const std::vector<double> longer(100, 0.5);
  EXPECT_EQ(p.Next(), 0.0);
  // b ended after 8 values, and index 8 would be valid in this 100-value buffer. Silence and kIdle
  // show that the player does not carry on from the old position when a longer source arrives.
  p.SetSource(&longer, 1.0, -1);
  EXPECT_EQ(p.Next(), 0.0);
  EXPECT_EQ(p.Position(), BufferPlayer::kIdle);
}

}  // namespace
