// The plug-in instance as its devices' frames see it.
// Thread: ui.
#include "app/MainFrameHost.h"

#include "app/VelmorThumpkin.h"
#include "devices/models/SamplerDevice.h"
#include "foundation/Files.h"

namespace VELMOR {

// Answers the frames from the main object's state at the moment of each call, and passes on their
// requests to play after a render and to reopen the range selector.
std::filesystem::path MainFrameHost::SampleFolder() const {
  return Utf8ToPath(mMain.Core.State.Settings.DefaultSampleBrowserPath);
}

void MainFrameHost::PlayWhenRendered() { mMain.Core.PlayWhenRendered.store(true); }

bool MainFrameHost::RangeSelectorOpen() const {
  return mMain.Range.IsAttached() && mMain.Range.ServedSampler() != nullptr;
}

void MainFrameHost::ReopenRangeSelector(SamplerDevice& sampler) {
  if (sampler.CurrentSample != nullptr) mMain.OpenRangeSelector(sampler.CurrentSample, &sampler, false);
}

// The tab's state alone does not decide: with the options panel closed the answer is false,
// whatever the tab holds.
bool MainFrameHost::PresetBrowserShown() const {
  return mMain.Window.OptionsOpen && mMain.Buttons.PresetsTab.GetState() == 1;
}

bool MainFrameHost::ConverterPanelOpen() const { return mMain.STD.PanelOpen; }

WaveTableSwitch* MainFrameHost::TableSwitch() { return &mMain.TableSwitch; }

}  // namespace VELMOR
