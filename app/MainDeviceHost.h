// MainDeviceHost: the plug-in instance as its devices see it (DeviceHost:
// its sample library, global phase and tuning, the sampler's length
// adaption, refused files) and as their frames do (FrameHost: what its main
// window shows, the sample folder, playing when rendered, its wave-table
// switch). The main object builds one before its chains, which hand it to
// every device and frame they build, so that the devices of two instances
// never reach each other's.
// Thread: ui. Owns nothing; the main object is observed (it owns this).
#pragma once

#include "engine/FrameHost.h"
#include "render/DeviceHost.h"

namespace VELMOR {

class VelmorThumpkin;

class MainDeviceHost : public DeviceHost, public FrameHost {
 public:
  explicit MainDeviceHost(VelmorThumpkin& main) : mMain(main) {}

  SampleLibrary* Library() override;
  OscillatorSettings Oscillators() override;
  int DefaultSampleBrowserMode() const override;
  std::filesystem::path SampleFolder() const override;
  void PlayWhenRendered() override;
  bool RangeSelectorOpen() const override;
  void ReopenRangeSelector(SamplerDevice& sampler) override;
  bool PresetBrowserShown() const override;
  bool ConverterPanelOpen() const override;
  void FileRefused(const std::filesystem::path& file, const std::string& reason) override;
  WaveTableSwitch* TableSwitch() override;

 private:
  VelmorThumpkin& mMain;
};

}  // namespace VELMOR
