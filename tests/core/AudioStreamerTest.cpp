// The range selector's preview player: the hand-over of cuts from the
// user-interface thread (a concurrent audio-thread reader never plays a
// buffer that is being written), the start, loop and restart-period rules,
// and what it leaves of the sample when it is not playing.
// Thread: ui and audio (the hand-over test runs both on two threads).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/AudioStreamer.h"

namespace {

using VELMOR::AudioStreamer::Player;

constexpr int64_t kPreviewMs = 1000000;  // nanoseconds per millisecond

TEST(AudioStreamerPlayer, InactiveOrWithoutACutTheSampleStays) {
  Player player;
  double left = 0.25, right = -0.5;
  player.Process(left, right, kPreviewMs);
  EXPECT_EQ(left, 0.25);
  player.Active = true;
  player.Process(left, right, kPreviewMs);
  EXPECT_EQ(left, 0.25);
  EXPECT_EQ(right, -0.5);
  player.Publish({1.0, 2.0}, {});
  player.Gain = 0.5f;
  player.Process(left, right, kPreviewMs);
  EXPECT_EQ(left, 0.5) << "a mono cut plays on both sides, times the gain";
  EXPECT_EQ(right, 0.5);
}

// Starts (sample index at which the preview restarts from its first value)
// over 2 s at 1 kHz for cuts of 100 and 700 ms with looping on: a short cut
// restarts 500 ms after its previous start, a long one as soon as it ended.
TEST(AudioStreamerPlayer, LoopingRestartsNoSoonerThanTheRestartPeriod) {
  struct Row {
    int cutMs;
    bool loop;
    std::vector<int> starts;
  } rows[] = {
      {100, true, {0, 500, 1000, 1500}},
      {700, true, {0, 700, 1400}},
      {100, false, {0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cutMs);
    Player player;
    player.Active = true;
    player.Loop = row.loop;
    std::vector<double> cut(static_cast<size_t>(row.cutMs));
    for (size_t i = 0; i < cut.size(); ++i) cut[i] = 1.0 + static_cast<double>(i);
    player.Publish(cut, cut);
    std::vector<int> starts;
    for (int ms = 0; ms < 2000; ++ms) {
      double left = 0.0, right = 0.0;
      player.Process(left, right, (ms + 1) * kPreviewMs);
      if (left == 1.0) starts.push_back(ms);
    }
    EXPECT_EQ(starts, row.starts);
  }
}

TEST(AudioStreamerPlayer, AStartWhileSoundingFadesTheOldSoundOutFirst) {
  Player player;
  player.Active = true;
  player.Publish(std::vector<double>(1000, 1.0), {});
  double left = 0.0, right = 0.0;
  for (int i = 0; i < 10; ++i) player.Process(left, right, kPreviewMs);
  player.StartRequest = true;
  std::vector<double> out;
  for (int i = 0; i < 102; ++i) {
    player.Process(left, right, 2 * kPreviewMs);
    out.push_back(left);
  }
  EXPECT_EQ(out[0], 1.0);
  EXPECT_NEAR(out[50], 0.5, 1e-12);
  EXPECT_LT(out[99], 0.02);
  EXPECT_EQ(out[100], 1.0) << "then from the start";
}

TEST(AudioStreamerPlayer, AConcurrentReaderNeverPlaysABufferBeingWritten) {
  // Each cut holds one value throughout; whatever buffer the audio side
  // switches to must hold one value whole.
  Player player;
  player.Active = true;
  player.Loop = true;
  std::atomic<bool> done{false};
  std::thread ui([&] {
    for (int k = 1; k <= 300; ++k) {
      const std::vector<double> cut(static_cast<size_t>(200 + 37 * (k % 11)), static_cast<double>(k));
      player.Publish(cut, cut);
      std::this_thread::yield();
    }
    done = true;
  });
  const std::vector<double>* seen = nullptr;
  int switches = 0;
  bool whole = true;
  // Plays while the ui side publishes and 1000 samples more (the last cut).
  int64_t after = 0;
  for (int64_t n = 0; after < 1000; ++n) {
    if (done) ++after;
    double left = 0.0, right = 0.0;
    player.Process(left, right, (n + 1) * kPreviewMs);
    const std::vector<double>* source = player.LeftPlayer().Source();
    if (source != seen && source != nullptr) {
      seen = source;
      ++switches;
      for (double v : *source) whole = whole && v == source->front();
      for (double v : *player.RightPlayer().Source()) whole = whole && v == source->front();
    }
  }
  ui.join();
  EXPECT_TRUE(whole);
  EXPECT_GT(switches, 0);
}

}  // namespace
