// MainFrameHost: the plug-in instance as its devices' frames see it
// (FrameHost: what its main window shows, the sample folder, playing when
// rendered, its wave-table switch). The main object builds one before its
// chains' views, which hand it to every frame they build, so that the
// frames of two instances never reach each other's. The devices themselves
// ask the core (its CoreDeviceHost).
// Thread: ui. Owns nothing; the main object is observed (it owns this).
#pragma once

#include "engine/FrameHost.h"

namespace VELMOR {

class VelmorThumpkin;

class MainFrameHost : public FrameHost {
 public:
  explicit MainFrameHost(VelmorThumpkin& main) : mMain(main) {}

  std::filesystem::path SampleFolder() const override;
  void PlayWhenRendered() override;
  bool RangeSelectorOpen() const override;
  void ReopenRangeSelector(SamplerDevice& sampler) override;
  bool PresetBrowserShown() const override;
  bool ConverterPanelOpen() const override;
  WaveTableSwitch* TableSwitch() override;

 private:
  VelmorThumpkin& mMain;
};

}  // namespace VELMOR
