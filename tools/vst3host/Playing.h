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

// PlayUntilSounded; then waits for the sound to settle: rounds of a short wait
// for the plug-in's idle loop, `settleSamples` of silence played at once and
// the probe again, until two probes in a row sound the same (a render the
// plug-in started meanwhile, at the host's rate and tempo, has been taken
// over, and the start-up fade is over); then the silence once more, so that
// the probe is over. Nothing waits for the played length in real time. True
// when it sounded in time.
bool PlayUntilSounding(PluginInstance& plugin, HostTransport& transport, int16 pitch, double maxSeconds,
                       int64_t settleSamples);

}  // namespace vst3host
