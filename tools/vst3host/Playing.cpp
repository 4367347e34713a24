// Notes through a prepared instance, and the wait until an instrument sounds.
// Thread: audio of the instance (the caller's thread).
#include "tools/vst3host/Playing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/IKitRenderStatus.h"

namespace vst3host {
namespace {

// The wall time the plug-in's idle loop gets after the first block (two of
// its 20 ms ticks) to take the host's tempo.
constexpr auto kIdleRound = std::chrono::milliseconds(40);

}  // namespace

ProcessContext HostTransport::Next(int32 n) {
  ProcessContext c{};
  c.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid | ProcessContext::kContTimeValid |
            ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid;
  c.sampleRate = sampleRate;
  c.continousTimeSamples = continuous;
  c.tempo = tempo;
  c.timeSigNumerator = 4;
  c.timeSigDenominator = 4;
  continuous += n;
  return c;
}

std::vector<std::vector<float>> PlayNotes(PluginInstance& plugin, HostTransport& transport, int64_t samples,
                                          const std::vector<NoteAt>& notes, ParameterChanges* firstBlockChanges) {
  std::vector<std::vector<float>> out(2);
  for (auto& channel : out) channel.reserve(static_cast<size_t>(std::max<int64_t>(samples, 0)));
  EventList events;
  EventList outEvents;
  size_t next = 0;
  for (int64_t done = 0; done < samples;) {
    const auto n = static_cast<int32>(std::min<int64_t>(std::max(transport.block, 1), samples - done));
    events.events.clear();
    for (; next < notes.size() && notes[next].offset < done + n; ++next) {
      const NoteAt& note = notes[next];
      const auto at = static_cast<int32>(std::max<int64_t>(note.offset - done, 0));
      events.events.push_back(note.velocity > 0.f ? EventList::NoteOn(at, 0, note.pitch, note.velocity)
                                                  : EventList::NoteOff(at, 0, note.pitch, 0.f));
    }
    outEvents.events.clear();
    ProcessContext context = transport.Next(n);
    PluginInstance::Block b;
    b.numSamples = n;
    b.inputEvents = &events;
    b.outputEvents = &outEvents;
    b.context = &context;
    if (done == 0) b.params = firstBlockChanges;
    if (plugin.Process(b) != kResultOk) return {};
    for (size_t c = 0; c < out.size() && c < plugin.out32.size(); ++c)
      out[c].insert(out[c].end(), plugin.out32[c].begin(), plugin.out32[c].end());
    done += n;
  }
  return out;
}

namespace {

// A note at the block's start, released within it.
std::vector<NoteAt> Probe(const HostTransport& transport, int16 pitch) {
  const int32 block = std::max(transport.block, 2);
  return {{0, pitch, 1.f}, {block / 2, pitch, 0.f}};
}

}  // namespace

bool PlayUntilSounded(PluginInstance& plugin, HostTransport& transport, int16 pitch, double maxSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(maxSeconds, 0.0));
  const int32 block = std::max(transport.block, 2);
  const std::vector<NoteAt> probe = Probe(transport, pitch);
  // The first block tells the plug-in the host's tempo, which no earlier
  // call could: a kick it published at activation for another tempo is
  // rendered again, and its idle loop gets a round to start that render.
  if (PlayNotes(plugin, transport, block, {}).empty()) return false;
  std::this_thread::sleep_for(kIdleRound);
  bool sounded = false;
  while (!sounded && std::chrono::steady_clock::now() < deadline) {
    const std::vector<std::vector<float>> out = PlayNotes(plugin, transport, block, probe);
    if (out.empty()) return false;
    for (const auto& channel : out)
      for (float s : channel) sounded = sounded || s != 0.f;
    if (!sounded) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return sounded;
}

bool PlayUntilSounding(PluginInstance& plugin, HostTransport& transport, int16 pitch, double maxSeconds,
                       int64_t settleSamples) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(maxSeconds, 0.0));
  if (!PlayUntilSounded(plugin, transport, pitch, maxSeconds)) return false;
  // The plug-in's idle loop renders while the host waits here, as a host's
  // audio thread would wait for nothing: no block is played meanwhile.
  void* status = nullptr;
  if (plugin.component->queryInterface(ikit::IKitRenderStatus::iid.data, &status) == kResultOk && status != nullptr) {
    auto* render = static_cast<ikit::IKitRenderStatus*>(status);
    while (render->getCurrentRenderSampleRate() != transport.sampleRate && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (render->getCurrentRenderSampleRate() != transport.sampleRate)
      std::fprintf(stderr, "vst3host: no render at %.0f Hz within %.2f s; playing what is there\n",
                   transport.sampleRate, maxSeconds);
    render->release();
  }
  const int32 block = std::max(transport.block, 2);
  for (int64_t done = 0; done < settleSamples; done += block)
    if (PlayNotes(plugin, transport, std::min<int64_t>(block, settleSamples - done), {}).empty()) return false;
  return true;
}

}  // namespace vst3host
