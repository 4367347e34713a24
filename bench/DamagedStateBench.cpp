// Benchmarks of host states that are damaged or merely huge, given to a new
// initialised plug-in's setState (then getState), as a host loads a project:
// a factory preset whose first device id is 100 MiB long, a tree of 15
// million empty elements (refused by the element bound), one just inside the
// bound, and texts of nearly the 256 MiB cap. Each reports the text's size
// and the peak memory setState added to what the host held (the resident
// peak over it, Linux). Any state under the cap loads or is refused within
// 10 s and 1 GB.
// Thread: ui (the benchmark's thread plays the host's).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/PresetDocument.h"
#include "platform/vst3/MemoryStream.h"
#include "plugin/ThumpkinDemo.h"
#include "presets/FactoryPresets.h"

namespace {

// A line of /proc/self/status in MiB ("VmHWM:" the peak, "VmRSS:" now); 0
// when unknown.
double StatusMiB(const char* key) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0.0;
  char line[256];
  double kib = 0.0;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, key, std::strlen(key)) == 0) kib = std::strtod(line + std::strlen(key), nullptr);
  std::fclose(status);
  return kib / 1024.0;
}

// Starts the peak over from what is resident now (Linux: clear_refs 5).
void ResetPeak() {
  if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

std::vector<uint8_t> Chunk(const std::string& text) {
  std::vector<uint8_t> chunk(4 + text.size());
  const auto length = static_cast<int32_t>(text.size());
  std::memcpy(chunk.data(), &length, 4);
  std::memcpy(chunk.data() + 4, text.data(), text.size());
  const double params[6] = {0, 0, 10, 50, 80, 20};
  const auto* bytes = reinterpret_cast<const uint8_t*>(params);
  chunk.insert(chunk.end(), bytes, bytes + sizeof params);
  chunk.insert(chunk.end(), 4, 0);  // not bypassed
  return chunk;
}

std::string PresetSlot(const char* name) {
  for (const VELMOR::HardcodePreset& preset : VELMOR::FactoryPresets())
    if (preset.Name == name) return VELMOR::PresetDocument::Read(preset.Text).State;
  return {};
}

std::string HostText(const std::string& slot) { return "<CompareSlot>0</CompareSlot><StateA>" + slot + "</StateA>"; }

void SetState(benchmark::State& state, const std::function<std::string()>& make) {
  const std::vector<uint8_t> chunk = Chunk(make());
  Steinberg::tresult answer = Steinberg::kResultFalse;
  double pluginPeak = 0.0;
  for (auto _ : state) {
    auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
    plugin->initialize(nullptr);
    auto* stream = new Steinberg::MemoryStream(chunk.data(), static_cast<Steinberg::int64>(chunk.size()));
    // What the host holds (its chunk and stream) is resident before.
    ResetPeak();
    const double resident = StatusMiB("VmRSS:");
    answer = plugin->setComponentChunk(stream);
    pluginPeak = StatusMiB("VmHWM:") - resident;
    stream->release();
    Steinberg::MemoryStream saved;
    benchmark::DoNotOptimize(plugin->getComponentChunk(&saved));
    plugin->terminate();
    plugin->release();
  }
  state.counters["text MiB"] = static_cast<double>(chunk.size()) / (1 << 20);
  state.counters["accepted"] = answer == Steinberg::kResultOk ? 1 : 0;
  state.counters["setState peak MiB"] = pluginPeak;
}

void BM_SetState_HundredMiBDeviceId(benchmark::State& state) {
  SetState(state, [] {
    std::string slot = PresetSlot("808");
    const size_t id = slot.find("<DeviceID>") + 10;
    slot.replace(id, slot.find("</DeviceID>", id) - id, std::string(size_t{100} << 20, '7'));
    return HostText(slot);
  });
}
BENCHMARK(BM_SetState_HundredMiBDeviceId)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SetState_FifteenMillionEmptyElements(benchmark::State& state) {
  SetState(state, [] {
    std::string tree;
    tree.reserve(size_t{15000000} * 7 + 32);
    for (int i = 0; i < 15000000; ++i) tree += "<a></a>";
    std::string slot = PresetSlot("808");
    slot.replace(slot.find("<TH-Devices>") + 12, 0, tree);
    return HostText(slot);
  });
}
BENCHMARK(BM_SetState_FifteenMillionEmptyElements)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SetState_NearlyAMillionEmptyElements(benchmark::State& state) {
  SetState(state, [] {
    std::string tree;
    for (int i = 0; i < 990000; ++i) tree += "<a></a>";
    std::string slot = PresetSlot("808");
    slot.replace(slot.find("<TH-Devices>") + 12, 0, tree);
    return HostText(slot);
  });
}
BENCHMARK(BM_SetState_NearlyAMillionEmptyElements)->Unit(benchmark::kMillisecond)->Iterations(1);

// Nearly the cap of plain text inside the tree, and inside one number.
void BM_SetState_NearlyTheCapOfText(benchmark::State& state) {
  SetState(state, [] {
    std::string slot = PresetSlot("808");
    slot.replace(slot.find("<TH-Devices>") + 12, 0, std::string(size_t{255} << 20, 'x'));
    return HostText(slot);
  });
}
BENCHMARK(BM_SetState_NearlyTheCapOfText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SetState_NearlyTheCapInOneNumber(benchmark::State& state) {
  SetState(state, [] {
    std::string slot = PresetSlot("808");
    const size_t value = slot.find("<Value>") + 7;
    slot.replace(value, slot.find("</Value>", value) - value, std::string(size_t{255} << 20, '9'));
    return HostText(slot);
  });
}
BENCHMARK(BM_SetState_NearlyTheCapInOneNumber)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
