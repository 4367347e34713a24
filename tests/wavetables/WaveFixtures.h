// Helpers of the wave-table tests: cycles of known shape held by library
// samples, and custom waves that read them.
// Thread: any (test code).
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "render/WaveTable.h"
#include "samples/SampleLibrary.h"

namespace wavetest {

inline std::vector<double> SineCycle(int n, double amplitude = 1.0, double offset = 0.0, double phase = 0.0) {
  std::vector<double> c(n);
  for (int i = 0; i < n; ++i) c[i] = offset + amplitude * std::sin(2.0 * std::numbers::pi * (i / double(n) + phase));
  return c;
}

inline std::vector<double> RampCycle(int n, double from, double to) {
  std::vector<double> c(n);
  for (int i = 0; i < n; ++i) c[i] = from + (to - from) * i / double(n - 1);
  return c;
}

// The library's sample holding the cycle as its one channel at 48 kHz.
inline VELMOR::SampleLibrary::Sample* AddCycle(VELMOR::SampleLibrary& library, std::vector<double> cycle) {
  VELMOR::SampleLibrary::Sample sample;
  sample.SampleRate = 48000.0;
  sample.Channels.push_back(std::move(cycle));
  sample.UpdateId();
  return library.AddSample(sample);
}

// A custom wave on a new sample of the cycle, options applied.
inline std::shared_ptr<VELMOR::WaveTableWave> CustomWave(VELMOR::SampleLibrary& library, std::vector<double> cycle,
                                                         double pos = 0.0) {
  auto wave = std::make_shared<VELMOR::WaveTableWave>();
  wave->Pos = pos;
  wave->SetSourceSample(AddCycle(library, std::move(cycle)));
  wave->ApplyOptions();
  return wave;
}

}  // namespace wavetest
