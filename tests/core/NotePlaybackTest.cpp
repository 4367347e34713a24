// The per-sample playback against a stand-in of the main chain's results:
// silence before the first result, the start-up fade, note-on restarts and
// velocity, hand-over crossfades, audition fades, limiter scaling, the gain
// ramp's real step count, the clamp, mono output, the note envelope, the end
// of a buffer, a user-interface thread publishing while the audio thread
// plays (run under ThreadSanitizer by tools/sanitize.sh), the steady step and
// the sample preview.
// Thread: ui and audio played by the test's threads.
#include "core/NotePlayback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "core/AudioStreamer.h"
#include "core/MidiEngine.h"
#include "core/NoteEnvelopeDsp.h"
#include "tests/core/FakeFeed.h"

namespace {

using VELMOR::NotePlayback;

constexpr double kPlaybackRate = 48000.0;

std::vector<double> Ramp(int n) {
  std::vector<double> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = 0.001 * (i + 1);
  return v;
}

struct Rig {
  apptest::FakeFeed feed;
  VELMOR::MidiEngine midi{nullptr, nullptr};
  NotePlayback playback;
  std::vector<double> left, right;
  int pitch = 36;

  Rig() {
    playback.Source = &feed;
    playback.Midi = &midi;
    playback.Limiter = false;
  }
  void Publish(const std::vector<double>& buffer, double peak = 1.0) {
    playback.PublishedPeak = peak;
    feed.Publish(buffer);
    playback.ResultPublished(false);
  }
  // A note-on `offset` samples into the next Run (each note a new pitch, so
  // none is blocked by one still held).
  void Note(int offset, int velocity = 127) { midi.QueueNote(pitch++, velocity, true, 0, offset); }
  void Run(int n, int channels = 2) {
    left.assign(static_cast<size_t>(n), 9.0);
    right.assign(static_cast<size_t>(n), 9.0);
    double* outputs[2] = {left.data(), right.data()};
    if (spans) {
      // Blocks of 128, each span by span as the plug-in plays them.
      for (int b = 0; b < n; b += 128) {
        double* block[2] = {left.data() + b, right.data() + b};
        playback.ProcessBlock(0, std::min(128, n - b), block, channels, kPlaybackRate);
      }
      return;
    }
    for (int j = 0; j < n; ++j) playback.Process(j, outputs, channels, kPlaybackRate);
  }
  bool spans = false;
  // Publishes `buffer` and lets the start-up fade reach full level (nothing
  // plays meanwhile).
  void PublishAndSettle(const std::vector<double>& buffer, double peak = 1.0) {
    Publish(buffer, peak);
    Run(120000);
    ASSERT_EQ(playback.FadeValue(), 1.0);
  }
};

TEST(NotePlayback, SilentBeforeTheFirstResult) {
  Rig rig;
  rig.Note(0);
  rig.Run(200);
  for (size_t j = 0; j < rig.left.size(); ++j) {
    ASSERT_EQ(rig.left[j], 0.0) << j;
    ASSERT_EQ(rig.right[j], 0.0) << j;
  }
}

TEST(NotePlayback, TheStartUpFadeRisesOnceFromTheFirstResult) {
  Rig rig;
  rig.Run(10);
  EXPECT_EQ(rig.playback.FadeValue(), 0.0) << "nothing published: no fade";
  rig.Publish(std::vector<double>(100, 0.5));
  rig.Run(1);
  const double d = std::exp(-1.0 / (100.0 * kPlaybackRate / 1000.0));
  EXPECT_NEAR(rig.playback.FadeValue(), 1.0 - d, 1e-15);
  rig.Run(120000);
  EXPECT_EQ(rig.playback.FadeValue(), 1.0);
  rig.Publish(std::vector<double>(100, 0.25));
  rig.Run(1);
  EXPECT_EQ(rig.playback.FadeValue(), 1.0) << "a later result does not fade in again";
}

TEST(NotePlayback, ANoteThatFindsAResultEndsTheStartUpFade) {
  // A host that plays at once after the first result hears the level of one
  // that waited; a note that came before any result is still faded in.
  const struct {
    const char* name;
    bool noteFirst;
    int waited;  // samples between the result and the note
  } rows[] = {{"at once", false, 0}, {"10 ms later", false, 480}, {"note before the result", true, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Rig rig;
    const std::vector<double> kick(4000, 0.5);
    if (row.noteFirst) {
      rig.Note(0);
      rig.Run(1);
    }
    rig.Publish(kick);
    if (row.waited > 0) rig.Run(row.waited);
    if (!row.noteFirst) rig.Note(0);
    rig.Run(100);
    if (row.noteFirst) {
      EXPECT_LT(rig.left[99], 0.5 * 0.05) << "the kick that was waiting rises from silence";
    } else {
      EXPECT_EQ(rig.left[0], 0.5);
      EXPECT_EQ(rig.left[99], 0.5);
      EXPECT_EQ(rig.playback.FadeValue(), 1.0);
    }
  }
}

TEST(NotePlayback, ANoteOnPlaysFromTheFirstSampleAtItsVelocity) {
  for (int velocity : {127, 64, 1}) {
    SCOPED_TRACE(velocity);
    Rig rig;
    const std::vector<double> kick = Ramp(4000);
    rig.PublishAndSettle(kick);
    rig.Note(3, velocity);
    rig.Run(20);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(rig.left[static_cast<size_t>(j)], 0.0);
    for (int i = 0; i < 17; ++i) {
      EXPECT_DOUBLE_EQ(rig.left[static_cast<size_t>(3 + i)], kick[static_cast<size_t>(i)] * velocity / 127.0);
      EXPECT_DOUBLE_EQ(rig.right[static_cast<size_t>(3 + i)], rig.left[static_cast<size_t>(3 + i)]);
    }
    EXPECT_EQ(rig.playback.Velocity(), velocity);
  }
}

TEST(NotePlayback, ANoteOnWhileSoundingRestartsAtOnce) {
  Rig rig;
  const std::vector<double> kick = Ramp(4000);
  rig.PublishAndSettle(kick);
  rig.Note(0);
  rig.Run(500);
  EXPECT_DOUBLE_EQ(rig.left[499], kick[499]);
  // A new render starts a crossfade; a note drops it and starts the new kick.
  const std::vector<double> next(4000, -0.3);
  rig.Publish(next);
  rig.Run(10);
  ASSERT_TRUE(rig.playback.LeftPlayer().IsFading());
  rig.Note(2);
  rig.Run(5);
  EXPECT_DOUBLE_EQ(rig.left[2], -0.3);
  EXPECT_DOUBLE_EQ(rig.left[3], -0.3);
  EXPECT_FALSE(rig.playback.LeftPlayer().IsFading());
}

TEST(NotePlayback, ANewResultCrossfadesWhileSoundingAndSwitchesWhileIdle) {
  Rig rig;
  rig.PublishAndSettle(std::vector<double>(20000, 0.2));
  rig.Note(0);
  rig.Run(300);
  rig.Publish(std::vector<double>(20000, 0.6));
  rig.Run(1200);
  for (int i = 0; i < 1000; ++i) {
    const double t = i / 1000.0;
    ASSERT_DOUBLE_EQ(rig.left[static_cast<size_t>(i)], (1.0 - t) * 0.2 + t * 0.6) << i;
  }
  for (int i = 1000; i < 1200; ++i) ASSERT_DOUBLE_EQ(rig.left[static_cast<size_t>(i)], 0.6) << i;
  EXPECT_EQ(rig.playback.LeftPlayer().Position(), 1500);

  // Idle: the next result is simply taken.
  Rig idle;
  idle.PublishAndSettle(std::vector<double>(2000, 0.2));
  idle.Publish(Ramp(2000));
  idle.Note(0);
  idle.Run(3);
  EXPECT_DOUBLE_EQ(idle.left[0], 0.001);
  EXPECT_DOUBLE_EQ(idle.left[2], 0.003);
}

TEST(NotePlayback, ALongerResultAfterTheKickEndedWaitsForTheNextNote) {
  Rig rig;
  rig.PublishAndSettle(std::vector<double>(1000, 0.5));
  rig.Note(0);
  rig.Run(1500);
  rig.Publish(std::vector<double>(4000, 0.5));
  rig.Run(100);
  for (double v : rig.left) ASSERT_EQ(v, 0.0);
  rig.Note(1);
  rig.Run(3);
  EXPECT_EQ(rig.left[0], 0.0);
  EXPECT_DOUBLE_EQ(rig.left[1], 0.5);
}

TEST(NotePlayback, AnAuditionWhileSoundingFadesOutThenRestartsAtFullVelocity) {
  Rig rig;
  const std::vector<double> kick = Ramp(4000);
  rig.PublishAndSettle(kick);
  rig.Note(0, 64);
  rig.Run(200);
  rig.playback.RestartPlayback = true;
  rig.Run(150);
  for (int i = 0; i < 100; ++i) {
    ASSERT_DOUBLE_EQ(rig.left[static_cast<size_t>(i)], (1.0 - i / 100.0) * kick[static_cast<size_t>(200 + i)]) << i;
  }
  for (int i = 0; i < 50; ++i) ASSERT_DOUBLE_EQ(rig.left[static_cast<size_t>(100 + i)], kick[static_cast<size_t>(i)]);
  EXPECT_EQ(rig.playback.Velocity(), 127.0);
  EXPECT_FALSE(rig.playback.RestartPlayback.load());

  // While idle the audition starts at once.
  rig.Run(5000);
  rig.playback.ResultPublished(true);
  rig.Run(2);
  EXPECT_DOUBLE_EQ(rig.left[0], kick[0]);
  EXPECT_DOUBLE_EQ(rig.left[1], kick[1]);
}

TEST(NotePlayback, TheLimiterPlaysAResultDividedByItsPeak) {
  struct Case {
    bool limiter;
    double peak;
    double expected;
  } cases[] = {{true, 0.5, 1.0}, {true, 0.0, 0.5}, {false, 0.5, 0.5}, {true, 0.625, 0.8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peak);
    Rig rig;
    rig.playback.Limiter = c.limiter;
    rig.PublishAndSettle(std::vector<double>(1000, 0.5), c.peak);
    rig.Note(0);
    rig.Run(4);
    EXPECT_DOUBLE_EQ(rig.left[3], c.expected);
  }
}

TEST(NotePlayback, TheGainRampsBySinglePrecisionStepsOfOneHundredthOfADecibel) {
  Rig rig;
  rig.PublishAndSettle(std::vector<double>(10000, 0.5));
  rig.Note(0);
  rig.playback.GainDb = -20.0;
  double out[1] = {0.0};
  double* outputs[1] = {out};
  double g = 0.0;
  int reached = -1;
  for (int j = 0; j < 2100; ++j) {
    rig.playback.Process(0, outputs, 1, kPlaybackRate);
    g = std::max(-20.0, g - static_cast<double>(0.01f));
    ASSERT_NEAR(out[0], 0.5 * std::pow(10.0, g / 20.0), 1e-12) << j;
    if (reached < 0 && rig.playback.GainRampDb() == -20.0) reached = j + 1;
  }
  EXPECT_EQ(reached, 2001) << "20 dB in steps of 0.01f";
  for (int j = 0; j < 10; ++j) rig.playback.Process(0, outputs, 1, kPlaybackRate);
  EXPECT_EQ(rig.playback.GainRampDb(), -20.0) << "the ramp stays on its target";
}

TEST(NotePlayback, OutputsAreClampedToOnePointTwo) {
  Rig rig;
  rig.PublishAndSettle({3.0, -3.0, 1.1, -1.19, 1.2000001});
  rig.Note(0);
  rig.Run(5);
  const std::vector<double> expected = {1.2, -1.2, 1.1, -1.19, 1.2};
  for (size_t j = 0; j < expected.size(); ++j) EXPECT_EQ(rig.left[j], expected[j]) << j;
}

TEST(NotePlayback, MonoWritesChannelZeroAndTheRightPlayerStillAdvances) {
  Rig rig;
  rig.PublishAndSettle(Ramp(1000));
  rig.Note(0);
  rig.Run(50, 1);
  EXPECT_DOUBLE_EQ(rig.left[49], 0.05);
  for (double v : rig.right) ASSERT_EQ(v, 9.0);
  EXPECT_EQ(rig.playback.RightPlayer().Position(), rig.playback.LeftPlayer().Position());
  EXPECT_EQ(rig.playback.LeftPlayer().Position(), 50);
  EXPECT_DOUBLE_EQ(rig.playback.PlayPosition.load(), 0.05);
}

TEST(NotePlayback, TheKickRunsOutOfItsBufferWithoutAStep) {
  Rig rig;
  rig.PublishAndSettle(std::vector<double>(1000, 0.5));
  rig.Note(0);
  rig.Run(1200);
  for (int j = 0; j < 900; ++j) ASSERT_EQ(rig.left[static_cast<size_t>(j)], 0.5) << j;
  double largestStep = 0.0;
  for (size_t j = 1; j < rig.left.size(); ++j)
    largestStep = std::max(largestStep, std::fabs(rig.left[j] - rig.left[j - 1]));
  EXPECT_LE(largestStep, 0.5 / NotePlayback::kEndFade + 1e-12);
  EXPECT_EQ(rig.left.back(), 0.0);
  EXPECT_EQ(rig.playback.PlayPosition.load(), 1.0);
}

TEST(NotePlayback, TheNoteEnvelopeShapesEachNoteFromItsOnToItsOff) {
  Rig rig;
  VELMOR::NoteEnvelopeDsp envelope, twin;
  for (VELMOR::NoteEnvelopeDsp* e : {&envelope, &twin}) {
    e->SetADSR(0.1, 0.3, 0.6, 0.2);
    e->SetOn(true);
  }
  rig.PublishAndSettle(std::vector<double>(48000, 0.5));
  rig.playback.Envelope = &envelope;  // both envelopes start afresh
  rig.midi.QueueNote(40, 127, true, 0, 10);
  rig.midi.QueueNote(40, 0, false, 0, 3000);
  double out[2] = {0.0, 0.0};
  double* outputs[2] = {&out[0], &out[1]};
  int started = 0, ended = 0;
  for (int j = 0; j < 6000; ++j) {
    rig.playback.Process(0, outputs, 2, kPlaybackRate);
    // The twin sees what the playback saw, in the playback's order.
    if (!rig.midi.Ended().empty()) {
      twin.NoteOff();
      ++ended;
    }
    if (!rig.midi.Started().empty()) {
      twin.Trigger();
      ++started;
    }
    const double e = twin.GetValue(kPlaybackRate);
    ASSERT_DOUBLE_EQ(out[0], j < 10 ? 0.0 : 0.5 * e) << j;
  }
  EXPECT_EQ(started, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_LT(out[0], 0.01) << "released";
}

// The user-interface thread publishes results while the audio thread plays
// them: every buffer the players take over holds one result whole.
TEST(NotePlayback, AConcurrentReaderNeverSeesATornBuffer) {
  Rig rig;
  constexpr int kResults = 200;
  constexpr size_t kLength = 2048;
  std::atomic<bool> done{false};
  std::thread ui([&] {
    for (int g = 1; g <= kResults; ++g) {
      rig.feed.Publish(std::vector<double>(kLength, g / 1000.0), std::vector<double>(kLength, -g / 1000.0));
      rig.playback.ResultPublished(false);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    done = true;
  });
  double out[2] = {0.0, 0.0};
  double* outputs[2] = {&out[0], &out[1]};
  const std::vector<double>* checked = nullptr;
  int takeOvers = 0;
  for (int j = 0; !done.load() || rig.feed.Ready(); ++j) {
    if (j % 700 == 0) rig.Note(0);
    rig.playback.Process(0, outputs, 2, kPlaybackRate);
    const std::vector<double>* left = rig.playback.LeftPlayer().Source();
    const std::vector<double>* right = rig.playback.RightPlayer().Source();
    if (left != nullptr && (left != checked || j % 64 == 0)) {
      if (left != checked) ++takeOvers;
      checked = left;
      ASSERT_EQ(left->size(), kLength);
      ASSERT_EQ(right->size(), kLength);
      const double g = left->front();
      ASSERT_TRUE(std::all_of(left->begin(), left->end(), [&](double v) { return v == g; }));
      ASSERT_TRUE(std::all_of(right->begin(), right->end(), [&](double v) { return v == -g; }));
    }
    ASSERT_LE(std::fabs(out[0]), kResults / 1000.0 + 1e-12);
  }
  ui.join();
  EXPECT_GE(takeOvers, 2);
  EXPECT_EQ(rig.playback.LeftPlayer().Source()->front(), kResults / 1000.0) << "the last result plays";
}

TEST(NotePlayback, TheSteadyStepPlaysWhatTheFullStepPlays) {
  // The same session twice, once with the steady step barred: a held and a
  // released note, a gain ramp, the limiter, a new result while sounding, an
  // audition, the end of the buffer and silence after it.
  std::vector<double> kick(6000);
  for (size_t i = 0; i < kick.size(); ++i) kick[i] = std::sin(0.05 * static_cast<double>(i)) * (1.0 - i / 6000.0);
  std::vector<std::vector<double>> outputs[2];
  for (int barred = 0; barred < 2; ++barred) {
    Rig rig;
    rig.feed.alwaysWaiting = barred == 1;
    rig.playback.Limiter = true;
    rig.PublishAndSettle(kick, 0.7);
    const auto keep = [&] {
      outputs[barred].push_back(rig.left);
      outputs[barred].push_back(rig.right);
    };
    rig.Note(10, 100);
    rig.midi.QueueNote(rig.pitch - 1, 0, false, 0, 500);
    rig.Run(3000);
    keep();
    rig.playback.GainDb = -6.0;
    rig.Publish(std::vector<double>(kick.rbegin(), kick.rend()), 0.9);
    rig.Run(2000);
    keep();
    rig.playback.ResultPublished(true);
    rig.Note(1500, 64);  // held to the end
    rig.Run(9000);
    keep();
  }
  ASSERT_EQ(outputs[0].size(), outputs[1].size());
  for (size_t i = 0; i < outputs[0].size(); ++i) EXPECT_EQ(outputs[0][i], outputs[1][i]) << "run " << i;
}

TEST(NotePlayback, APlayingPreviewTakesThePlaceOfTheKickAtTheRampedGain) {
  Rig rig;
  VELMOR::AudioStreamer::Player preview;
  rig.playback.Preview = &preview;
  rig.PublishAndSettle(std::vector<double>(4000, 0.8));
  rig.playback.GainDb = -20.0;
  rig.Run(3000);  // the ramp reaches -20 dB
  preview.Publish(std::vector<double>(100, 0.5), std::vector<double>(100, -0.5));
  rig.Note(0);
  rig.Run(10);
  EXPECT_NEAR(rig.left[5], 0.8 * 0.1, 1e-12) << "inactive: the kick";
  preview.Active = true;
  rig.Run(200);
  EXPECT_NEAR(rig.left[0], 0.5 * 0.1, 1e-7) << "the gain factor as a float";
  EXPECT_NEAR(rig.right[0], -0.5 * 0.1, 1e-7);
  EXPECT_EQ(rig.left[150], 0.0) << "the cut has ended; the kick stays replaced";
}

TEST(NotePlayback, PlayingSpanBySpanPlaysWhatEverySamplePlays) {
  // One session played sample by sample and in blocks of spans: held and
  // released notes, velocities, a gain ramp, a new result while sounding,
  // an audition, mono, the end of the buffer, the note envelope.
  std::vector<double> kick(5000);
  for (size_t i = 0; i < kick.size(); ++i) kick[i] = 1.5 * std::cos(0.03 * static_cast<double>(i)) * (1.0 - i / 5000.0);
  std::vector<std::vector<double>> played[2];
  std::vector<double> positions[2];
  for (int spans = 0; spans < 2; ++spans) {
    Rig rig;
    VELMOR::NoteEnvelopeDsp envelope;
    envelope.SetADSR(0.05, 0.2, 0.5, 0.1);
    rig.spans = spans == 1;
    rig.playback.Limiter = true;
    const auto keep = [&](int n, int channels = 2) {
      rig.Run(n, channels);
      played[spans].push_back(rig.left);
      played[spans].push_back(rig.right);
      positions[spans].push_back(rig.playback.PlayPosition.load());
    };
    rig.Publish(kick, 0.8);
    keep(3000);  // the start-up fade
    rig.Run(120000);
    rig.Note(7, 90);
    rig.midi.QueueNote(rig.pitch - 1, 0, false, 0, 300);
    keep(1000);
    rig.playback.GainDb = 4.0;
    rig.Note(130, 127);  // held
    keep(2500);
    rig.Publish(std::vector<double>(kick.rbegin(), kick.rend()), 0.6);
    keep(1700, 1);
    rig.playback.ResultPublished(true);
    keep(6000);
    rig.playback.Envelope = &envelope;
    envelope.SetOn(true);
    rig.Note(50, 100);
    rig.midi.QueueNote(rig.pitch - 1, 0, false, 0, 2000);
    keep(7000);
  }
  ASSERT_EQ(played[0].size(), played[1].size());
  for (size_t i = 0; i < played[0].size(); ++i) EXPECT_EQ(played[0][i], played[1][i]) << "run " << i;
  EXPECT_EQ(positions[0], positions[1]);
}

TEST(NotePlayback, TheNoteEnvelopePlaysAlikeSpanBySpanThroughEveryStage) {
  // A held note through attack and decay into the sustain, a knob moved
  // while it is held (the curve glides), the release and the long ease to
  // silence after it: the spans play each sample as the full step does.
  std::vector<double> kick(60000);
  for (size_t i = 0; i < kick.size(); ++i) kick[i] = std::sin(0.01 * static_cast<double>(i));
  std::vector<std::vector<double>> played[2];
  for (int spans = 0; spans < 2; ++spans) {
    Rig rig;
    VELMOR::NoteEnvelopeDsp envelope;
    envelope.SetADSR(0.05, 0.1, 0.6, 0.15);
    envelope.SetOn(true);
    rig.spans = spans == 1;
    rig.PublishAndSettle(kick);
    rig.playback.Envelope = &envelope;
    const auto keep = [&](int n) {
      rig.Run(n);
      played[spans].push_back(rig.left);
      played[spans].push_back(rig.right);
    };
    rig.Note(20);
    keep(4000);                              // attack, decay, sustain
    envelope.SetADSR(0.05, 0.1, 0.3, 0.15);  // the sustain glides down
    keep(12000);
    rig.midi.QueueNote(rig.pitch - 1, 0, false, 0, 100);
    keep(30000);  // release, then the ease to silence
  }
  ASSERT_EQ(played[0].size(), played[1].size());
  for (size_t i = 0; i < played[0].size(); ++i) EXPECT_EQ(played[0][i], played[1][i]) << "run " << i;
  EXPECT_GT(*std::max_element(played[0][2].begin(), played[0][2].end()), 0.1) << "the note sounds";
}

}  // namespace
