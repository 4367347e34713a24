// ikit::IKitRenderStatus: an interface of the plug-in's own beside the VST 3
// ones, for the project's hosts (the command-line host, the tests): whether
// the sound the next notes play is the render of the current sound, and at
// which sample rate it was made. A host asks the component for it with
// queryInterface; other hosts never do.
// Thread: any (the answer is read from atomics the idle loop writes).
// Owns nothing.
#pragma once

#include "platform/vst3/VstBase.h"

namespace ikit {

class IKitRenderStatus : public Steinberg::FUnknown {
 public:
  static constexpr Steinberg::FUID iid{0x5448554D, 0x504B494E, 0x52454E44, 0x53544154};
  // The sample rate (Hz) the published render was made at, while it is the
  // render of the current sound (no render asked for since it started, and
  // the rate and tempo of the last block taken into the kick's length); 0
  // before the first and while a newer one is due.
  virtual double getCurrentRenderSampleRate() = 0;
};

}  // namespace ikit
