// The plug-in instance as a test sets it up: what its devices ask of it (a
// StubDeviceHost) and what their frames ask (the sampler's folder, what the
// main window shows, the wave-table switch); calls that change something
// are counted. Unset answers are those of an instance without any of them.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/FrameHost.h"
#include "tests/render/StubDeviceHost.h"

namespace enginetest {

class StubInstance : public rendertest::StubDeviceHost, public VELMOR::FrameHost {
 public:
  std::filesystem::path SampleFolder() const override { return sampleFolder; }
  void PlayWhenRendered() override { ++plays; }
  bool RangeSelectorOpen() const override { return rangeSelectorOpen; }
  void ReopenRangeSelector(VELMOR::SamplerDevice& sampler) override { reopened.push_back(&sampler); }
  bool PresetBrowserShown() const override { return presetBrowserShown; }
  bool ConverterPanelOpen() const override { return converterPanelOpen(); }
  VELMOR::WaveTableSwitch* TableSwitch() override { return tableSwitch; }

  std::filesystem::path sampleFolder;
  bool rangeSelectorOpen = false;
  bool presetBrowserShown = false;
  std::function<bool()> converterPanelOpen = [] { return false; };
  VELMOR::WaveTableSwitch* tableSwitch = nullptr;
  int plays = 0;
  std::vector<VELMOR::SamplerDevice*> reopened;
};

}  // namespace enginetest
