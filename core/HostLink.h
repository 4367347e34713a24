// HostLink: what the plug-in instance's core reaches of its host: the
// host's parameters and processor (the plug-in object's two halves), the
// host transport's sync engine and the MIDI engine over that processor, and
// the tuning the sound is tuned by. The core owns one; the editor side's
// hub points at its engines and its tuning.
// Thread: setup (Connect); the engines run on audio as their notes say.
// Owns the engines and the tuning; the parameters and the processor are
// observed (the plug-in object, which owns the core).
#pragma once

#include <memory>

#include "core/HostParameters.h"
#include "core/HostProcessor.h"
#include "core/MidiEngine.h"
#include "core/SyncEngine.h"
#include "core/Tuning.h"

namespace VELMOR {

struct HostLink {
  // Takes the host's halves (either may be null: no host) and builds the
  // engines over the processor.
  void Connect(HostParameters* params, HostProcessor* processor) {
    Params = params;
    Processor = processor;
    Sync = std::make_unique<SyncEngine>(processor);
    Midi = std::make_unique<MidiEngine>(processor, Sync.get());
  }
  // The host's sample rate; 0 without a processor.
  double SampleRate() const noexcept { return Processor != nullptr ? Processor->HostSampleRate() : 0.0; }
  // The parameter, or null (no host, or outside the host's parameters).
  ikit::IParam* Param(int index) const { return Params != nullptr ? Params->HostParam(index) : nullptr; }

  HostParameters* Params = nullptr;
  HostProcessor* Processor = nullptr;
  std::unique_ptr<SyncEngine> Sync;  // null until Connect
  std::unique_ptr<MidiEngine> Midi;
  Tuning Tune;
};

}  // namespace VELMOR
