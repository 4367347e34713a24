// The plug-in instance as its devices see it.
// Thread: ui.
#include "app/MainDeviceHost.h"

#include "app/VelmorThumpkin.h"
#include "devices/models/SamplerDevice.h"
#include "foundation/Files.h"

namespace VELMOR {

// Answers devices and frames by reading the main object at the moment of each call, so no copy
// here can go stale. Oscillators hands out addresses of live fields instead of values: later
// changes show through them without asking again, and they hold only as long as the fields' owners
// live.
SampleLibrary* MainDeviceHost::Library() { return &mMain.Samples; }

DeviceHost::OscillatorSettings MainDeviceHost::Oscillators() {
  OscillatorSettings settings;
  settings.useGlobalPhase = &mMain.State.UseGlobalPhase;
  settings.globalPhaseStart = &mMain.State.GPhaseStartPerc;
  settings.globalPhaseInverted = &mMain.State.GPhaseStartInverted;
  // Without a tuning object, referenceA4 keeps the default that OscillatorSettings gives it.
  if (mMain.mHub.Tune) settings.referenceA4 = &mMain.mHub.Tune->A4;
  return settings;
}

int MainDeviceHost::DefaultSampleBrowserMode() const { return mMain.State.Settings.DefaultSampleLengthAdaption; }

std::filesystem::path MainDeviceHost::SampleFolder() const {
  return Utf8ToPath(mMain.State.Settings.DefaultSampleBrowserPath);
}

void MainDeviceHost::PlayWhenRendered() { mMain.PlayWhenRendered.store(true); }

// A selector that is attached but serves no sampler counts as closed.
bool MainDeviceHost::RangeSelectorOpen() const {
  return mMain.Range.IsAttached() && mMain.Range.ServedSampler() != nullptr;
}

// A sampler without a sample leaves the selector as it is.
void MainDeviceHost::ReopenRangeSelector(SamplerDevice& sampler) {
  if (sampler.CurrentSample != nullptr) mMain.OpenRangeSelector(sampler.CurrentSample, &sampler, false);
}

bool MainDeviceHost::PresetBrowserShown() const {
  return mMain.Window.OptionsOpen && mMain.Window.PresetsTab.GetState() == 1;
}

bool MainDeviceHost::ConverterPanelOpen() const { return mMain.STD.PanelOpen; }

void MainDeviceHost::FileRefused(const std::filesystem::path& file, const std::string& reason) {
  mMain.ReportRefusedFile(file, reason);
}

WaveTableSwitch* MainDeviceHost::TableSwitch() { return &mMain.TableSwitch; }

}  // namespace VELMOR
