// HostProcessor: what the transport and MIDI engines use of the host's
// processor: its sample rate and transport as of the current block, and the
// MIDI it sends back to the host. The plug-in base's processor
// (ikit::IKitProcessor) is one; the engines' tests have their own.
// Thread: audio (as the processor's calls). Owns nothing.
#pragma once

#include "foundation/IMidiMsg.h"
#include "foundation/ITimeInfo.h"

namespace VELMOR {

class HostProcessor {
 public:
  virtual ~HostProcessor() = default;
  virtual double HostSampleRate() const noexcept = 0;
  virtual const ikit::ITimeInfo& HostTimeInfo() const noexcept = 0;
  // Queues one message for the host; false when it could not be queued.
  virtual bool SendMidiMsg(const ikit::IMidiMsg& msg) noexcept = 0;
};

}  // namespace VELMOR
