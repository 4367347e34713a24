// Reading a device tree of N devices into the main chain of a plug-in
// instance (no editor open), as a host state or preset load does: N/2
// oscillators, each with an envelope below it, every device with its own id.
// The time of one read must grow linearly with N; "bytes per device" is the
// heap the tree holds afterwards (devices, the frames built with them, rows)
// divided by N, and stays flat when memory grows in proportion. The first
// read of the instance runs untimed before the others and is reported apart
// ("first load ms"): it also pays for the fresh pages the process takes from
// the system, which later reads find in the heap.
// BM_SetStateOf loads the same tree as a host does, into a new instance each
// time: the plug-in's state chunk through UnserializeState and
// OnRestoreState (which renders the new sound before it returns), the whole
// of a host's setState; "MB held" is the heap the instance holds afterwards
// beyond what it held before. "editor" 0 is the plug-in as a host that
// opened no editor has it (the core alone), 1 has its editor side built
// (no frame is built while no editor shows them), 2 has its editor side's
// managers build every frame with its device.
// Thread: ui (the benchmark's thread plays it).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <string>

#include "app/VelmorThumpkin.h"
#include "foundation/HeapBuffer.h"
#include "plugin/ThumpkinDemo.h"

namespace {

using VELMOR::ThumpkinDevice;

// The device elements of `count` devices: oscillator-envelope pairs (an odd count
// ends with a lone oscillator), the ids numbered so that none repeats.
std::string TreeOf(VELMOR::DeviceManager& chain, int count) {
  chain.DeleteAllDevices();
  ThumpkinDevice* osc = chain.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
  chain.AddDeviceOfType(ThumpkinDevice::Envelope, -1, osc, false);
  const std::string pair = chain.DeviceToString(osc);
  const std::string single = pair.substr(0, pair.find("<Children>")) + pair.substr(pair.find("</Children>") + 11);
  std::string devices;
  int id = 0;
  const auto numbered = [&id](std::string element) {
    for (size_t at = element.find("<DeviceID>"); at != std::string::npos; at = element.find("<DeviceID>", at + 1)) {
      const size_t from = at + 10;
      element.replace(from, element.find("</DeviceID>", from) - from, "id" + std::to_string(id++));
    }
    return element;
  };
  for (int i = 0; i + 1 < count; i += 2) devices += numbered(pair);
  if (count % 2 == 1) devices += numbered(single);
  return devices;
}

void BM_LoadTreeOf(benchmark::State& state) {
  auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
  VELMOR::DeviceManager& chain = *plugin->EditorSide().MainChain;
  const int count = static_cast<int>(state.range(0));
  const std::string text = TreeOf(chain, count);
  chain.DeleteAllDevices();
  const auto start = std::chrono::steady_clock::now();
  if (!chain.StringToDevices(text)) state.SkipWithError("the tree was not read");
  const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - start;
  size_t held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    chain.DeleteAllDevices();
    const size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    if (!chain.StringToDevices(text)) state.SkipWithError("the tree was not read");
    state.PauseTiming();
    held = mallinfo2().uordblks - before;
    state.ResumeTiming();
  }
  if (static_cast<int>(chain.GetAllDevices().size()) != count) state.SkipWithError("devices missing");
  state.counters["bytes per device"] = static_cast<double>(held) / count;
  state.counters["first load ms"] = first.count();
  state.SetComplexityN(count);
  plugin->release();
}
BENCHMARK(BM_LoadTreeOf)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SetStateOf(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int editor = static_cast<int>(state.range(1));
  HeapBuffer chunk;
  {
    auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
    VELMOR::DeviceManager& chain = *plugin->EditorSide().MainChain;
    const std::string text = TreeOf(chain, count);
    chain.DeleteAllDevices();
    // The host state is the last one committed.
    const bool read = chain.StringToDevices(text);
    plugin->Core()->CommitState();
    if (!read || !plugin->SerializeState(chunk)) state.SkipWithError("no state to load");
    plugin->release();
  }
  double held = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
    if (editor != 0) {
      VELMOR::VelmorThumpkin& main = plugin->EditorSide();
      for (VELMOR::DeviceManager* manager : {main.MainChain.get(), &main.DesignerChain})
        manager->LazyFrames = editor == 1;
    }
    const size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    const bool read = plugin->UnserializeState(chunk, 0) >= 0;
    plugin->OnRestoreState();
    state.PauseTiming();
    held = static_cast<double>(mallinfo2().uordblks - before) / 1e6;
    const int devices = static_cast<int>(plugin->Core()->MainModel.GetAllDevices().size());
    plugin->release();
    if (!read || devices != count) {
      state.SkipWithError(read ? "devices missing" : "the state was not read");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["MB held"] = held;
  state.SetComplexityN(count);
}
BENCHMARK(BM_SetStateOf)
    ->ArgsProduct({{100, 1000}, {0, 1, 2}})
    ->ArgNames({"devices", "editor"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
