// Playing notes through a prepared instance as a host's audio thread does:
// blocks that carry a stopped transport's process context (a fixed tempo,
// 4/4, continuous time running on), blocks with notes, and the wait for an
// instrument whose sound is made on its own message thread after it was
// loaded (the blocks run while the plug-in's idle loop loads and renders).
// Thread: audio of the instance (the caller's thread plays every block).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/vst3host/HostObjects.h"
#include "tools/vst3host/PluginModule.h"

namespace vst3host {

// The host's transport, stopped at the project's start.
struct HostTransport {
  double sampleRate = 48000.0;
  double tempo = 120.0;
  int32 block = 512;
  int64_t continuous = 0;  // samples played so far
  // The context of the next block of n samples (continuous time moves on).
  ProcessContext Next(int32 n);
};

struct NoteAt {
  int64_t offset;  // sample of the run
  int16 pitch;
  float velocity;  // 0: a note-off
};

// Plays `samples` samples in 32-bit stereo blocks with the given notes
// (sorted by offset) and parameter changes in the first block; returns the
// output channels, empty when a process call failed.
std::vector<std::vector<float>> PlayNotes(PluginInstance& plugin, HostTransport& transport, int64_t samples,
                                          const std::vector<NoteAt>& notes, ParameterChanges* firstBlockChanges = nullptr);

// Plays one block without notes (the host's tempo reaches the plug-in) and
// gives its idle loop a round; then a probe note (`pitch` at full velocity,
// released within its block) every 20 ms until a block sounds, for at most
// `maxSeconds`. True when it sounded in time.
bool PlayUntilSounded(PluginInstance& plugin, HostTransport& transport, int16 pitch, double maxSeconds);

// PlayUntilSounded; then, from a plug-in that answers ikit::IKitRenderStatus,
// waits (within the same `maxSeconds`) until the render it publishes is the
// current sound's at the host's rate: one made before the host's rate or
// tempo arrived, or before a state was loaded, is never taken as settled.
// Then `settleSamples` of silence are played at once, so that the probe and
// the start-up fade are over. Nothing waits for the played length in real
// time. True when it sounded in time (a render at the host's rate that did
// not come in time is reported on stderr and plays as it is).
bool PlayUntilSounding(PluginInstance& plugin, HostTransport& transport, int16 pitch, double maxSeconds,
                       int64_t settleSamples);

}  // namespace vst3host
