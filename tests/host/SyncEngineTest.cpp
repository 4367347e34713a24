// The sync engine: samples per beat, position tracking, jumps, loop wrap,
// transport events and the grid distance.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "core/SyncEngine.h"
#include "tests/host/EngineTestRig.h"

namespace {

using VELMOR::SyncEngine;

using SyncOnlyRig = enginetest::SyncRig;

// Samples per beat are rate times 60 over tempo: 48000 * 60 / 120 gives 24000. A tempo of 0 or
// below gives 0 instead of an infinite or negative length.
TEST(SyncEngineTest, SamplesPerBeatFromRateAndTempo) {
  struct Case {
    double rate, tempo, spb;
  } cases[] = {{48000, 120, 24000}, {44100, 60, 44100}, {48000, 0, 0}, {48000, -5, 0}, {96000, 240, 24000}};
  for (auto c : cases) {
    SCOPED_TRACE(c.tempo);
    SyncOnlyRig rig;
    rig.processor.SetSampleRate(c.rate);
    ikit::ITimeInfo info;
    info.mTempo = c.tempo;
    rig.sync->Update(info, 0);
    EXPECT_EQ(rig.sync->GetSamplesPerBeat(), c.spb);
    EXPECT_EQ(SyncEngine::SamplesPerBeat.load(), c.spb);
    EXPECT_EQ(SyncEngine::SampleRate.load(), c.rate);
    // With 0 samples per beat a conversion could end in 0 / 0, so the next sample must still give
    // a real number.
    EXPECT_FALSE(std::isnan(rig.sync->Update(info, 1)));
  }
}

TEST(SyncEngineTest, ConstructorTakesTheProcessorsValues) {
  SyncOnlyRig rig;
  EXPECT_EQ(rig.sync->GetSamplesPerBeat(), 24000.0);
  EXPECT_EQ(SyncEngine::SampleRate.load(), 48000.0);
  EXPECT_EQ(rig.sync->GetSamplePosition(), -1.0);
}

TEST(SyncEngineTest, ARatePublishedBeforeTheFirstBlockIsWhatTheBlockPublishes) {
  // A host's processing set-up at 44.1 kHz, the engine's last block at
  // 48 kHz and 120 beats per minute: what the first block at the new rate
  // publishes is known before it runs.
  SyncOnlyRig rig;
  ikit::ITimeInfo info;
  info.mTempo = 120.0;
  rig.sync->Update(info, 0);
  // The static call gets a rate but no tempo, so the new length has to follow from what is already
  // published: 24000 * 44100 / 48000 = 22050.
  SyncEngine::PublishRate(44100.0);
  EXPECT_EQ(SyncEngine::SampleRate.load(), 44100.0);
  EXPECT_EQ(SyncEngine::SamplesPerBeat.load(), 22050.0);
  rig.processor.SetSampleRate(44100.0);
  rig.sync->Update(info, 0);
  EXPECT_EQ(SyncEngine::SampleRate.load(), 44100.0);
  EXPECT_EQ(SyncEngine::SamplesPerBeat.load(), 22050.0);

  SyncEngine::PublishRate(0.0);  // no rate: nothing changes
  EXPECT_EQ(SyncEngine::SampleRate.load(), 44100.0);
  info.mTempo = 0.0;  // no tempo: samples per beat stay 0
  rig.sync->Update(info, 0);
  // Scaling a length of 0 leaves 0, so the old 22050 can't come back, while the rate itself is
  // still taken over.
  SyncEngine::PublishRate(48000.0);
  EXPECT_EQ(SyncEngine::SamplesPerBeat.load(), 0.0);
  EXPECT_EQ(SyncEngine::SampleRate.load(), 48000.0);
}

// While the transport runs, Update turns the host's beat position into samples, adds the sample's
// index in the block and returns a whole number. Rounding makes 4.0 / 24000.0 beats read back as
// exactly 4, even if the division left a tiny error.
TEST(SyncEngineTest, RunningPositionFollowsTheHostAndRoundsEachSample) {
  SyncOnlyRig rig;
  ikit::ITimeInfo info;
  info.mTransportIsRunning = true;
  info.mPPQPos = 0.0;
  for (int j = 0; j < 4; ++j) EXPECT_EQ(rig.sync->Update(info, j), j);
  EXPECT_TRUE(rig.sync->IsRunning());
  info.mPPQPos = 4.0 / 24000.0;  // the next block continues where the last ended
  EXPECT_EQ(rig.sync->Update(info, 0), 4.0);
  EXPECT_FALSE(rig.sync->Jumped());
}

// After 64 samples from 0 the next block is due at 64. A start at 72 is 8 samples off and counts
// as continuous; 75 is 11 off and counts as a jump. Going back to 0 is a jump too, so the distance
// works in both directions.
TEST(SyncEngineTest, AJumpOfMoreThanTenSamplesIsReported) {
  struct Case {
    double nextBlockStartSamples;
    bool jumped;
  } cases[] = {{64, false}, {72, false}, {75, true}, {1000, true}, {0, true}};
  for (auto c : cases) {
    SCOPED_TRACE(c.nextBlockStartSamples);
    SyncOnlyRig rig;
    ikit::ITimeInfo info;
    info.mTransportIsRunning = true;
    info.mPPQPos = 0.0;
    for (int j = 0; j < 64; ++j) rig.sync->Update(info, j);
    info.mPPQPos = c.nextBlockStartSamples / 24000.0;
    rig.sync->Update(info, 0);
    EXPECT_EQ(rig.sync->Jumped(), c.jumped);
    if (c.jumped) {
      EXPECT_EQ(rig.sync->GetJumpPosition(), info.mPPQPos);
    }
    rig.sync->Update(info, 1);
    EXPECT_FALSE(rig.sync->Jumped()) << "the event lives one sample";
  }
}

// The block starts 0.001 beats before the cycle end, which is 24 samples at 24000 per beat, so the
// wrap falls inside the 64 samples. The host's position is set once, and the engine has to find
// the wrap by itself.
TEST(SyncEngineTest, LoopWrapsToTheCycleStartInsideTheBlock) {
  SyncOnlyRig rig;
  ikit::ITimeInfo info;
  info.mTransportIsRunning = true;
  info.mTransportLoopEnabled = true;
  info.mCycleStart = 4.0;
  info.mCycleEnd = 8.0;
  info.mPPQPos = 7.999;
  const double bps = 1.0 / 24000.0;
  int firstWrapped = -1;
  for (int j = 0; j < 64; ++j) {
    rig.sync->Update(info, j);
    if (j == 0) continue;  // the first block itself is a jump from nowhere
    if (firstWrapped < 0 && rig.sync->Jumped()) {
      firstWrapped = j;
      EXPECT_EQ(rig.sync->GetJumpPosition(), 4.0);
      EXPECT_EQ(rig.sync->GetPredictedPosition(), 4.0);
    }
    if (firstWrapped >= 0 && j > firstWrapped) {
      EXPECT_FALSE(rig.sync->Jumped());
      EXPECT_DOUBLE_EQ(rig.sync->GetPredictedPosition(), 4.0 + (j - firstWrapped) * bps);
    }
  }
  ASSERT_GT(firstWrapped, 0);
  // Together these two pin down the sample: the wrap comes at the first one past the cycle end,
  // neither earlier nor later.
  EXPECT_GT(7.999 + firstWrapped * bps, 8.0);
  EXPECT_LE(7.999 + (firstWrapped - 1) * bps, 8.0);
  EXPECT_TRUE(rig.sync->LoopOn());
}

TEST(SyncEngineTest, TransportEventsAndTheStartAndStopCallbacks) {
  SyncOnlyRig rig;
  int starts = 0, stops = 0;
  // The setters take addresses, so these objects must stay alive for as long as Update may call
  // them.
  SyncEngine::Callback onStart = [&] { ++starts; };
  SyncEngine::Callback onStop = [&] { ++stops; };
  rig.sync->SetOnStartCallback(&onStart);
  rig.sync->SetOnStopCallback(&onStop);
  ikit::ITimeInfo info;
  info.mPPQPos = 0;
  // Events come from a change between two blocks: the first row is stopped like the fresh engine
  // and reports nothing, and the third keeps running without a second start. The two counts add up
  // over the rows.
  struct Step {
    bool running;
    bool started, stopped;
    int starts, stops;
  } steps[] = {{false, false, false, 0, 0}, {true, true, false, 1, 0}, {true, false, false, 1, 0},
               {false, false, true, 1, 1},  {false, false, false, 1, 1}, {true, true, false, 2, 1}};
  for (auto s : steps) {
    SCOPED_TRACE(testing::Message() << "running " << s.running << ", starts " << s.starts);
    info.mTransportIsRunning = s.running;
    rig.sync->Update(info, 0);
    EXPECT_EQ(rig.sync->Started(), s.started);
    EXPECT_EQ(rig.sync->Stopped(), s.stopped);
    EXPECT_EQ(starts, s.starts);
    EXPECT_EQ(stops, s.stops);
    rig.sync->Update(info, 1);
    EXPECT_FALSE(rig.sync->Started()) << "an event lasts one sample";
    EXPECT_FALSE(rig.sync->Stopped());
  }
}

// A change of the loop setting raises a flag, so a second block with the loop on reports nothing.
// A fresh engine counts as loop off, which keeps the first row quiet.
TEST(SyncEngineTest, LoopSwitchesAreFlaggedForOneBlock) {
  SyncOnlyRig rig;
  ikit::ITimeInfo info;
  struct Step {
    bool loop;
    bool on, off;
  } steps[] = {{false, false, false}, {true, true, false}, {true, false, false}, {false, false, true},
               {false, false, false}};
  for (auto s : steps) {
    SCOPED_TRACE(testing::Message() << "loop " << s.loop << ", on " << s.on << ", off " << s.off);
    info.mTransportLoopEnabled = s.loop;
    rig.sync->Update(info, 0);
    EXPECT_EQ(rig.sync->LoopOn(), s.on);
    EXPECT_EQ(rig.sync->LoopOff(), s.off);
    rig.sync->Update(info, 1);
    EXPECT_EQ(rig.sync->LoopOn(), s.on) << "the flags hold for the whole block";
    EXPECT_EQ(rig.sync->LoopOff(), s.off);
  }
}

// Each row is compared with the one before it, so their order matters. Going from 140 at 44100
// (18900 samples per beat) to 120 at 48000 (24000) changes length and rate and gives two calls;
// 240 at 96000 is 24000 again, so the rate alone calls back.
TEST(SyncEngineTest, TimingChangesCallBackAndAreFlaggedForOneBlock) {
  // The callback runs once for a new samples-per-beat value and once more for a
  // new sample rate; the flags hold for the block they were seen in.
  struct Step {
    const char* what;
    double tempo, rate;
    int calls;
    bool tempoChanged, spbChanged, rateChanged;
  } steps[] = {
      {"same values", 120, 48000, 0, false, false, false},
      {"new tempo", 140, 48000, 1, true, true, false},
      {"new rate", 140, 44100, 2, false, true, true},
      {"both back", 120, 48000, 2, true, true, true},
      {"tempo and rate keep samples per beat", 240, 96000, 1, true, false, true},
      {"nothing new", 240, 96000, 0, false, false, false},
  };
  SyncOnlyRig rig;  // starts at 120 bpm and 48 kHz
  int calls = 0;
  SyncEngine::Callback onTiming = [&] { ++calls; };
  rig.sync->SetOnTimingChangeCallback(&onTiming);
  ikit::ITimeInfo info;
  bool everChanged = false;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    calls = 0;
    info.mTempo = s.tempo;
    rig.processor.SetSampleRate(s.rate);
    rig.sync->Update(info, 0);
    everChanged = everChanged || s.tempoChanged;
    EXPECT_EQ(calls, s.calls);
    EXPECT_EQ(rig.sync->TempoChanged(), s.tempoChanged);
    EXPECT_EQ(rig.sync->SamplesPerBeatChanged(), s.spbChanged);
    EXPECT_EQ(rig.sync->SampleRateChanged(), s.rateChanged);
    EXPECT_EQ(rig.sync->TempoEverChanged(), everChanged);
    rig.sync->Update(info, 1);
    EXPECT_EQ(calls, s.calls) << "only the block's first sample looks";
    EXPECT_EQ(rig.sync->TempoChanged(), s.tempoChanged);
  }
}

