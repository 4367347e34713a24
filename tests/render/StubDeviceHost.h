// A device host whose answers a test sets: a sample library, the oscillator
// settings, the sampler's browser settings and what the main window shows,
// the wave-table switch; calls that change something are counted. Unset
// answers are those of an instance without any of them.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "render/DeviceHost.h"

namespace rendertest {

class StubDeviceHost : public VELMOR::DeviceHost {
 public:
  VELMOR::SampleLibrary* Library() override { return library; }
  OscillatorSettings Oscillators() override { return oscillators; }
  int DefaultSampleBrowserMode() const override { return browserMode; }
  std::filesystem::path SampleFolder() const override { return sampleFolder; }
  void PlayWhenRendered() override { ++plays; }
  bool RangeSelectorOpen() const override { return rangeSelectorOpen; }
  void ReopenRangeSelector(VELMOR::SamplerDevice& sampler) override { reopened.push_back(&sampler); }
  bool PresetBrowserShown() const override { return presetBrowserShown; }
  bool ConverterPanelOpen() const override { return converterPanelOpen(); }
  VELMOR::WaveTableSwitch* TableSwitch() override { return tableSwitch; }

  VELMOR::SampleLibrary* library = nullptr;
  OscillatorSettings oscillators;
  int browserMode = 0;
  std::filesystem::path sampleFolder;
  bool rangeSelectorOpen = false;
  bool presetBrowserShown = false;
  std::function<bool()> converterPanelOpen = [] { return false; };
  VELMOR::WaveTableSwitch* tableSwitch = nullptr;
  int plays = 0;
  std::vector<VELMOR::SamplerDevice*> reopened;
};

}  // namespace rendertest
