// The kick from a host's first calls on: a state saved right after
// initialize holds the start sound and plays it in a second instance; a
// state loaded right before an offline process plays at once; in real time
// the first block after activation, and the first after a setState, play
// the kick (the audio thread never waits for it), and the first note after
// the render is out plays at the level every later one does (no start-up
// fade on a note).
// Thread: ui (the test's main thread plays the host's threads in turn).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/PresetDocument.h"
#include "presets/FactoryPresets.h"
#include "tests/vst3/Vst3TestSupport.h"
#include "tools/vst3host/HostObjects.h"
#include "tools/vst3host/Playing.h"

namespace {

using namespace vst3test;
using vst3host::NoteAt;

constexpr int16 kFirstCallsNote = 36;
constexpr int64_t kFirstCallsRun = 24000;  // half a second at 48 kHz
const std::vector<NoteAt> kFirstCallsKick = {{0, kFirstCallsNote, 1.f}, {kFirstCallsRun / 2, kFirstCallsNote, 0.f}};

// The chunk of `fresh` with its text replaced by one slot holding `state`.
std::vector<uint8> WithSound(const std::vector<uint8>& fresh, const std::string& state) {
  return WithText(fresh, "<CompareSlot>0</CompareSlot><StateA>" + state + "</StateA>");
}

// A factory sound unlike the start sound.
std::string OtherSound() {
  for (const VELMOR::HardcodePreset& preset : VELMOR::FactoryPresets())
    if (preset.Name.find("808") != std::string::npos) return VELMOR::PresetDocument::Read(preset.Text).State;
  return {};
}

// The kick of `chunk` (empty: the start sound) as a host that waited for it
// hears it: played until it has settled in real time, then one note.
std::vector<float> SettledKick(const std::vector<uint8>& chunk) {
  auto plugin = MakeInstance();
  if (!plugin) return {};
  if (!chunk.empty() && plugin->SetState(chunk) != kResultOk) return {};
  vst3host::HostTransport transport;
  if (plugin->Prepare(transport.sampleRate, transport.block, kSample32) != kResultOk) return {};
  if (!vst3host::PlayUntilSounding(*plugin, transport, kFirstCallsNote, 20.0, 24000)) return {};
  const auto out = vst3host::PlayNotes(*plugin, transport, kFirstCallsRun, kFirstCallsKick);
  plugin->Unprepare();
  return out.size() == 2 ? out[0] : std::vector<float>{};
}

float LoudestOf(const std::vector<float>& x) {
  float peak = 0.f;
  for (float s : x) peak = std::max(peak, std::abs(s));
  return peak;
}

TEST(Vst3FirstCalls, AStateSavedRightAfterInitializeHoldsTheStartSound) {
  auto saved = MakeInstance();
  ASSERT_TRUE(saved);
  tresult r = kResultFalse;
  const std::vector<uint8> chunk = saved->GetState(&r);
  ASSERT_EQ(r, kResultOk);
  const std::string text = StateText(chunk);
  EXPECT_EQ(text.find("<TH-Devices></TH-Devices>"), std::string::npos) << "no empty tree nobody asked for";
  for (const char* device : {"<TH-OSC>", "<TH-ENV>", "<TH-EQ>"})
    EXPECT_NE(text.find(device), std::string::npos) << device << " of the start sound";

  const std::vector<float> restored = SettledKick(chunk);
  const std::vector<float> fresh = SettledKick({});
  ASSERT_FALSE(restored.empty()) << "the restored instance never sounded";
  ASSERT_EQ(restored.size(), fresh.size());
  EXPECT_GT(LoudestOf(fresh), 0.5f);
  EXPECT_EQ(restored, fresh) << "the same kick, sample for sample";
}

TEST(Vst3FirstCalls, AStateLoadedRightBeforeAnOfflineProcessPlaysAtOnce) {
  const std::string other = OtherSound();
  ASSERT_FALSE(other.empty());
  auto plugin = MakeInstance();
  ASSERT_TRUE(plugin);
  const std::vector<uint8> chunk = WithSound(plugin->GetState(), other);
  const std::vector<float> expected = SettledKick(chunk);
  ASSERT_FALSE(expected.empty());
  ASSERT_GT(LoudestOf(expected), 0.1f);

  // setState, then at once an offline render whose first block holds the note.
  ASSERT_EQ(plugin->SetState(chunk), kResultOk);
  vst3host::HostTransport transport;
  ASSERT_EQ(plugin->Prepare(transport.sampleRate, transport.block, kSample32, kOffline), kResultOk);
  const auto out = vst3host::PlayNotes(*plugin, transport, kFirstCallsRun, kFirstCallsKick);
  plugin->Unprepare();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], expected) << "the loaded state's kick, as a host that waited hears it";

  // A fresh instance rendered offline at once plays the start sound.
  auto fresh = MakeInstance();
  ASSERT_TRUE(fresh);
  vst3host::HostTransport freshTransport;
  ASSERT_EQ(fresh->Prepare(freshTransport.sampleRate, freshTransport.block, kSample32, kOffline), kResultOk);
  const auto start = vst3host::PlayNotes(*fresh, freshTransport, kFirstCallsRun, kFirstCallsKick);
  fresh->Unprepare();
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(start[0], SettledKick({}));
}