TEST(SyncEngineTest, TheBlocksTimeInformationIsCopiedForOtherThreads) {
  SyncOnlyRig rig;
  ikit::ITimeInfo seen;
  EXPECT_FALSE(rig.sync->HasTimeInfo()) << "nothing before the first block";
  EXPECT_FALSE(rig.sync->GetTimeInfo(seen));
  ikit::ITimeInfo info;
  info.mTempo = 133.0;
  info.mPPQPos = 8.0;
  info.mTransportIsRunning = true;
  rig.sync->Update(info, 0);
  ASSERT_TRUE(rig.sync->GetTimeInfo(seen));
  EXPECT_EQ(seen.mTempo, 133.0);
  EXPECT_EQ(seen.mPPQPos, 8.0);
  EXPECT_TRUE(seen.mTransportIsRunning);
  info.mTempo = 90.0;
  rig.sync->Update(info, 1);  // only the block's first sample takes the information
  ASSERT_TRUE(rig.sync->GetTimeInfo(seen));
  EXPECT_EQ(seen.mTempo, 133.0);
}

TEST(SyncEngineTest, TheUserInterfaceReadsTheTimeInformationWhileBlocksRun) {
  SyncOnlyRig rig;
  std::atomic<bool> done{false};
  // This thread passes sample 0 each time, because that is the call which takes a new copy. The
  // tempo runs from 60 to 159, so neighbouring copies differ and a mix of two would show.
  std::thread audio([&] {
    ikit::ITimeInfo info;
    info.mTransportIsRunning = true;
    for (int block = 1; block <= 20000; ++block) {
      info.mTempo = 60.0 + block % 100;
      info.mPPQPos = info.mTempo * 2.0;  // tied to the tempo: a torn copy breaks the tie
      rig.sync->Update(info, 0);
    }
    done = true;
  });
  int torn = 0;
  while (!done) {
    ikit::ITimeInfo seen;
    // The result is checked first, since the reader may get here before a block has run. Doubling
    // these whole numbers is exact in a double, so no tolerance is needed.
    if (rig.sync->GetTimeInfo(seen) && seen.mPPQPos != seen.mTempo * 2.0) ++torn;
  }
  // The thread uses the rig by reference, so it has to end before the rig goes out of scope.
  audio.join();
  EXPECT_EQ(torn, 0);
}

