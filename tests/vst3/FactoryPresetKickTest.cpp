// Every factory preset through the bundle: a fresh instance is handed a host
// state whose sound is the preset's (the limiter off, so the level is the
// preset's own), plays note 36 once the sound has reached the audio thread,
// and must sound: not silent, below the output's ±1.2 bound, as long as the
// preset says, died away below -60 dBFS where its length cuts it, and in
// character (the 808s ring long, the 909 and the short pop kicks are over
// quickly, the hardstyle kicks are driven flat).
// Instances are played on a few threads at once (each one waits on its own
// message thread's render).
// Thread: ui (main thread); workers each own their instances.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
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

struct PresetKick {
  std::string failure;      // empty when it played
  float peak = 0.f;
  double lengthMs = 0.0;    // the preset's kick length
  double audibleMs = 0.0;   // until the last 10 ms window above -40 dB
  double crest = 0.0;       // RMS over peak of the first 60 % of the kick
  float endPeak = 0.f;      // the peak of the kick's last millisecond, where its length cuts it
};

// The host chunk of a fresh instance with its text replaced by one slot
// holding the preset's sound and the limiter switched off.
std::vector<uint8> ChunkFor(const std::vector<uint8>& fresh, const std::string& state) {
  return WithText(fresh, "<CompareSlot>0</CompareSlot><SampleLibrary></SampleLibrary><StateA>" + state +
                             "</StateA><PlugInterface><Limiter>0</Limiter></PlugInterface>");
}

double LengthMsOf(const std::string& state) {
  const size_t at = state.find("<SLMOD>");
  return at == std::string::npos ? 0.0 : std::atof(state.c_str() + at + 7);
}

PresetKick Play(const VELMOR::HardcodePreset& preset) {
  PresetKick out;
  const std::string state = VELMOR::PresetDocument::Read(preset.Text).State;
  out.lengthMs = LengthMsOf(state);
  auto plugin = MakeInstance();
  if (!plugin) return {"no instance"};
  if (plugin->SetState(ChunkFor(plugin->GetState(), state)) != kResultOk) return {"setState refused"};
  vst3host::HostTransport transport;
  if (plugin->Prepare(transport.sampleRate, transport.block, kSample32) != kResultOk) return {"prepare failed"};
  // Six instances share the process's render pool, which an instrumented
  // build beside other tests runs many times slower: the bound only ends a
  // kick that never comes.
  if (!vst3host::PlayUntilSounding(*plugin, transport, 36, 120.0, 24000)) return {"never sounded"};
  const int64_t samples = static_cast<int64_t>((out.lengthMs + 300.0) * 48.0);
  const auto kick = vst3host::PlayNotes(*plugin, transport, samples, {{0, 36, 1.f}, {samples / 2, 36, 0.f}});
  plugin->Unprepare();
  if (kick.size() != 2) return {"no output"};
  const std::vector<float>& left = kick[0];
  for (const auto& channel : kick)
    for (float s : channel) out.peak = std::max(out.peak, std::abs(s));
  constexpr size_t kWindow = 480;
  for (size_t from = 0; from + kWindow <= left.size(); from += kWindow) {
    double sum = 0.0;
    for (size_t i = from; i < from + kWindow; ++i) sum += double(left[i]) * left[i];
    if (std::sqrt(sum / kWindow) > 0.01 * out.peak) out.audibleMs = (from + kWindow) / 48.0;
  }
  const auto start = std::find_if(left.begin(), left.end(), [](float v) { return v != 0.f; }) - left.begin();
  const auto end = std::min<size_t>(left.size(), static_cast<size_t>(start) + static_cast<size_t>(out.lengthMs * 48.0));
  constexpr size_t kLast = 48;
  for (size_t i = end > kLast ? end - kLast : 0; i < end; ++i)
    for (const auto& channel : kick) out.endPeak = std::max(out.endPeak, std::abs(channel[i]));
  const size_t body = static_cast<size_t>(out.lengthMs * 48.0 * 0.6);
  double sum = 0.0;
  for (size_t i = 0; i < body && i < left.size(); ++i) sum += double(left[i]) * left[i];
  out.crest = body > 0 && out.peak > 0.f ? std::sqrt(sum / body) / out.peak : 0.0;
  return out;
}

TEST(Vst3FactoryPresets, EveryFactoryPresetPlaysItsKick) {
  const std::vector<VELMOR::HardcodePreset> presets = VELMOR::FactoryPresets();
  ASSERT_EQ(presets.size(), 41u);
  std::vector<PresetKick> kicks(presets.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 6; ++w)
    workers.emplace_back([&] {
      for (size_t i = next++; i < presets.size(); i = next++) kicks[i] = Play(presets[i]);
    });
  for (std::thread& t : workers) t.join();

  std::map<std::string, PresetKick> byName;
  for (size_t i = 0; i < presets.size(); ++i) {
    const PresetKick& k = kicks[i];
    SCOPED_TRACE(presets[i].Name);
    byName[presets[i].Name] = k;
    ASSERT_EQ(k.failure, "");
    EXPECT_GT(k.peak, 0.3f) << "it sounds";
    EXPECT_LT(k.peak, 1.19f) << "within the output's bound, never clamped";
    EXPECT_GE(k.lengthMs, 200.0);
    EXPECT_GT(k.audibleMs, 0.5 * k.lengthMs) << "it sounds for most of its length";
    EXPECT_LE(k.audibleMs, k.lengthMs + 100.0) << "and ends with it";
    EXPECT_LT(k.endPeak, 0.001f) << "its sound has died away (below -60 dBFS) where the kick's length cuts it";
  }
  // Character: the 808s are long and boomy, the 909 and the pop kicks short
  // and punchy, the hardstyle kicks driven nearly square.
  for (const char* name : {"808", "classic 808", "eight-0", "eight-0 distorted"})
    EXPECT_GT(byName[name].audibleMs, 1200.0) << name;
  for (const char* name : {"nine-0", "nob", "shorty", "thumb"}) EXPECT_LT(byName[name].audibleMs, 400.0) << name;
  for (const char* name : {"ravehard", "razor", "eight-0 distorted"}) EXPECT_GT(byName[name].crest, 0.8) << name;
  for (const char* name : {"808", "nine-0", "snare 01"}) EXPECT_LT(byName[name].crest, 0.75) << name;
}

}  // namespace