// A real-time note played at once, in the first block after the host's
// call: the sound is published before the call returns.
struct AtOnceRow {
  const char* name;
  bool loadOther;      // the chunk holds a factory sound unlike the start sound
  bool loadWhileActive;  // setState after activation and a first kick, else before it
};

TEST(Vst3FirstCalls, InRealTimeTheFirstBlockAfterTheCallPlaysTheKick) {
  const std::string other = OtherSound();
  ASSERT_FALSE(other.empty());
  const AtOnceRow rows[] = {
      {"fresh instance, note in the first block after activation", false, false},
      {"state loaded, then activated, note in the first block", true, false},
      {"active and playing, state loaded, note in the very next block", true, true},
  };
  for (const AtOnceRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto plugin = MakeInstance();
    ASSERT_TRUE(plugin);
    const std::vector<uint8> chunk = row.loadOther ? WithSound(plugin->GetState(), other) : std::vector<uint8>{};
    const std::vector<float> expected = SettledKick(chunk);
    ASSERT_FALSE(expected.empty());
    ASSERT_GT(LoudestOf(expected), 0.1f);

    if (row.loadOther && !row.loadWhileActive) {
      ASSERT_EQ(plugin->SetState(chunk), kResultOk);
    }
    vst3host::HostTransport transport;
    ASSERT_EQ(plugin->Prepare(transport.sampleRate, transport.block, kSample32), kResultOk);
    if (row.loadWhileActive) {
      const auto start = vst3host::PlayNotes(*plugin, transport, kFirstCallsRun, kFirstCallsKick);
      ASSERT_EQ(start.size(), 2u);
      EXPECT_GT(LoudestOf(start[0]), 0.5f) << "the start sound, before the state";
      ASSERT_EQ(plugin->SetState(chunk), kResultOk);
    }
    const auto out = vst3host::PlayNotes(*plugin, transport, kFirstCallsRun, kFirstCallsKick);
    plugin->Unprepare();
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), expected.size());
    EXPECT_GT(LoudestOf(std::vector<float>(out[0].begin(), out[0].begin() + transport.block)), 0.1f)
        << "the first block sounds";
    EXPECT_EQ(out[0], expected) << "the kick a host that waited hears, sample for sample";
  }
}

TEST(Vst3FirstCalls, InRealTimeTheFirstNoteAfterTheRenderPlaysAtFullLevel) {
  const std::vector<float> expected = SettledKick({});
  ASSERT_FALSE(expected.empty());
  auto plugin = MakeInstance();
  ASSERT_TRUE(plugin);
  vst3host::HostTransport transport;
  ASSERT_EQ(plugin->Prepare(transport.sampleRate, transport.block, kSample32), kResultOk);
  // A note in every block until one sounds (the audio thread never waits):
  // the render is out. The next note plays the kick's first block at the
  // level a host that waited hears.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool sounded = false;
  while (!sounded && std::chrono::steady_clock::now() < deadline) {
    const auto out = vst3host::PlayNotes(*plugin, transport, transport.block, {{0, kFirstCallsNote, 1.f}});
    ASSERT_EQ(out.size(), 2u);
    sounded = LoudestOf(out[0]) > 0.f;
    vst3host::PlayNotes(*plugin, transport, transport.block, {{0, kFirstCallsNote, 0.f}});
    if (!sounded) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(sounded);
  const auto next = vst3host::PlayNotes(*plugin, transport, transport.block, {{0, kFirstCallsNote, 1.f}});
  plugin->Unprepare();
  ASSERT_EQ(next.size(), 2u);
  EXPECT_TRUE(std::equal(next[0].begin(), next[0].end(), expected.begin())) << "the kick's first block, unfaded";
}

}  // namespace