// The host's position stands still here, so the engine counts on by itself. The starting value is
// left open and just the differences are checked.
TEST(SyncEngineTest, StoppedPositionAdvancesOneSampleEachStep) {
  SyncOnlyRig rig;
  ikit::ITimeInfo info;
  double first = rig.sync->Update(info, 0);
  EXPECT_EQ(rig.sync->Update(info, 1), first + 1);
  EXPECT_EQ(rig.sync->Update(info, 2), first + 2);
}

// The result is the distance forward to the next grid line, 0 when already on one; a time of -1 is
// 1 before the line at 0. An offset shifts the lines: with -100 they lie at 1900 and 2900, so 2500
// is 400 away.
TEST(SyncEngineTest, SamplesToNextGridTable) {
  SyncOnlyRig rig;
  const double L = SyncEngine::kNone;
  struct Case {
    double grid, time, offset, result;
  } cases[] = {{1000, 2500, L, 500}, {1000, 3000, L, 0}, {1000, 0, L, 0}, {1000, 1, L, 999},
               {1000, -1, L, 1},     {1000, 2500, 500, 0}, {1000, 2500, -100, 400}};
  for (auto c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(rig.sync->SamplesToNextGrid(c.grid, c.time, c.offset), c.result);
  }
}

TEST(SyncEngineTest, RoundingIsHalfAwayFromZero) {
  SyncOnlyRig rig;
  rig.processor.SetSampleRate(32768);  // 32768 samples per beat: the positions below are exact
  ikit::ITimeInfo info;
  info.mTempo = 60;
  info.mTransportIsRunning = true;
  struct Case {
    double ppqSamples, rounded;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {2.4, 2}, {-0.5, -1}};
  for (auto c : cases) {
    SCOPED_TRACE(c.ppqSamples);
    info.mPPQPos = c.ppqSamples / 32768.0;
    EXPECT_EQ(rig.sync->Update(info, 0), c.rounded);
  }
}

}  // namespace
