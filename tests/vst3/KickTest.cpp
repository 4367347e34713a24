// The kick as a host hears it: a fresh instance of the bundle, once its own
// idle loop has loaded the initial sound and rendered it, plays note 36 as a
// kick that peaks early and dies away; the same note twice gives the same
// samples, the gain parameter scales it, a second note-on restarts it at its
// first sample, and its length (a sixteenth of a bar) follows the tempo.
// The test host sends a stopped transport's process context with every
// block, as hosts do.
// Thread: ui (the test's main thread plays the blocks).
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/IKitRenderStatus.h"
#include "tests/vst3/Vst3TestSupport.h"
#include "tools/vst3host/HostObjects.h"
#include "tools/vst3host/Playing.h"

namespace {

using namespace vst3test;
using vst3host::NoteAt;

constexpr int64_t kKickRun = 48000;     // 1 s at 48 kHz: the kick and silence after it
constexpr int64_t kKickSettle = 120000;  // 2.5 s: the start-up fade has settled
constexpr int16 kKickNote = 36;
const std::vector<NoteAt> kOneKick = {{0, kKickNote, 1.f}, {kKickRun / 2, kKickNote, 0.f}};

struct KickInstance {
  std::unique_ptr<vst3host::PluginInstance> plugin;
  vst3host::HostTransport transport;

  // A fresh instance played until its initial sound is ready; null on failure.
  static std::unique_ptr<KickInstance> Ready(double tempo) {
    auto k = std::make_unique<KickInstance>();
    k->plugin = MakeInstance();
    k->transport.tempo = tempo;
    if (!k->plugin || k->plugin->Prepare(k->transport.sampleRate, k->transport.block, kSample32) != kResultOk) return nullptr;
    if (!vst3host::PlayUntilSounding(*k->plugin, k->transport, kKickNote, 20.0, kKickSettle)) return nullptr;
    return k;
  }

  // The left channel (the initial sound is the same on both).
  std::vector<float> Play(const std::vector<NoteAt>& notes, vst3host::ParameterChanges* changes = nullptr) {
    std::vector<std::vector<float>> out = vst3host::PlayNotes(*plugin, transport, kKickRun, notes, changes);
    EXPECT_EQ(out.size(), 2u);
    if (out.size() != 2) return {};
    EXPECT_EQ(out[0], out[1]);
    return out[0];
  }
};

// One past the last sample that is not 0.
size_t KickEnd(const std::vector<float>& x) {
  size_t end = x.size();
  while (end > 0 && x[end - 1] == 0.f) --end;
  return end;
}

float KickPeak(const std::vector<float>& x, size_t from, size_t to) {
  float peak = 0.f;
  for (size_t i = from; i < to && i < x.size(); ++i) peak = std::max(peak, std::abs(x[i]));
  return peak;
}

TEST(Vst3Kick, AFreshInstancePlaysNote36AsAKick) {
  auto k = KickInstance::Ready(120.0);
  ASSERT_TRUE(k) << "the initial sound never reached the audio thread";

  const std::vector<float> kick = k->Play(kOneKick);
  ASSERT_EQ(kick.size(), static_cast<size_t>(kKickRun));
  const auto loudest = std::max_element(kick.begin(), kick.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
  const float peak = std::abs(*loudest);
  const size_t end = KickEnd(kick);
  // A sixteenth of a bar at 120 beats per minute: 6000 samples, its last
  // one the level curve's 0 (the render's tail of 2001 samples is silent).
  EXPECT_EQ(end, 5999u);
  // The initial sound's level curve starts with a click (0.76), dips, peaks
  // at 55 % of the kick and falls to 0 at its end.
  EXPECT_GT(KickPeak(kick, 0, 48), 0.5f) << "the click in the first millisecond";
  EXPECT_GT(peak, 0.9f) << "the limiter plays the kick at full level";
  EXPECT_LE(peak, 1.2f);
  EXPECT_GT(loudest - kick.begin(), 2400);
  EXPECT_LT(loudest - kick.begin(), 4000);
  EXPECT_LE(KickPeak(kick, end - 24, end), peak / 100.f) << "down 40 dB over its last half millisecond";

  EXPECT_EQ(k->Play(kOneKick), kick) << "the same note again gives the same samples";

  // A second note-on while the kick still sounds (the key was released)
  // starts it again at its first sample.
  constexpr int64_t kAgain = 3000;
  const std::vector<float> twice =
      k->Play({{0, kKickNote, 1.f}, {1000, kKickNote, 0.f}, {kAgain, kKickNote, 1.f}, {kKickRun / 2, kKickNote, 0.f}});
  ASSERT_EQ(twice.size(), kick.size());
  EXPECT_TRUE(std::equal(kick.begin(), kick.begin() + kAgain, twice.begin()));
  EXPECT_TRUE(std::equal(kick.begin(), kick.end() - kAgain, twice.begin() + kAgain));

  // Gain -5 dB (normalised 0.5), ramped in (500 steps of 0.01 dB) long
  // before the note.
  vst3host::ParameterChanges gain;
  gain.Add(0, 0, 0.5);
  k->Play({}, &gain);
  const std::vector<float> quieter = k->Play(kOneKick);
  ASSERT_EQ(quieter.size(), kick.size());
  const double factor = std::pow(10.0, -5.0 / 20.0);
  double worst = 0.0;
  for (size_t i = 0; i < kick.size(); ++i) worst = std::max(worst, std::abs(quieter[i] - kick[i] * factor));
  EXPECT_LT(worst, 1e-6) << "every sample at -5 dB";
  k->plugin->Unprepare();
}

TEST(Vst3Kick, TheKickLastsASixteenthOfABarAtTheHostsTempo) {
  auto k = KickInstance::Ready(60.0);
  ASSERT_TRUE(k);
  const size_t end = KickEnd(k->Play(kOneKick));
  EXPECT_EQ(end, 11999u) << "a sixteenth of a bar at 60 beats per minute";
  k->plugin->Unprepare();
}

// A host that activates the instance again at another rate plays the kick
// rendered at that rate from its first block on, and the plug-in tells it
// which rate the render it plays was made at.
TEST(Vst3Kick, ActivatedAtANewRateItPlaysAndReportsTheRenderAtThatRate) {
  auto k = KickInstance::Ready(120.0);
  ASSERT_TRUE(k);
  void* found = nullptr;
  ASSERT_EQ(k->plugin->component->queryInterface(ikit::IKitRenderStatus::iid.data, &found), kResultOk);
  auto* status = static_cast<ikit::IKitRenderStatus*>(found);
  EXPECT_EQ(status->getCurrentRenderSampleRate(), 48000.0);
  k->plugin->Unprepare();
  k->transport.sampleRate = 96000.0;
  ASSERT_EQ(k->plugin->Prepare(96000.0, k->transport.block, kSample32), kResultOk);
  EXPECT_EQ(status->getCurrentRenderSampleRate(), 96000.0) << "published as the host activated it";
  EXPECT_EQ(KickEnd(k->Play(kOneKick)), 11999u) << "a sixteenth of a bar at 96 kHz";
  status->release();
  k->plugin->Unprepare();
}

}  // namespace
