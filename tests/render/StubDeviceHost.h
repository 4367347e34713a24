// A device host whose answers a test sets: a sample library, the oscillator
// settings and the sampler's length adaption. Unset answers are those of
// an instance without any of them.
#pragma once

#include "render/DeviceHost.h"

namespace rendertest {

class StubDeviceHost : public VELMOR::DeviceHost {
 public:
  VELMOR::SampleLibrary* Library() override { return library; }
  OscillatorSettings Oscillators() override { return oscillators; }
  int DefaultSampleBrowserMode() const override { return browserMode; }

  VELMOR::SampleLibrary* library = nullptr;
  OscillatorSettings oscillators;
  int browserMode = 0;
};

}  // namespace rendertest
